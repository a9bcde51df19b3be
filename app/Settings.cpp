#include "app/Settings.h"

#include "platform/IniFile.h"

namespace {
constexpr const char* kSettingFile = "./setting.ini";
}

std::string ReadThemeSetting()
{
    return TIniFile(kSettingFile).ReadString("Theme", "Dir", "default");
}

void WriteThemeSetting(const std::string& name)
{
    TIniFile(kSettingFile).WriteString("Theme", "Dir", name);
}
