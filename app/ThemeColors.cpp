#include "app/ThemeColors.h"

#include "app/MAIN.h"
#include "controls/ThemeFiles.h"
#include "platform/base/Error.h"
#include "platform/store/IniFile.h"

#include <cstdlib>
#include <utility>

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
    const std::string file = dir + ThemeFile::Colors;
    for (const ThemeColorTarget& target : ThemeColorTargets()) {
        ColorText = TIniFile(file).ReadString(ThemeColorKey::Section, target.key, ThemeColorKey::Default);
        TColor color = 0;
        try {
            color = ThemeColorValue(ColorText);
        } catch (const Exception& e) {
            // The theme's author learns where the value that failed is.
            throw Exception(e.Message() + "\nファイル \"" + file + "\" のキー \"" + target.key + "\" の値 \"" +
                            ColorText + "\"");
        }
        target.set(color);
    }
    ShowsSiteIcons = TIniFile(file).ReadString(ThemeIconKey::Section, ThemeIconKey::Show, "1") != "0";
}

TEditColors EditColorsOn(TColor field)
{
    const int luma = (GetRValue(field) * 299 + GetGValue(field) * 587 + GetBValue(field) * 114) / 1000;
    // Two highlights, each with text readable on it: the one further from
    // the field is taken, so that a field of either colour still shows its
    // selection.
    static constexpr std::pair<TColor, TColor> kHighlights[] = {
        {RGBColor(0, 120, 215), clWhite},
        {RGBColor(153, 201, 255), clBlack},
    };
    const auto distance = [field](TColor c) {
        return std::abs(GetRValue(c) - GetRValue(field)) + std::abs(GetGValue(c) - GetGValue(field)) +
               std::abs(GetBValue(c) - GetBValue(field));
    };
    const auto& [selection, selectionText] =
        distance(kHighlights[0].first) >= distance(kHighlights[1].first) ? kHighlights[0] : kHighlights[1];
    return {luma >= 128 ? clBlack : clWhite, selection, selectionText};
}
