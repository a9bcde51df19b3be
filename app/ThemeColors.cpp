#include "app/ThemeColors.h"

#include "app/MAIN.h"
#include "app/ThemeFiles.h"
#include "platform/IniFile.h"

std::vector<TMainForm::ThemeColorTarget> TMainForm::ThemeColorTargets()
{
    return {
        {ThemeColorKey::Title, [this] { return Label3->Font().Color; }, [this](TColor c) { Label3->SetFontColor(c); }},
        {ThemeColorKey::Tab, [this] { return TabTextColor; }, [this](TColor c) { TabTextColor = c; }},
        {ThemeColorKey::TabUnselected, [this] { return TabBgTextColor; }, [this](TColor c) { TabBgTextColor = c; }},
        {ThemeColorKey::BookmarkTitle, [this] { return Label1->Font().Color; },
         [this](TColor c) { Label1->SetFontColor(c); }},
        {ThemeColorKey::Bookmark, [this] { return TreeView1->Font().Color; },
         [this](TColor c) { TreeView1->SetFontColor(c); }},
        {ThemeColorKey::FootBar, [this] { return Label2->Font().Color; }, [this](TColor c) { Label2->SetFontColor(c); }},
    };
}

void TMainForm::LoadThemeColors(const std::string& dir)
{
    // Each colour is applied before the next is read: a bad value stops
    // here with the colours before it already in place.
    for (const ThemeColorTarget& target : ThemeColorTargets()) {
        ColorText = TIniFile(dir + ThemeFile::Colors).ReadString(ThemeColorKey::Section, target.key, ThemeColorKey::Default);
        target.set(ThemeColorValue(ColorText));
    }
}
