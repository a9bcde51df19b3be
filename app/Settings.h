#pragma once
// "./setting.ini": the name of the current theme, read at start and written
// back at close. The program stores no other setting.
#include <string>

// The theme's name from section "Theme", key "Dir"; "default" when the file,
// the section or the key is missing.
std::string ReadThemeSetting();
// Writes the theme's name; throws the platform's error when the file cannot
// be written, leaving the old file whole.
void WriteThemeSetting(const std::string& name);
