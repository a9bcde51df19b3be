// Theme colours: how a "theme.ini" value becomes a colour, and how the main
// window applies a theme's colours.
#include <gtest/gtest.h>

#include <cstdlib>

#include <glib.h>

#include "app/ThemeColors.h"
#include "platform/base/Error.h"
#include "support/MainWindow.h"
#include "support/Screen.h"
#include "support/WaitUntil.h"

using namespace test;

TEST(ThemeColorValue, ReadsRedGreenBlueFromPositionsTwoToSeven)
{
    struct Case {
        const char* text;
        TColor color;
    };
    const Case cases[] = {
        {"#FF0000", 0x0000FF},    // red
        {"x00ff00", 0x00FF00},    // first character not examined, lower case accepted
        {"#12345", 0x053412},     // the blue pair is "5"
        {"#12345678", 0x563412},  // the rest ignored
        {"#FF8000", 33023},       // orange
        {"#848484", 8684676},
    };
    for (const Case& c : cases) EXPECT_EQ(ThemeColorValue(c.text), c.color) << c.text;
}

// Whatever colour a theme gives the field under an edit box, its text reads
// on it and its selected text stands out from it.
TEST(EditColorsOn, TextReadsAndTheSelectionStandsOutOnEveryField)
{
    const auto distance = [](TColor a, TColor b) {
        return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
               std::abs(GetBValue(a) - GetBValue(b));
    };
    const TColor fields[] = {
        clWhite, clBlack, RGBColor(128, 128, 128), RGBColor(255, 192, 203),
        RGBColor(0, 120, 215),    // a field of one highlight's colour
        RGBColor(153, 201, 255),  // and of the other's
        RGBColor(76, 160, 235),   // half way between them
    };
    for (TColor field : fields) {
        SCOPED_TRACE(field);
        const TEditColors colors = EditColorsOn(field);
        EXPECT_GE(distance(colors.text, field), 250);
        EXPECT_GE(distance(colors.selection, field), 130);
        EXPECT_GE(distance(colors.selectionText, colors.selection), 250);
    }
}

TEST(ThemeColorValue, BadValueNamesTheTextThatFailed)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"#1234", "'$' は整数ではありません"},
        {"", "'$' は整数ではありません"},
        {"#GG0000", "'$GG' は整数ではありません"},
        {"#00 000", "'$ 0' は整数ではありません"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf([&] { ThemeColorValue(c.text); }), c.message) << c.text;
    }
}

namespace {
class ThemeColors : public MainWindowTest {};
}

TEST_F(ThemeColors, NoColourFileGivesGreyEverywhere)
{
    TMainForm& f = *Open();
    WriteFile("resources/bare/.keep", "");
    f.LoadThemeColors("resources/bare");
    for (TColor c : {f.Label3->Font().Color, f.TabTextColor, f.TabBgTextColor, f.Label1->Font().Color,
                     f.TreeView1->Font().Color, f.Label2->Font().Color})
        EXPECT_EQ(c, 8684676u);
}

TEST_F(ThemeColors, EachKeyGoesToItsTarget)
{
    TMainForm& f = *Open();
    WriteFile("resources/t/theme.ini", "[Colors]\r\nTitle=#FF0000\r\nTab=#00FF00\r\nTab_bg=#0000FF\r\n"
                                       "BookmarkTitle=#010203\r\nBookmark=#040506\r\nFootBar=#070809\r\n");
    f.LoadThemeColors("resources/t");
    EXPECT_EQ(f.Label3->Font().Color, 0x0000FFu);
    EXPECT_EQ(f.TabTextColor, 0x00FF00u);
    EXPECT_EQ(f.TabBgTextColor, 0xFF0000u);
    EXPECT_EQ(f.Label1->Font().Color, 0x030201u);
    EXPECT_EQ(f.TreeView1->Font().Color, 0x060504u);
    EXPECT_EQ(f.Label2->Font().Color, 0x090807u);
}

TEST_F(ThemeColors, BadValueStopsAtItsKey)
{
    TMainForm& f = *Open();
    const TColor before = f.TabBgTextColor;
    WriteFile("resources/t/theme.ini", "[Colors]\nTitle=#FF0000\nTab=#00FF00\nTab_bg=#12\nFootBar=#FFFFFF\n");
    EXPECT_EQ(ErrorOf([&] { f.LoadThemeColors("resources/t"); }),
              "'$' は整数ではありません\nファイル \"resources/t/theme.ini\" のキー \"Tab_bg\" の値 \"#12\"");
    EXPECT_EQ(f.Label3->Font().Color, 0x0000FFu);
    EXPECT_EQ(f.TabTextColor, 0x00FF00u);
    EXPECT_EQ(f.TabBgTextColor, before);
    EXPECT_NE(f.Label2->Font().Color, 0xFFFFFFu);
}

TEST_F(ThemeColors, BadValueAtStartUpIsReportedAndStartUpGoesOn)
{
    WriteFile("resources/default/theme.ini", "[Colors]\nTitle=#zz0000\n");
    TMainForm& f = *Open();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "'$zz' は整数ではありません\nファイル \"resources/default/theme.ini\" のキー \"Title\" の値 \"#zz0000\"");
    EXPECT_EQ(f.ImageList1->Count(), 3);
}

// A colour file saved by a Windows editor, in UTF-16 or with a UTF-8
// byte-order mark, gives its colours as on Windows: to the window's
// controls, and on the screen.
TEST_F(ThemeColors, AColourFileWithAByteOrderMarkGivesItsColours)
{
    const std::string text = "[Colors]\r\nTitle=#FF0000\r\nTab=#00FF00\r\nFootBar=#2060C0\r\n";
    const auto utf16 = [&](const char* charset, const std::string& mark) {
        gsize written = 0;
        gchar* converted = g_convert(text.data(), text.size(), charset, "UTF-8", nullptr, &written, nullptr);
        std::string file = mark + std::string(converted, written);
        g_free(converted);
        return file;
    };
    const struct {
        const char* form;
        std::string file;
    } cases[] = {
        {"UTF-16 little-endian", utf16("UTF-16LE", "\xFF\xFE")},
        {"UTF-16 big-endian", utf16("UTF-16BE", "\xFE\xFF")},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        WriteFile("resources/default/theme.ini", c.file);
        TMainForm& f = *Open();
        EXPECT_TRUE(messages.empty()) << messages.front();
        EXPECT_EQ(f.Label3->Font().Color, 0x0000FFu);
        EXPECT_EQ(f.TabTextColor, 0x00FF00u);
        EXPECT_EQ(f.Label2->Font().Color, 0xC06020u);
        // The status line draws in it: solid squares show the colour itself.
        f.Show();
        f.Label2->SetCaption("■■■■■■");
        EXPECT_TRUE(WaitUntil([&] { return ScreenColors(*f.Label2, f.Label2->ClientRect())[0xC06020u] > 20; }, 5000));
        Close();
    }
}
