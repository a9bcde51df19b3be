#include "app/Settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <vector>

#include "platform/base/Error.h"
#include "platform/store/IniFile.h"
#include "platform/vcl/Bitmap.h"

namespace {
constexpr const char* kSettingFile = "./setting.ini";
constexpr const char* kWindowSection = "Window";
constexpr int kMaxWindowSize = 10000;
// The smallest window the program starts in: below it the address box
// (the width less 425) and the page have no room.
constexpr int kMinStartWidth = 425, kMinStartHeight = 300;

// The whole value as a decimal number, or nothing.
std::optional<int> ReadNumber(const TIniFile& ini, const char* key)
{
    const std::string text = ini.ReadString(kWindowSection, key, "");
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

int ReadInRange(const TIniFile& ini, const char* key, int low, int high, int fallback)
{
    const std::optional<int> value = ReadNumber(ini, key);
    return value && low <= *value && *value <= high ? *value : fallback;
}
}  // namespace

std::string ReadThemeSetting()
{
    return TIniFile(kSettingFile).ReadString("Theme", "Dir", kDefaultTheme);
}

TWindowSetting ReadWindowSetting()
{
    const TIniFile ini(kSettingFile);
    TWindowSetting s;
    const TRect defaults = s.Bounds;
    // A window at the far end of X's coordinates is off every screen anyway.
    const int left = ReadInRange(ini, "Left", -kMaxWindowSize, 3 * kMaxWindowSize, defaults.Left);
    const int top = ReadInRange(ini, "Top", -kMaxWindowSize, 3 * kMaxWindowSize, defaults.Top);
    int width = ReadInRange(ini, "Width", 1, kMaxWindowSize, defaults.Width());
    int height = ReadInRange(ini, "Height", 1, kMaxWindowSize, defaults.Height());
    // A window left too narrow or too low to use starts at the first
    // start's size; while it runs, the user may make it as small as they like.
    if (width < kMinStartWidth || height < kMinStartHeight) {
        width = defaults.Width();
        height = defaults.Height();
    }
    s.Bounds = TRect{left, top, left + width, top + height};
    s.Maximized = ReadInRange(ini, "Maximized", 0, 1, 0) == 1;
    s.PanelWidth = ReadInRange(ini, "PanelWidth", 0, kMaxWindowSize, s.PanelWidth);
    return s;
}

void WriteSettings(const std::string& themeName, const TWindowSetting& s)
{
    std::vector<TIniValue> values{{"Theme", "Dir", themeName}};
    const std::pair<const char*, int> window[] = {
        {"Left", s.Bounds.Left},          {"Top", s.Bounds.Top},
        {"Width", s.Bounds.Width()},      {"Height", s.Bounds.Height()},
        {"Maximized", s.Maximized ? 1 : 0}, {"PanelWidth", s.PanelWidth},
    };
    for (const auto& [key, value] : window) values.push_back({kWindowSection, key, std::to_string(value)});
    TIniFile(kSettingFile).WriteStrings(values);
}

std::string ThemeFolder(const std::string& name)
{
    return std::string(kThemesFolder) + "/" + name;
}

std::string ThemeName(const std::string& themeDir)
{
    const std::string folder = ThemeFolder("");
    return themeDir.starts_with(folder) ? themeDir.substr(folder.size()) : std::string();
}

void CheckThemeFolder(const std::string& themeDir)
{
    struct stat st{};
    // Matched without regard to case, as the theme's files are.
    const int error = stat(ResolvePathCase(themeDir).c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (error != 0) throw Exception(PlatformMessages::FileOpen(themeDir, PlatformMessages::SystemReason(error)));
}
