#include "app/ThemeColors.h"

#include <functional>

#include "app/MAIN.h"
#include "platform/IniFile.h"

namespace {
constexpr const char* kDefaultColor = "#848484";
}

void TMainForm::LoadThemeColors(const std::string& dir)
{
    // Each colour is applied before the next is read: a bad value stops
    // here with the colours before it already in place.
    const std::pair<const char*, std::function<void(TColor)>> targets[] = {
        {"Title", [this](TColor c) { Label3->SetFontColor(c); }},
        {"Tab", [this](TColor c) { TabTextColor = c; }},
        {"Tab_bg", [this](TColor c) { TabBgTextColor = c; }},
        {"BookmarkTitle", [this](TColor c) { Label1->SetFontColor(c); }},
        {"Bookmark", [this](TColor c) { TreeView1->SetFontColor(c); }},
        {"FootBar", [this](TColor c) { Label2->SetFontColor(c); }},
    };
    for (const auto& [key, apply] : targets) {
        ColorText = TIniFile(dir + "/theme.ini").ReadString("Colors", key, kDefaultColor);
        apply(ThemeColorValue(ColorText));
    }
}
