#pragma once
// The program as its maker presents it. The maker's web site is the
// program's own start page, served by the program itself (app/StartPage):
// the first tab of every start, the about box's link, and the home page
// while the user has set none.

// The program's title, the application's and the main window's.
inline constexpr const char* kAppTitle = "Vornix";
inline constexpr const char* kMakerSiteURL = "vornix://start/";
inline constexpr const char* kAppVersion = "0.0.9";
inline constexpr const char* kCopyright = "© Vornix Project";
