#pragma once
// What a theme folder holds, named in one place: the program reads these
// files and keys, and the theme generator (tools/themegen.cpp) writes them.
// Every path follows the theme folder ("resources/<name>") and begins
// with "/".
namespace ThemeFile {
inline constexpr const char* ToolBar = "/Toolbar/ToolBar.bmp";
// The toolbar's picture as a theme switch names it: the same file where
// names ignore case, which the bitmap reader's case-blind lookup gives here.
inline constexpr const char* ToolBarOnSwitch = "/Toolbar/Toolbar.bmp";
inline constexpr const char* BackButton = "/Toolbar/Button/back.bmp";
inline constexpr const char* ForwardButton = "/Toolbar/Button/forward.bmp";
inline constexpr const char* BookmarkButton = "/Toolbar/Button/bookmark.bmp";
inline constexpr const char* RenewButton = "/Toolbar/Button/renew.bmp";
inline constexpr const char* HomeButton = "/Toolbar/Button/home.bmp";
// One picture for minimise, maximise and close.
inline constexpr const char* CaptionButton = "/Toolbar/Button/sys.bmp";
inline constexpr const char* AddressBar = "/Toolbar/AddressBar.bmp";
inline constexpr const char* SearchBar = "/Toolbar/SearchBar.bmp";
inline constexpr const char* SearchBarIcon = "/Toolbar/SearchBarIcon.bmp";
inline constexpr const char* TabBar = "/TabBar.bmp";
inline constexpr const char* Tab = "/Tab.bmp";
inline constexpr const char* TabUnselected = "/Tab_bg.bmp";
inline constexpr const char* TabClose = "/tab_close.bmp";
inline constexpr const char* SideBar = "/SideBar.bmp";
inline constexpr const char* FootBar = "/FootBar.bmp";
inline constexpr const char* PanelClose = "/Bookmark/close1.bmp";
inline constexpr const char* PanelClosePressed = "/Bookmark/close2.bmp";
inline constexpr const char* FavoritesRoot = "/Bookmark/Bookmark.bmp";
inline constexpr const char* FavoritesFolder = "/Bookmark/BookmarkFolder.bmp";
inline constexpr const char* FavoritesPage = "/Bookmark/Page.bmp";
inline constexpr const char* Colors = "/theme.ini";
}  // namespace ThemeFile

// The colour file: one section, one key per colour, "#RRGGBB" values.
namespace ThemeColorKey {
inline constexpr const char* Section = "Colors";
inline constexpr const char* Title = "Title";
inline constexpr const char* Tab = "Tab";
inline constexpr const char* TabUnselected = "Tab_bg";
inline constexpr const char* BookmarkTitle = "BookmarkTitle";
inline constexpr const char* Bookmark = "Bookmark";
inline constexpr const char* FootBar = "FootBar";
// The colour of a key the file does not give.
inline constexpr const char* Default = "#848484";
}  // namespace ThemeColorKey

// Whether the theme shows sites' icons (tabs, favorites, lists of pages):
// "0" shows none, for a skin whose tab leaves the title no room for one.
namespace ThemeIconKey {
inline constexpr const char* Section = "Icons";
inline constexpr const char* Show = "Show";
}  // namespace ThemeIconKey
