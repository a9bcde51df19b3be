#pragma once
// "./setting.ini": the name of the current theme, read at start and written
// back at close. The program stores no other setting.
#include <string>

inline constexpr const char* kDefaultTheme = "default";

// The theme's name from section "Theme", key "Dir"; "default" when the file,
// the section or the key is missing.
std::string ReadThemeSetting();
// Writes the theme's name; throws the platform's error when the file cannot
// be written, leaving the old file whole.
void WriteThemeSetting(const std::string& name);

// "resources/" followed by the theme's name.
std::string ThemeFolder(const std::string& name);
// Throws the platform's file-open error when `themeDir` is not a folder:
// a theme that is gone is told once, not once for each of its files.
void CheckThemeFolder(const std::string& themeDir);
