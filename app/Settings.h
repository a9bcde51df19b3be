#pragma once
// "./setting.ini": the name of the current theme (section "Theme") and the
// main window's place (section "Window"), read at start and written back at
// close.
#include <string>

#include "platform/vcl/Types.h"

inline constexpr const char* kDefaultTheme = "default";

// The theme's name from section "Theme", key "Dir"; "default" when the file,
// the section or the key is missing.
std::string ReadThemeSetting();

// The main window's place between runs: its bounds when neither maximised
// nor minimised (a maximised window goes back to them), whether it was
// maximised, and the favorites panel's width. The defaults are the first
// start's.
struct TWindowSetting {
    TRect Bounds{180, 131, 180 + 872, 131 + 768};
    bool Maximized = false;
    int PanelWidth = 145;
};
// Section "Window". A value that is missing or is no whole number gives its
// default; so do a width or height above 10000 pixels, a place beyond
// -10000 to 30000, a maximised state other than 0 or 1 and a negative panel
// width. A width below 425 or a height below 300 gives the default size,
// both width and height. Whether the place lies on a screen is the
// caller's to check.
TWindowSetting ReadWindowSetting();

// Writes the theme's name and every value of section "Window" in one save
// of the file, which replaces the old one whole: a failure leaves the old
// file as it was, never some values written and others not. Throws the
// platform's error when the file cannot be written. Other sections and
// keys of the file stay as they are.
void WriteSettings(const std::string& themeName, const TWindowSetting& window);

// The folder of the themes, one folder each, relative to the working
// directory.
inline constexpr const char* kThemesFolder = "resources";
// The folder of the theme `name`: "resources/" followed by the name.
std::string ThemeFolder(const std::string& name);
// The name of the theme in the folder `themeDir` that ThemeFolder made.
std::string ThemeName(const std::string& themeDir);
// Throws the platform's file-open error when `themeDir` is not a folder:
// a theme that is gone is told once, not once for each of its files.
void CheckThemeFolder(const std::string& themeDir);
