#include "app/Settings.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/Bitmap.h"
#include "platform/Error.h"
#include "platform/IniFile.h"

namespace {
constexpr const char* kSettingFile = "./setting.ini";
}

std::string ReadThemeSetting()
{
    return TIniFile(kSettingFile).ReadString("Theme", "Dir", kDefaultTheme);
}

void WriteThemeSetting(const std::string& name)
{
    TIniFile(kSettingFile).WriteString("Theme", "Dir", name);
}

std::string ThemeFolder(const std::string& name)
{
    return "resources/" + name;
}

void CheckThemeFolder(const std::string& themeDir)
{
    struct stat st{};
    // Matched without regard to case, as the theme's files are.
    const int error = stat(ResolvePathCase(themeDir).c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (error != 0) throw Exception(PlatformMessages::FileOpen(themeDir, PlatformMessages::SystemReason(error)));
}
