// The main window as it comes up: layout, title placement, the settings
// file, and start-up with a damaged theme.
#include <gtest/gtest.h>

#include "app/MAIN.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ViewContainer.h"
#include "support/Bmp.h"
#include "support/MainWindow.h"

using namespace test;

namespace {
// Opens the real main form through the fixture's Open() and checks it from outside: control
// positions, menus, messages, the settings file and rendered pixels. The theme folder and images
// are taken up while the form starts, so a test writes or damages files before Open(), and what
// goes wrong is collected in messages. Settings are written only when the form closes, so tests of
// the saved file call f.Close() first. Tests that need a window on screen also call Show() and
// pump the event loop before they look.
class MainForm : public MainWindowTest {};


// One row of the layout table. The getter is a plain function pointer, so a lambda in the table
// cannot capture and must take everything from the form it is given.
struct Figure {
    const char* what;
    int (*get)(TMainForm&);
    int expected;
};
}  // namespace

TEST_F(MainForm, LayoutAtTheDesignedSize)
{
    TMainForm& f = *Open();
    // The figures below hold for this size alone, so a different size ends the test here instead
    // of failing row after row.
    ASSERT_EQ(f.Width(), 872);
    ASSERT_EQ(f.Height(), 768);
    // The figures depend on each other. The title starts at 872 / 2 = 436, the three window
    // buttons stand 40 apart, Panel2 ends where Image7 begins (95 + 648 = 743), and the view area
    // ends where Image6 begins (148 + 722 = 870). Moving one edge usually means changing several
    // rows.
    const Figure figures[] = {
        {"Addressbar width", [](TMainForm& m) { return m.Addressbar->Width(); }, 447},
        {"AddressBack width", [](TMainForm& m) { return m.AddressBack->Width(); }, 472},
        {"SearchBar left", [](TMainForm& m) { return m.SearchBar->Left(); }, 749},
        {"SearchBack left", [](TMainForm& m) { return m.SearchBack->Left(); }, 722},
        {"SearchIcon left", [](TMainForm& m) { return m.SearchIcon->Left(); }, 727},
        {"MinimizeButton left", [](TMainForm& m) { return m.MinimizeButton->Left(); }, 762},
        {"MaximizeButton left", [](TMainForm& m) { return m.MaximizeButton->Left(); }, 802},
        {"CloseButton left", [](TMainForm& m) { return m.CloseButton->Left(); }, 842},
        {"Label2 top", [](TMainForm& m) { return m.Label2->Top(); }, 746},
        {"Label2 left", [](TMainForm& m) { return m.Label2->Left(); }, 10},
        {"Label3 left", [](TMainForm& m) { return m.Label3->Left(); }, 436},
        {"ToolBarPanel width", [](TMainForm& m) { return m.ToolBarPanel->Width(); }, 872},
        {"ToolBarPanel height", [](TMainForm& m) { return m.ToolBarPanel->Height(); }, 75},
        {"TabStrip top in window", [](TMainForm& m) { return m.TabStrip->OffsetIn(&m).Y; }, 75},
        {"TabStrip width", [](TMainForm& m) { return m.TabStrip->Width(); }, 872},
        {"Panel2 top", [](TMainForm& m) { return m.Panel2->Top(); }, 95},
        {"Panel2 left", [](TMainForm& m) { return m.Panel2->Left(); }, 2},
        {"Panel2 height", [](TMainForm& m) { return m.Panel2->Height(); }, 648},
        {"Image6 left", [](TMainForm& m) { return m.Image6->Left(); }, 870},
        {"Image7 top", [](TMainForm& m) { return m.Image7->Top(); }, 743},
        {"view area left", [](TMainForm& m) { return m.ClientArea->Left(); }, 148},
        {"view area width", [](TMainForm& m) { return m.ClientArea->Width(); }, 722},
    };
    for (const Figure& fig : figures) EXPECT_EQ(fig.get(f), fig.expected) << fig.what;
    // The streamed text is evaluated only on failure, so front() is not called on an empty vector.
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(f.Caption(), "Vornix");
}

TEST_F(MainForm, StartUpStateAndComposition)
{
    TMainForm& f = *Open();
    EXPECT_EQ(f.ThemeDir, "resources/default");
    // Both lists hold 50 entries before any tab is open. The number of open tabs is TabCount, not
    // size().
    EXPECT_EQ(f.TabList.size(), 50u);
    EXPECT_EQ(f.ViewList.size(), 50u);
    EXPECT_EQ(f.TabCount, 0);
    // Joined into one check: a single flag that is set at start-up fails it, without telling
    // which.
    EXPECT_FALSE(f.Navigation.CanGoBack || f.Navigation.CanGoForward || f.Favorites.FavoritesChanged ||
                 f.Frame.FrameSizing || f.ThemeMenuFilled);
    EXPECT_EQ(f.ImageList1->Count(), 3);
    EXPECT_EQ(f.BackButton->ImageFile(), "resources/default/Toolbar/Button/back.bmp");
    EXPECT_EQ(f.CloseButton->ImageFile(), "resources/default/Toolbar/Button/sys.bmp");
    EXPECT_EQ(f.TabStrip->ImageFile(), "resources/default/TabBar.bmp");
    EXPECT_EQ(f.BackButton->Cursor(), crHandPoint);
    EXPECT_EQ(f.Label3->Caption(), "");
    // This check mark goes with Panel2 being visible; hiding the panel from the menu clears it.
    EXPECT_TRUE(f.N29->Checked());
    EXPECT_FALSE(f.D1->Checked());
}

TEST_F(MainForm, CommandMenuHoldsEveryItem)
{
    TMainForm& f = *Open();
    auto captions = [](const std::vector<TMenuItem*>& items) {
        std::vector<std::string> out;
        for (auto* i : items) out.push_back(i->Caption());
        return out;
    };
    using V = std::vector<std::string>;
    // Whole lists are compared, so order, separators ("-") and the mnemonic letters count as well
    // as the words.
    EXPECT_EQ(captions(f.PopupMenu2->Items()),
              (V{"ファイル(&F)", "お気に入り(&B)", "履歴(&H)", "ダウンロード(&D)", "エンコード(&E)", "テーマ(&T)", "設定(&S)", "-",
                 "バージョン情報(&A)..."}));
    EXPECT_EQ(captions(f.F2->Items()), (V{"新規タブを開く(&N)", "-", "終了(&X)"}));
    EXPECT_EQ(captions(f.N25->Items()), (V{"お気に入りの追加(&A)", "お気に入りの整理(&E)",
                                           "お気に入りのインポート(&I)...", "お気に入りのエクスポート(&X)...", "-",
                                           "お気に入りパネルを表示(&S)", "お気に入りウィンドウの表示(&D)"}));
    EXPECT_EQ(captions(f.E1->Items()), (V{"自動選択", "-", "UTF-8", "日本語 (Shift_JIS)", "日本語 (EUC-JP)",
                                          "日本語 (ISO-2022-JP)", "西ヨーロッパ言語 (Windows-1252)"}));
    EXPECT_EQ(captions(f.N2->Items()),
              (V{"インターネットオプション(&O)", "-", "広告をブロック(&A)", "このサイトではブロックしない"}));
    EXPECT_EQ(f.ToolBarPanel->PopupMenu(), f.PopupMenu2);
}

TEST_F(MainForm, TitleIsCentredByItsByteCount)
{
    TMainForm& f = *Open();
    struct Case {
        std::string title;
        int left;
    };
    // Up to 50 bytes the title moves left by half its byte count; from 51 on the shift is a fixed
    // 150. Bytes are those of a double-byte encoding, not of the UTF-8 string: 25 kana are 75
    // bytes in UTF-8 but count as 50, so they still get 436 - 25 = 411.
    const Case cases[] = {
        {"", 436},
        {std::string(50, 'a'), 436 - 25},
        {std::string(51, 'a'), 436 - 150},
        {"日本語のページ", 436 - 7},  // 7 double-byte characters: 14 bytes
        {Repeat("あ", 25), 436 - 25},  // 25 double-byte characters: 50 bytes
        {"あ" + std::string(49, 'a'), 436 - 150},  // 51 bytes
    };
    for (const Case& c : cases) {
        f.Label3->SetCaption(c.title);
        f.LayOut();
        EXPECT_EQ(f.Label3->Left(), c.left) << c.title;
    }
}

TEST_F(MainForm, MissingSettingsGiveTheDefaultThemeWrittenBackAtClose)
{
    TMainForm& f = *Open();
    EXPECT_EQ(f.ThemeDir, "resources/default");
    // Start-up with no settings file must not create one; it first appears at close.
    EXPECT_FALSE(fs::exists("setting.ini"));
    f.Close();
    EXPECT_TRUE(Application().Terminated());
    // The file stores the bare theme name, without "resources/", and a newly created file gets
    // CRLF line ends.
    EXPECT_EQ(IniSectionText(ReadFile("setting.ini"), "Theme"), "[Theme]\r\nDir=default\r\n");
}

TEST_F(MainForm, SettingsFileNamesTheTheme)
{
    struct Case {
        const char* file;
        const char* themeDir;
    };
    // A key in another section is ignored, section and key names match in any case, and blanks
    // around the value are dropped. A slash in the name leads to a subfolder, and an empty value
    // stays empty rather than falling back to the default.
    const Case cases[] = {
        {"[Other]\nDir=light\n", "resources/default"},
        {"[theme]\ndir = Daylight \n", "resources/Daylight"},
        {"[Theme]\nDir=dark/blue\n", "resources/dark/blue"},
        {"[Theme]\nDir=\n", "resources/"},
    };
    InstallBundledTheme("Daylight", "Daylight");
    // The second argument is the folder to install under, so the default theme's files also serve
    // as "dark/blue".
    InstallBundledTheme("default", "dark/blue");
    for (const Case& c : cases) {
        WriteFile("setting.ini", c.file);
        messages.clear();
        TMainForm& f = *Open();
        EXPECT_EQ(f.ThemeDir, c.themeDir) << c.file;
        Close();
    }
}

TEST_F(MainForm, EmptyThemeNameDoublesTheSlashAndStartUpGoesOn)
{
    WriteFile("setting.ini", "[Theme]\nDir=\n");
    TMainForm& f = *Open();
    // The empty name leaves ThemeDir as "resources/", and the image path adds its own slash after
    // it.
    EXPECT_EQ(f.ToolBarPanel->ImageFile(), "resources//Toolbar/ToolBar.bmp");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(),
              "ファイル \"resources//Toolbar/ToolBar.bmp\" は開けません。指定されたファイルが見つかりません。");
    // Every step still ran.
    EXPECT_EQ(f.TabList.size(), 50u);
    EXPECT_NE(f.CloseButton, nullptr);
    EXPECT_NE(f.TabStrip, nullptr);
    f.Close();
    // An existing file keeps its LF line ends and its empty value.
    EXPECT_EQ(IniSectionText(ReadFile("setting.ini"), "Theme"), "[Theme]\nDir=\n");
}

TEST_F(MainForm, DamagedThemeFilesAreReportedAndSkipped)
{
    WriteFile("resources/default/Toolbar/Button/back.bmp", "\x89PNG\r\n\x1a\n not a bitmap");
    fs::remove("resources/default/SideBar.bmp");
    TMainForm& f = *Open();
    // An unreadable bitmap and a missing file have different messages. The missing side bar image
    // is reported twice, and since the whole vector is compared, a change in the order or number
    // of reports fails here.
    const std::vector<std::string> expected = {
        "ビットマップイメージが不正です\nファイル \"resources/default/Toolbar/Button/back.bmp\"",
        "ファイル \"resources/default/SideBar.bmp\" は開けません。指定されたファイルが見つかりません。",
        "ファイル \"resources/default/SideBar.bmp\" は開けません。指定されたファイルが見つかりません。",
    };
    EXPECT_EQ(messages, expected);
    EXPECT_EQ(f.ImageList1->Count(), 3);
    EXPECT_NE(f.ForwardButton, nullptr);
}

TEST_F(MainForm, UnwritableSettingsStillCloseAndKeepTheOldFile)
{
    const std::string old = "[Theme]\nDir=default\n; a comment the user wrote\n";
    WriteFile("setting.ini", old);
    TMainForm& f = *Open();
    {
        // The limit is confined to this block so that it affects the save made by Close() and not
        // the checks after it.
        FileSizeLimit limit(8);
        f.Close();
    }
    EXPECT_TRUE(Application().Terminated());
    // A failed save must leave the old text whole, the user's comment included, so the file may
    // not be emptied before the new content is known to be written.
    EXPECT_EQ(ReadFile("setting.ini"), old);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "./setting.ini に書き込めません");
}

TEST_F(MainForm, ShownWindowIsCutToTheFuchsiaCorners)
{
    TMainForm& f = *Open();
    f.Show();
    Pump(200);
    const TRegion shape = f.KeyedShape();
    ASSERT_NE(shape, nullptr);
    // The two upper corner pixels, x = 0 and x = 872 - 1, are cut away; a point in the middle of
    // the toolbar and one in the left panel must remain.
    EXPECT_FALSE(cairo_region_contains_point(shape.get(), 0, 0));
    EXPECT_FALSE(cairo_region_contains_point(shape.get(), 871, 0));
    EXPECT_TRUE(cairo_region_contains_point(shape.get(), 436, 37));
    EXPECT_TRUE(cairo_region_contains_point(shape.get(), 10, 400));
}

TEST_F(MainForm, RightClickOnTheToolbarOrItsButtonsOpensTheCommandMenu)
{
    TMainForm& f = *Open();
    f.Show();
    Pump(100);
    for (TControl* target : std::initializer_list<TControl*>{f.ToolBarPanel, f.BackButton}) {
        GdkEvent* e = gdk_event_new(GDK_BUTTON_RELEASE);
        // gdk_event_free() drops a reference to the event's window, so the event needs one of its
        // own; otherwise the widget's window would lose a reference it still needs.
        e->button.window = GDK_WINDOW(g_object_ref(target->Widget().get_window()->gobj()));
        e->button.button = 3;
        e->button.x = 5;
        e->button.y = 5;
        // A release event carries the state from just before it, when the button was still down.
        e->button.state = GDK_BUTTON3_MASK;
        gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
        target->DispatchButtonRelease(&e->button);
        gdk_event_free(e);
        // A click on the button also names the toolbar panel, since the menu is the panel's.
        EXPECT_EQ(f.PopupMenu2->PopupComponent(), f.ToolBarPanel);
        EXPECT_TRUE(f.PopupMenu2->Widget().get_visible());
        // Closed before the next target, or the visibility check would pass on the menu left over
        // from this one.
        f.PopupMenu2->Widget().popdown();
    }
}

TEST_F(MainForm, TitleHolderStaysUnderTheToolbarWhileTheStatusLineShows)
{
    TMainForm& f = *Open();
    f.Show();
    const TColor titleColor = 0x00FF00, statusColor = 0xFF00FE;
    f.Label3->SetFontColor(titleColor);
    // Full blocks give solid areas of the exact font colour, which the pixel count below depends
    // on.
    f.Label3->SetCaption("███████");
    f.Label3->SetLeft(300);
    f.Label2->SetFontColor(statusColor);
    f.Label2->SetCaption("███████");
    // The toolbar is not repainted, so it does not draw the title itself.
    Pump(100);
    // What the window shows, drawn the way the toolkit draws it.
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, f.Width(), f.Height());
    gtk_widget_draw(GTK_WIDGET(f.Window().gobj()), Cairo::Context::create(surface)->cobj());
    // Cairo requires a flush before the pixel memory is read directly.
    surface->flush();
    auto count = [&](TColor color, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < f.Width(); ++x) {
                // The stride is in bytes, so it is applied before the cast to 32-bit pixels.
                // FORMAT_RGB24 keeps red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
                const auto px = reinterpret_cast<const std::uint32_t*>(surface->get_data() + y * surface->get_stride())[x];
                // Only exact matches add 1; blended pixels at glyph edges are not counted.
                n += RGBColor((px >> 16) & 255, (px >> 8) & 255, px & 255) == color;
            }
        return n;
    };
    // Rows 0 to 74 are the toolbar's, and not one title pixel may show there.
    EXPECT_EQ(count(titleColor, 0, 75), 0) << "the title holder is never seen";
    // The footer is the last 25 rows, from 743 at the designed height.
    EXPECT_GT(count(statusColor, f.Height() - 25, f.Height()), 20) << "the status line shows over the footer";
}
