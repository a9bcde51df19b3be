// Theme switching at run time: the command menu's theme list (filled once,
// in the folder search's order, stopped by a name no menu item can have),
// the switch of every bitmap and colour with the open tabs, a failed switch
// that leaves the window as it was, and the theme remembered at the next
// start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/MAIN.h"
#include "browsing/CHILDWIN.h"
#include "browsing/Tab.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ViewContainer.h"
#include "support/Bmp.h"
#include "support/MainWindow.h"
#include "support/RealInput.h"
#include "support/Screen.h"
#include "support/TabLook.h"
#include "support/WaitUntil.h"
#include "support/WindowManager.h"

using namespace test;

namespace {

// Shared by the waits for the window to be mapped and for a page's title to reach its tab; the
// waits on menus, theme changes and pixels set their own shorter limits.
constexpr int kPageTimeout = 10000;

// What the window shows, drawn the way the toolkit draws it, leaving out
// the view area (the engine's pages draw on their own time).
struct WindowPixels {
    int width = 0, height = 0;
    // Row by row from the top, so the pixel at x,y is data[y * width + x]. Values are 0xRRGGBB,
    // the reverse of TColor's byte order, and 0 throughout the view area.
    std::vector<std::uint32_t> data;
};

// Renders the widget tree into an image in memory instead of reading the screen, so another window
// lying over the form cannot get into the picture.
WindowPixels Draw(TMainForm& form)
{
    WindowPixels pixels{form.Width(), form.Height(), {}};
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, pixels.width, pixels.height);
    // The context is a temporary that lives until the end of this statement, which is just long
    // enough for the draw call to use its raw pointer.
    gtk_widget_draw(GTK_WIDGET(form.Window().gobj()), Cairo::Context::create(surface)->cobj());
    // Cairo requires a flush before the surface's memory is read directly; without it, pending
    // drawing could be missing from the bytes.
    surface->flush();
    // The loops below run in the form's coordinates, so the view area's position is needed
    // relative to the form, not to its own parent.
    const TPoint area = form.ClientArea->OffsetIn(&form);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            const bool inArea = x >= area.X && x < area.X + form.ClientArea->Width() && y >= area.Y &&
                                y < area.Y + form.ClientArea->Height();
            // The stride is in bytes and may exceed width * 4, so the row's address is worked out
            // on the byte pointer and only then cast to 32-bit pixels.
            const auto row = reinterpret_cast<const std::uint32_t*>(surface->get_data() + y * surface->get_stride());
            // In RGB24 the top eight bits of each pixel are unused and may hold anything; masking
            // them keeps two equal pictures from comparing as different. View area pixels are
            // still stored, as 0, so that the index arithmetic stays valid.
            pixels.data.push_back(inArea ? 0 : row[x] & 0xFFFFFF);
        }
    return pixels;
}

// Empty when both show the same; else where the first difference is.
std::string Difference(const WindowPixels& a, const WindowPixels& b)
{
    // Must come first: equal sizes mean equally long data, which is what lets the loop index
    // b.data with a's length.
    if (a.width != b.width || a.height != b.height) return "the sizes differ";
    for (size_t i = 0; i < a.data.size(); ++i)
        if (a.data[i] != b.data[i])
        {
            char text[96];
            // Turns the flat index back into x,y: with a width of 800, index 1605 is printed as
            // 5,2. The colour from a comes first and the one from b after "was", so callers pass
            // the current picture as a and the earlier one as b.
            snprintf(text, sizeof text, "first difference at %zu,%zu: %06x, was %06x", i % a.width, i / a.width,
                     a.data[i], b.data[i]);
            return text;
        }
    return {};
}

// Returns the names in menu order and checks on the way that each item's caption equals its name.
// A mismatch is recorded without stopping, so the caller still gets the whole list to compare.
std::vector<std::string> ItemNames(const TMenuItem& menu)
{
    std::vector<std::string> names;
    for (const TMenuItem* item : menu.Items()) {
        EXPECT_EQ(item->Name(), item->Caption());
        names.push_back(item->Name());
    }
    return names;
}

using Names = std::vector<std::string>;

// The helpers below work on the fixture's form, so a test has to call Open or OpenShown before it
// uses any of the others.
class ThemeSwitch : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // A skip raised in the base class's SetUp returns only from that function, so this one has
        // to stop by itself.
        if (IsSkipped()) return;
        // Errors escaping handlers reach the error box, as in the program.
        InstallExceptionHandler();
        // A steady caret and no colour fades, so that what the window shows
        // holds still between two looks.
        g_object_set(gtk_settings_get_default(), "gtk-cursor-blink", FALSE, nullptr);
        // SetUp runs for every test, but the provider belongs to the screen and outlives a test.
        // The static initialiser adds it once per process instead of stacking another copy each
        // time.
        static const Glib::RefPtr<Gtk::CssProvider> still = [] {
            auto css = Gtk::CssProvider::create();
            css->load_from_data("* { transition: none; }");
            // User priority ranks above the toolkit theme's and the application's own styles, so
            // no transition declared there wins over this rule.
            Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), css,
                                                       GTK_STYLE_PROVIDER_PRIORITY_USER);
            return css;
        }();
    }

    // Waits until the window shows `expected` (the edit boxes fade to new
    // colours); empty when it does, else the difference.
    std::string WaitForPixels(const WindowPixels& expected)
    {
        std::string difference;
        // Each poll draws the window afresh and overwrites the difference. When time runs out, the
        // string therefore describes the last look taken, and the wait's own result is not needed.
        WaitUntil([&] { return (difference = Difference(Draw(*form), expected)).empty(); }, 3000);
        return difference;
    }

    TMainForm& OpenShown()
    {
        Open();
        form->Show();
        EXPECT_TRUE(WaitUntil([&] { return form->Window().get_mapped(); }, kPageTimeout));
        // A mapped window may still have layout and painting events queued, so they get a moment
        // to run before a test draws or clicks.
        Pump(100);
        return *form;
    }

    // A right click on the toolbar, as a user gives it; true when the
    // command menu opened. The menu is closed again with Escape.
    bool RightClickToolbar()
    {
        ClickAt(*form->ToolBarPanel, 300, 62, 3);
        // Read once, not waited for with an expectation, because "did not open" is a valid answer:
        // the menu stays shut when the listing is refused.
        const bool opened = form->PopupMenu2->Widget().get_visible();
        // An open menu grabs the input, so it has to be gone before the next click can reach the
        // toolbar. Tests call this helper several times in a row.
        if (opened) {
            PressKeys("Escape");
            EXPECT_TRUE(WaitUntil([&] { return !form->PopupMenu2->Widget().get_visible(); }, 2000));
        }
        return opened;
    }

    // Opens a tab on a page whose title is three full blocks, drawn in the
    // title colour alone, and waits until its tab shows it.
    TTab* NewTitledTab()
    {
        // The count before the call is the new tab's index: with two tabs open, k is 2 and the new
        // one is TabList[2]. TabList's own size cannot be used for this, since it is 50 right
        // after start-up.
        const int k = form->TabCount;
        // %E2%96%88 is the UTF-8 form of the full block U+2588, percent-encoded; the charset in
        // the address makes the page decode it as such.
        form->CreateMDIChild("data:text/html;charset=utf-8,<title>%E2%96%88%E2%96%88%E2%96%88</title>");
        EXPECT_EQ(form->TabCount, k + 1);
        TTab* tab = form->TabList[k];
        EXPECT_TRUE(WaitUntil([&] { return tab->TabTitle == "███"; }, kPageTimeout));
        Pump();
        return tab;
    }
};

// How many pixels of the tab's title area have `color`.
int TitlePixels(TTab& tab, TColor color)
{
    int n = 0;
    // Covers columns 5 to 79 and rows 5 to 18, at most 1050 pixels. Only exact matches count, so
    // blended glyph edges are left out; tests ask for more than 20 pixels, not for an exact
    // number.
    for (int y = 5; y < 19; ++y)
        for (int x = 5; x < 80; ++x) n += tab.Canvas().Pixel(x, y) == color;
    return n;
}

}  // namespace

TEST_F(ThemeSwitch, MenuListsTheFoldersOnceInSearchOrder)
{
    InstallBundledTheme("Daylight", "Daylight");
    fs::create_directories("resources/plain");
    // The hidden folder and the plain file below exist to be left out of the list.
    fs::create_directories("resources/.hidden");
    WriteFile("resources/notes", "a plain file is no theme");
    TMainForm& f = OpenShown();
    // Start-up leaves the submenu empty; the first opening of the command menu fills it.
    EXPECT_TRUE(f.N17->Items().empty());

    ASSERT_TRUE(RightClickToolbar());
    EXPECT_TRUE(f.ThemeMenuFilled);
    EXPECT_EQ(ItemNames(*f.N17), (Names{"Daylight", "default", "plain"}));

    // A folder added now waits for the next run.
    fs::create_directories("resources/Later");
    ASSERT_TRUE(RightClickToolbar());
    EXPECT_EQ(ItemNames(*f.N17), (Names{"Daylight", "default", "plain"}));
    EXPECT_TRUE(messages.empty()) << messages.front();

    Close();
    TMainForm& next = OpenShown();
    ASSERT_TRUE(RightClickToolbar());
    // "Later" after "default" shows that the order ignores case: by byte value the capital L would
    // come first.
    EXPECT_EQ(ItemNames(*next.N17), (Names{"Daylight", "default", "Later", "plain"}));
}

// Folders are added as menu items one at a time in case-blind order, and the first name that
// cannot be a component name ends the listing. The items added before it stay.
TEST_F(ThemeSwitch, NameNoItemCanHaveStopsTheListingThere)
{
    struct Case {
        Names folders;  // beside "default"
        Names listed;
        std::string message;
    };
    // The refused name's place in the order decides what is listed. "7up" sorts before everything,
    // so nothing is; "panel1" sorts after "default", so "Alpha" and "default" are; "b b" comes
    // right after "aaa", so "ccc" and "default" are never reached. Names already taken are matched
    // without regard to case, as "n17" against the form's N17 shows.
    const Case cases[] = {
        {{"aaa", "b b", "ccc"}, {"aaa"}, "コンポーネント名に ''b b'' は使えません"},
        {{"Alpha", "Zulu9", "Zulu_10x", "zz3rd"}, {"Alpha", "default", "Zulu9", "Zulu_10x", "zz3rd"}, ""},
        {{"Alpha", "Beta", "C3", "cafe\xC3\xA9"}, {"Alpha", "Beta", "C3"}, "コンポーネント名に ''cafe\xC3\xA9'' は使えません"},
        {{"Alpha", "7up"}, {}, "コンポーネント名に ''7up'' は使えません"},
        {{"Alpha", "panel1"}, {"Alpha", "default"}, "コンポーネント名 panel1 はすでに使われています"},
        {{"Alpha", "n17"}, {"Alpha", "default"}, "コンポーネント名 n17 はすでに使われています"},
        {{"Alpha", "timer1"}, {"Alpha", "default"}, "コンポーネント名 timer1 はすでに使われています"},
        // Two folders a case-blind file system could not hold apart.
        {{"Blue", "blue"}, {"Blue"}, "コンポーネント名 blue はすでに使われています"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folders.back());
        for (const std::string& name : c.folders) fs::create_directories("resources/" + name);
        // All cases share one fixture, so messages from the round before would otherwise be
        // counted in this one.
        messages.clear();
        TMainForm& f = OpenShown();

        const bool refused = !c.message.empty();
        EXPECT_EQ(RightClickToolbar(), !refused) << "the menu opens only when every folder is listed";
        EXPECT_EQ(ItemNames(*f.N17), c.listed);
        EXPECT_EQ(messages, refused ? Names{c.message} : Names{});
        // Listed once per run: the next opening neither lists nor complains.
        EXPECT_TRUE(RightClickToolbar());
        EXPECT_EQ(ItemNames(*f.N17), c.listed);
        // The messages are not cleared between the two openings, so a count of 1 is the first
        // opening's message and proves that the second added none.
        EXPECT_EQ(messages.size(), refused ? 1u : 0u);

        Close();
        // Leaves only "default" behind, which the next case's expected list relies on.
        for (const std::string& name : c.folders) fs::remove_all("resources/" + name);
    }
}

TEST_F(ThemeSwitch, ChoosingAThemeByRealInputSwitchesTheWindow)
{
    WindowManager wm;
    REQUIRE_WINDOW_MANAGER(wm);
    InstallBundledTheme("Daylight", "Daylight");
    TMainForm& f = OpenShown();

    // Goes through the menu by its captions. The theme items do not exist until the command menu
    // opens, so this also shows that they are filled in time to be chosen in that same opening.
    ASSERT_TRUE(ChooseCommand({"テーマ(&T)", "Daylight"}));
    ASSERT_EQ(ItemNames(*f.N17), (Names{"Daylight", "default"}));

    // The switch may finish after the input calls have returned, hence a wait and not a direct
    // comparison.
    ASSERT_TRUE(WaitUntil([&] { return f.ThemeDir == "resources/Daylight"; }, 2000));
    EXPECT_EQ(f.BackButton->ImageFile(), "resources/Daylight/Toolbar/Button/back.bmp");
    EXPECT_FALSE(f.PopupMenu2->Widget().get_visible());
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(ThemeSwitch, ItemIsReadByItsNameNotItsCaption)
{
    InstallBundledTheme("Daylight", "Daylight");
    TMainForm& f = *Open();
    // Caption and name are made to differ here, unlike in the real menu. Had the handler read the
    // caption, ThemeDir would stay at "resources/default" and the check below would fail.
    TMenuItem* item = TComponent::Create<TMenuItem>(&f, "default");
    item->SetName("Daylight");
    f.ThemeClick(item);
    EXPECT_EQ(f.ThemeDir, "resources/Daylight");
}

TEST_F(ThemeSwitch, ChoosingTheCurrentThemeReloadsEveryBitmapAndColour)
{
    TMainForm& f = OpenShown();
    // Calls the popup handler directly, which fills the theme list without opening the menu on
    // screen.
    f.PopupMenu2Popup(f.PopupMenu2);
    ASSERT_EQ(ItemNames(*f.N17), (Names{"default"}));

    // TColor holds blue in the high byte and red in the low one, so "#FF0000" in theme.ini has to
    // arrive as 0x0000FF.
    const TColor red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000;
    // The files change on disk while their theme is already in use. A switch that returned early
    // because the folder is the same would show none of the new colours.
    WriteSolidBmp("resources/default/SideBar.bmp", 2, 8, red);
    WriteSolidBmp("resources/default/FootBar.bmp", 8, 25, green);
    WriteSolidBmp("resources/default/Bookmark/Page.bmp", 16, 16, blue);
    WriteSolidBmp("resources/default/Toolbar/Button/home.bmp", 48, 24, red);
    WriteSolidBmp("resources/default/TabBar.bmp", 8, 20, blue);
    // Tab and Tab_bg are left out on purpose: the last row of the table expects the default grey
    // for a missing key.
    WriteFile("resources/default/theme.ini", "[Colors]\r\nTitle=#FF0000\r\nFootBar=#0000FF\r\nBookmark=#00FF00\r\n");
    f.N17->Items()[0]->Click();

    struct Seen {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture and are handed the form as
        // an argument.
        TColor (*get)(TMainForm&);
        TColor expected;
    };
    const Seen seen[] = {
        {"left border", [](TMainForm& m) { return m.Image5->Picture().Pixel(0, 0); }, red},
        {"right border", [](TMainForm& m) { return m.Image6->Picture().Pixel(1, 7); }, red},
        {"footer", [](TMainForm& m) { return m.Image7->Picture().Pixel(0, 0); }, green},
        {"page image", [](TMainForm& m) {
             // The image list hands out an image, not pixels, so it is first copied into a bitmap
             // that can be read. Index 2 is the image made from Bookmark/Page.bmp.
             TBitmap cell;
             cell.Assign(m.ImageList1->Get(2));
             return cell.Pixel(8, 8);
         }, blue},
        {"home button", [](TMainForm& m) { return m.HomeButton->Canvas().Pixel(12, 12); }, red},
        {"tab strip", [](TMainForm& m) { return m.TabStrip->Canvas().Pixel(400, 10); }, blue},
        {"title colour", [](TMainForm& m) { return m.Label3->Font().Color; }, red},
        {"status colour", [](TMainForm& m) { return m.Label2->Font().Color; }, blue},
        {"tree colour", [](TMainForm& m) { return m.TreeView1->Font().Color; }, green},
        {"tab colour (no key: the default)", [](TMainForm& m) { return m.TabTextColor; }, 0x848484},
    };
    for (const Seen& s : seen) EXPECT_EQ(s.get(f), s.expected) << s.what;
    EXPECT_EQ(f.ThemeDir, "resources/default");
    EXPECT_EQ(f.ImageList1->Count(), 3);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(ThemeSwitch, OpenTabsRedrawFromTheNewTabBitmapsWithTheNewTitleColours)
{
    // This grey occurs in none of the four looks below, so a tab that drew it could not match its
    // expected look.
    const TColor unshown = 0x808080;
    // The twelve colours of the four looks all differ, so a tab drawn from the old bitmap, or from
    // the wrong one of the pair, cannot pass for the right one.
    const TabLook oldSelected{0x2040C0, 0x30B050, 0xC06020}, oldUnselected{0x603010, 0x105060, 0x501070};
    const TabLook newSelected{0x10E0E0, 0xE01010, 0x1010E0}, newUnselected{0xE0E010, 0x10E010, 0xE010E0};
    WriteTabBitmap("resources/default/Tab.bmp", oldSelected, unshown);
    WriteTabBitmap("resources/default/Tab_bg.bmp", oldUnselected, unshown);
    WriteFile("resources/default/theme.ini", "[Colors]\r\nTab=#11AA11\r\nTab_bg=#1111AA\r\n");
    // Copying a bundled theme gives a complete folder; only the tab bitmaps and the colours are
    // then replaced.
    InstallBundledTheme("Daylight", "Next");
    WriteTabBitmap("resources/Next/Tab.bmp", newSelected, unshown);
    WriteTabBitmap("resources/Next/Tab_bg.bmp", newUnselected, unshown);
    WriteFile("resources/Next/theme.ini", "[Colors]\r\nTab=#EE2222\r\nTab_bg=#22EEEE\r\n");
    const TColor oldText = RGBColor(0x11, 0xAA, 0x11), oldBgText = RGBColor(0x11, 0x11, 0xAA);
    const TColor newText = RGBColor(0xEE, 0x22, 0x22), newBgText = RGBColor(0x22, 0xEE, 0xEE);

    TMainForm& f = *Open();
    std::vector<TTab*> tabs;
    for (int i = 0; i < 3; ++i) tabs.push_back(NewTitledTab());
    // The tab opened last is the selected one.
    ASSERT_EQ((std::vector<bool>{tabs[0]->Selected, tabs[1]->Selected, tabs[2]->Selected}),
              (std::vector<bool>{false, false, true}));
    // These three checks make the later ones meaningful: finding no pixel of the old text colour
    // proves a redraw only if that colour was there before.
    ASSERT_EQ(LookOf(*tabs[2]), oldSelected);
    ASSERT_GT(TitlePixels(*tabs[2], oldText), 20);
    ASSERT_GT(TitlePixels(*tabs[0], oldBgText), 20);

    f.ApplyTheme("resources/Next");

    EXPECT_TRUE(messages.empty()) << messages.front();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TTab& tab = *tabs[i];
        const bool selected = i == 2;
        EXPECT_EQ(tab.Selected, selected);
        EXPECT_EQ(tab.ThemeDir(), "resources/Next");
        // Tab.bmp is the expected file for unselected tabs too, although their look comes from
        // Tab_bg.bmp.
        EXPECT_EQ(tab.ImageFile(), "resources/Next/Tab.bmp");
        EXPECT_EQ(LookOf(tab), selected ? newSelected : newUnselected);
        EXPECT_GT(TitlePixels(tab, selected ? newText : newBgText), 20);
        EXPECT_EQ(TitlePixels(tab, selected ? oldText : oldBgText), 0);
    }
}

// Each case breaks a different piece of an otherwise complete theme. After the failed switch,
// paths, colours, tab looks and the drawn window are all compared with what was recorded before
// the first attempt.
TEST_F(ThemeSwitch, FailedSwitchLeavesTheWindowAsItWasAndTheOldThemeIsSaved)
{
    struct Case {
        const char* breakage;
        // Runs on a fresh copy of the theme and captures nothing, so that it fits a function
        // pointer.
        void (*damage)();
        std::string message;
    };
    // In the first case Title and Tab are valid and come before the bad Tab_bg. LoadThemeColors on
    // its own keeps the colours it set before a bad key, so the checks on Label3 and TabTextColor
    // show that a failed switch does not leave those behind.
    const Case cases[] = {
        {"a colour that is no number", [] { WriteFile("resources/Broken/theme.ini", "[Colors]\nTitle=#FF0000\nTab=#00FF00\nTab_bg=#zz0000\n"); },
         "'$zz' は整数ではありません\nファイル \"resources/Broken/theme.ini\" のキー \"Tab_bg\" の値 \"#zz0000\""},
        {"footer missing", [] { fs::remove("resources/Broken/FootBar.bmp"); },
         "ファイル \"resources/Broken/FootBar.bmp\" は開けません。指定されたファイルが見つかりません。"},
        {"favorites image too small", [] { WriteSolidBmp("resources/Broken/Bookmark/Page.bmp", 8, 8, 0xFF); },
         "イメージサイズが正しくありません"},
        {"home button missing", [] { fs::remove("resources/Broken/Toolbar/Button/home.bmp"); },
         "ファイル \"resources/Broken/Toolbar/Button/home.bmp\" は開けません。指定されたファイルが見つかりません。"},
        {"unselected tab missing", [] { fs::remove("resources/Broken/Tab_bg.bmp"); },
         "ファイル \"resources/Broken/Tab_bg.bmp\" は開けません。指定されたファイルが見つかりません。"},
    };
    TMainForm& f = OpenShown();
    NewTitledTab();
    NewTitledTab();
    // Taken once, before any case runs, so a change left by an early case also shows up in the
    // later ones.
    const WindowPixels before = Draw(f);
    const std::string toolbarFile = f.ToolBarPanel->ImageFile();
    const TColor tabText = f.TabTextColor, tabBgText = f.TabBgTextColor, title = f.Label3->Font().Color;
    const std::vector<TabLook> tabLooks = {LookOf(*f.TabList[0]), LookOf(*f.TabList[1])};

    for (const Case& c : cases) {
        SCOPED_TRACE(c.breakage);
        // Starts again from an intact copy; otherwise the damage of earlier cases would add up and
        // a different message could come first.
        fs::remove_all("resources/Broken");
        InstallBundledTheme("Daylight", "Broken");
        c.damage();
        messages.clear();

        f.ApplyTheme("resources/Broken");
        Pump();

        EXPECT_EQ(messages, Names{c.message});
        EXPECT_EQ(f.ThemeDir, "resources/default");
        EXPECT_EQ(f.ToolBarPanel->ImageFile(), toolbarFile);
        EXPECT_EQ(f.HomeButton->ImageFile(), "resources/default/Toolbar/Button/home.bmp");
        EXPECT_EQ(f.ImageList1->Count(), 3);
        EXPECT_EQ(f.TabTextColor, tabText);
        EXPECT_EQ(f.TabBgTextColor, tabBgText);
        EXPECT_EQ(f.Label3->Font().Color, title);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(f.TabList[i]->ThemeDir(), "resources/default");
            EXPECT_EQ(f.TabList[i]->ImageFile(), "resources/default/Tab.bmp");
            EXPECT_EQ(LookOf(*f.TabList[i]), tabLooks[i]);
        }
        EXPECT_EQ(WaitForPixels(before), "");
    }

    // Drops the last case's message, so the final check sees only what closing the window raises.
    messages.clear();
    f.Close();
    // The setting holds the folder's name without the "resources/" that ThemeDir carries.
    EXPECT_EQ(IniSectionText(ReadFile("setting.ini"), "Theme"), "[Theme]\r\nDir=default\r\n");
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(ThemeSwitch, SwitchIsSavedAtCloseAndTheNextStartDrawsIt)
{
    InstallBundledTheme("Daylight", "Daylight");
    TMainForm& f = OpenShown();
    f.ApplyTheme("resources/Daylight");
    Pump();
    const WindowPixels switched = Draw(f);
    f.Close();
    EXPECT_EQ(IniSectionText(ReadFile("setting.ini"), "Theme"), "[Theme]\r\nDir=Daylight\r\n");
    Close();

    TMainForm& next = OpenShown();
    EXPECT_EQ(next.ThemeDir, "resources/Daylight");
    // The first picture comes from a window that started in the default theme and was switched,
    // the second from one that started in Daylight. Equality means that nothing of the former
    // theme lingers after a switch.
    EXPECT_EQ(WaitForPixels(switched), "") << "a switch draws what a start in that theme draws";
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(ThemeSwitch, BundledThemesSwitchCleanlyBothWays)
{
    for (const char* theme : {"Daylight", "Sakura"}) InstallBundledTheme(theme, theme);
    TMainForm& f = OpenShown();
    const WindowPixels start = Draw(f);
    // Starting from "default", this order makes each of the six possible changes between two of
    // the three themes exactly once. It ends on "default", so the window can be compared with the
    // picture taken at the start.
    for (const char* theme : {"Daylight", "Sakura", "default", "Sakura", "Daylight", "default"}) {
        SCOPED_TRACE(theme);
        f.ApplyTheme(std::string("resources/") + theme);
        Pump();
        EXPECT_EQ(f.ThemeDir, std::string("resources/") + theme);
        EXPECT_EQ(f.BackButton->ImageFile(), f.ThemeDir + "/Toolbar/Button/back.bmp");
    }
    EXPECT_EQ(WaitForPixels(start), "");
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(ThemeSwitch, SakuraRoundsTheWindowsCornersWideEnoughToSee)
{
    InstallBundledTheme("Sakura", "Sakura");
    TMainForm& f = OpenShown();
    const int H = f.Height();
    struct Corner {
        int x, y;
    };
    // Inside the small corners of the default theme, outside Sakura's.
    const Corner corners[] = {{3, 3}, {f.Width() - 4, 3}, {2, H - 2}, {f.Width() - 3, H - 2}};
    // Asks for the shape anew on each call, because a theme switch replaces it. No shape at all
    // counts as inside, since such a window is a full rectangle.
    const auto inShape = [&](const Corner& c) {
        const TRegion shape = f.KeyedShape();
        return !shape || cairo_region_contains_point(shape.get(), c.x, c.y);
    };
    for (const Corner& c : corners) EXPECT_TRUE(inShape(c)) << c.x << ',' << c.y;

    f.ApplyTheme("resources/Sakura");
    Pump(100);
    for (const Corner& c : corners) EXPECT_FALSE(inShape(c)) << c.x << ',' << c.y;

    // Going back must bring the corners back as well, so the shape has to follow the new theme and
    // not merely shrink with each switch.
    f.ApplyTheme("resources/default");
    Pump(100);
    for (const Corner& c : corners) EXPECT_TRUE(inShape(c)) << c.x << ',' << c.y;
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// Sakura chosen at run time under a window manager, after another keyed
// theme: the screen shows no pixel of the colour key, nor one near it, at
// any of the window's four corners.
TEST_F(ThemeSwitch, SakuraChosenAtRunTimeShowsNoKeyColourAtItsCorners)
{
    WindowManager wm;
    REQUIRE_WINDOW_MANAGER(wm);
    for (const char* theme : {"Daylight", "Sakura"}) InstallBundledTheme(theme, theme);
    TMainForm& f = OpenShown();
    constexpr int kCorner = 24;
    // Reads the screen itself, unlike Draw, so it sees the corners as they are really shown.
    // Counts strong red and blue with little green: 230,30,225 is counted, 255,60,255 is not. The
    // margin catches pixels blended slightly away from the key.
    const auto keyedPixels = [&] {
        int n = 0;
        for (const TRect& corner : {TRect{0, 0, kCorner, kCorner}, TRect{f.Width() - kCorner, 0, f.Width(), kCorner},
                                    TRect{0, f.Height() - kCorner, kCorner, f.Height()},
                                    TRect{f.Width() - kCorner, f.Height() - kCorner, f.Width(), f.Height()}})
            for (const auto& [color, count] : ScreenColors(f, corner))
                if (GetRValue(color) >= 215 && GetGValue(color) <= 40 && GetBValue(color) >= 215) n += count;
        return n;
    };
    // Sakura is reached twice, each time from Daylight, so the second pass also covers a return to
    // a theme already used in this run.
    for (const char* theme : {"Daylight", "Sakura", "Daylight", "Sakura"}) {
        ASSERT_TRUE(ChooseCommand({"テーマ(&T)", theme}));
        ASSERT_TRUE(WaitUntil([&] { return f.ThemeDir == std::string("resources/") + theme; }, 2000));
        MovePointer(0, 0);
        // The screen catches up with a switch some time after ThemeDir changes, so the count may
        // be above zero at first. The message counts again on failure, so its number can differ
        // from the last one polled.
        EXPECT_TRUE(WaitUntil([&] { return keyedPixels() == 0; }, 3000)) << f.ThemeDir << ": " << keyedPixels();
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

