#pragma once
// The maker's web site: the start page, the about box's link, and the home
// page while the user has set none.
inline constexpr const char* kMakerSiteURL = "https://www.vornix.example/";
