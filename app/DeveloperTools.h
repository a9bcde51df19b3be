#pragma once
// Whether the pages' context menus offer the engine's developer tools
// (要素の調査), as the Internet options set it: off until the user turns
// it on. Kept in the registry stand-in as "DeveloperTools", "1" for on.
inline constexpr const char* kDeveloperToolsKey = "Software\\Vornix\\WebBrowser";
inline constexpr const char* kDeveloperToolsValue = "DeveloperTools";

bool ReadDeveloperTools();
// Throws the platform's error when the registry cannot be written.
void WriteDeveloperTools(bool on);
