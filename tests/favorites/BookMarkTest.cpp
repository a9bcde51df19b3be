// The floating favorites window: its move and size zones, showing and
// hiding from the menu with its tree kept or read again after an add, the
// fade-in, opening pages by double-click and Enter, the Delete hint, and by
// real input under a window manager: moving, resizing with the corners kept
// round, and closing with "×".
#include <gtest/gtest.h>

#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/treeview.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "favorites/BookMark.h"
#include "platform/store/Registry.h"
#include "platform/store/ShellUIHelper.h"
#include "platform/vcl/Application.h"
#include "support/BrowsingFixture.h"
#include "support/HttpServer.h"
#include "support/RealInput.h"
#include "support/Screen.h"
#include "support/TreeRows.h"
#include "support/WaitUntil.h"
#include "support/Widgets.h"
#include "support/WindowManager.h"
#include "support/WindowsFavorites.h"

using namespace test;

namespace {

constexpr unsigned kLeft = 61441, kRight = 61442, kTop = 61443, kTopLeft = 61444, kTopRight = 61445,
                   kBottom = 61446, kBottomLeft = 61447, kBottomRight = 61448, kMove = 61458;
constexpr int W = 271, H = 317;  // the window's size at start
constexpr const char* kHint = "削除などは \"お気に入りの整理\" からお願いします。。";



// The Favorites folder: a page, a folder with a page, a page with an empty
// URL.
class BookmarkWindow : public BrowsingTest {
protected:
    void SetUp() override
    {
        BrowsingTest::SetUp();
        if (IsSkipped()) return;
        WriteFile(Fav() / "a.url", Shortcut(server.Url("/a")));
        WriteFile(Fav() / "Links" / "inner.url", Shortcut(server.Url("/inner")));
        WriteFile(Fav() / "empty.url", "[InternetShortcut]\r\nURL=\r\n");
    }
    void TearDown() override
    {
        TShellUIHelper::DialogHook = nullptr;
        BrowsingTest::TearDown();
    }

    // The main window, then the favorites window, hidden, as the start
    // makes them.
    TBookmarkDlg& OpenWindows(bool mainShown = false)
    {
        OpenForm(mainShown);
        dlg = TComponent::Create<TBookmarkDlg>(&Application(), form->Favorites);
        form->Favorites.BookmarkDlg = dlg;
        return *dlg;
    }
    // The system commands the window sends, recorded instead of carried out.
    void Record()
    {
        dlg->OnSysCommand = [this](unsigned code, bool& handled) {
            sent.push_back(code);
            handled = true;
        };
    }
    // Shows the window from the menu and waits until it is fully faded in.
    void ShowFromMenu()
    {
        form->D1->Widget().activate();
        EXPECT_TRUE(WaitUntil([&] { return dlg->AlphaBlendValue() == TBookmarkDlg::kShownAlpha; }, kPageTimeout));
    }
    TTreeNode* Node(const std::string& text) { return FindNode(*dlg->TreeView1, text); }
    // Runs the menu item with the shell's dialogs answered by `steps`, one
    // for each dialog's title; a dialog without a step is a failure.
    void script(TMenuItem* item, std::map<std::string, std::function<void(Gtk::Dialog&)>> steps)
    {
        TShellUIHelper::DialogHook = [&](Gtk::Dialog& dialog) {
            const auto step = steps.find(dialog.get_title());
            if (step == steps.end()) {
                ADD_FAILURE() << "unexpected dialog " << dialog.get_title();
                dialog.response(Gtk::RESPONSE_CANCEL);
                return;
            }
            step->second(dialog);
        };
        item->Widget().activate();
        TShellUIHelper::DialogHook = nullptr;
    }

    TPoint RowPoint(const TTreeNode* node) { return test::RowPoint(*dlg->TreeView1, node); }

    HttpServer server{{{"/a", HttpResponse::Html("<title>Page A</title>A")},
                       {"/inner", HttpResponse::Html("<title>Inner</title>I")}}};
    TBookmarkDlg* dlg = nullptr;
    std::vector<unsigned> sent;
};

// Shown from the menu under a window manager, over a desktop of one colour.
class BookmarkOnDesktop : public BookmarkWindow {
protected:
    void SetUp() override
    {
        BookmarkWindow::SetUp();
        if (IsSkipped()) return;
        REQUIRE_WINDOW_MANAGER(wm);
        SetDesktopColor(kDesktop);
    }
    // The main window, unless `mainShown` is false, and the favorites
    // window from the menu above it.
    TBookmarkDlg& ShowOnDesktop(bool mainShown = true)
    {
        OpenWindows(mainShown);
        ShowFromMenu();
        EXPECT_TRUE(WaitUntil([&] { return GeometryOf(dlg->Window()).width == dlg->Width(); }, kPageTimeout));
        Pump(100);
        return *dlg;
    }
    static constexpr TColor kDesktop = 0x30C040;
    WindowManager wm;
};

// ---- The zones, through the bound handlers ----------------------------------

struct ZoneCase {
    const char* part;
    int x, y;
    std::optional<unsigned> command;  // with the left button held
    std::optional<TCursor> cursor;    // the cursor table's rule, none where no rule holds
};

void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.part << " (" << c.x << ", " << c.y << ")"; }

// W = 271 and H = 317 are the window's; "×" is 20 wide, the bottom strip 22
// high. Each part keeps its own zones: the corner cursors reach less far
// down (or up) than the corner drags, the right-hand diagonal cursors start
// 20 pixels from the edge, the tree's right-edge cursor is wider than its
// drag, and "×" sends nothing in its middle.
const ZoneCase kZoneCases[] = {
    {"Form", 0, 0, kTopLeft, crSizeNWSE},
    {"Form", 3, 8, kTopLeft, crSizeWE},
    {"Form", 6, 5, kTop, crSizeNS},
    {"Form", W - 10, 0, kTopRight, crSizeNESW},
    {"Form", W - 15, 2, kTop, crSizeNESW},
    {"Form", W - 10, 8, kTopRight, crSizeWE},
    {"Form", W, 100, kRight, crSizeWE},
    {"Form", W - 11, 100, kMove, {}},
    {"Form", 0, 100, kLeft, crSizeWE},
    {"Form", 100, H - 5, kBottom, crSizeNS},
    {"Form", 100, H - 6, kMove, {}},
    {"Panel1", 5, 10, kTopLeft, crSizeNWSE},
    {"Panel1", 5, 11, kLeft, crSizeWE},
    {"Panel1", W - 15, 10, kTop, crSizeNESW},
    {"Panel1", 100, 10, kTop, crSizeNS},
    {"Panel1", 100, 11, kMove, {}},
    {"Panel1", W - 10, 11, kRight, crSizeWE},
    {"Label1", 15, 0, kTopRight, crSizeNESW},
    {"Label1", 20, 5, kTopRight, crSizeNESW},
    {"Label1", 17, 12, kRight, crSizeWE},
    {"Label1", 10, 3, kTop, crSizeNS},
    {"Label1", 14, 6, {}, crDefault},
    {"Label1", 0, 23, {}, crDefault},
    {"TreeView1", 0, 50, kLeft, crSizeWE},
    {"TreeView1", 5, 50, kLeft, crSizeWE},
    {"TreeView1", 6, 50, kMove, crDefault},
    {"TreeView1", 135, 100, kMove, crDefault},
    {"TreeView1", W - 6, 50, kMove, crSizeWE},
    {"TreeView1", W - 10, 50, kMove, crSizeWE},
    {"TreeView1", W - 11, 50, kMove, crDefault},
    {"TreeView1", W - 5, 50, kRight, crSizeWE},
    {"Panel2", 5, 12, kBottomLeft, crSizeNESW},
    {"Panel2", 0, 22, kBottomLeft, crSizeNESW},
    {"Panel2", 5, 11, kLeft, crSizeWE},
    {"Panel2", W - 10, 12, kBottomRight, crSizeNWSE},
    {"Panel2", W - 15, 15, kBottom, crSizeNWSE},
    {"Panel2", 100, 17, kBottom, crSizeNS},
    {"Panel2", 100, 16, kBottom, {}},
    {"Panel2", 100, 11, kMove, {}},
    {"Panel2", W - 5, 5, kRight, crSizeWE},
};

class Zones : public BookmarkWindow, public testing::WithParamInterface<ZoneCase> {
protected:
    TControl* Part(const std::string& name)
    {
        if (name == "Form") return dlg;
        return dynamic_cast<TControl*>(dlg->FindComponent(name));
    }
};

TEST_P(Zones, DragAndCursorFollowTheFirstMatchingRuleOfThePart)
{
    const ZoneCase& c = GetParam();
    OpenWindows();
    Record();
    ASSERT_EQ(dlg->Width(), W);
    ASSERT_EQ(dlg->Height(), H);
    ASSERT_EQ(dlg->Label1->Width(), 20);
    ASSERT_EQ(dlg->Panel2->Height(), 22);
    TControl* part = Part(c.part);
    ASSERT_TRUE(part);
    ASSERT_TRUE(part->OnMouseMove);

    // With the button held: the drag's command, and the cursor set by its
    // rule or left as it was.
    part->SetCursor(crHandPoint);
    part->OnMouseMove(part, ssLeft, c.x, c.y);
    EXPECT_EQ(sent, c.command ? std::vector<unsigned>{*c.command} : std::vector<unsigned>{});
    EXPECT_EQ(part->Cursor(), c.cursor.value_or(crHandPoint));

    // Without it: no command, and the default where no rule holds.
    sent.clear();
    part->SetCursor(crHandPoint);
    part->OnMouseMove(part, 0, c.x, c.y);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(part->Cursor(), c.cursor.value_or(crDefault));
}

INSTANTIATE_TEST_SUITE_P(Parts, Zones, testing::ValuesIn(kZoneCases),
                         [](const testing::TestParamInfo<ZoneCase>& info) {
                             return std::string(info.param.part) + "_" + std::to_string(info.index);
                         });

TEST_F(BookmarkWindow, TitleStripHasAVerticalCursorBandAtTheWindowsLastTenRows)
{
    OpenWindows();
    Record();
    // Only a window low enough brings the band into the strip.
    dlg->SetBounds(dlg->Left(), dlg->Top(), W, 30);
    ASSERT_EQ(dlg->Height(), 30);
    for (const auto& [y, cursor] : {std::pair{19, crDefault}, std::pair{20, crSizeNS}, std::pair{23, crSizeNS}}) {
        sent.clear();
        dlg->Panel1->OnMouseMove(dlg->Panel1, 0, 100, y);
        EXPECT_EQ(dlg->Panel1->Cursor(), cursor) << y;
        dlg->Panel1->OnMouseMove(dlg->Panel1, ssLeft, 100, y);
        EXPECT_EQ(sent, std::vector<unsigned>{kMove}) << y;
    }
}

TEST_F(BookmarkWindow, CloseLabelPutsTheTitleStripsCursorBack)
{
    OpenWindows();
    dlg->Panel1->OnMouseMove(dlg->Panel1, 0, 2, 12);
    ASSERT_EQ(dlg->Panel1->Cursor(), crSizeWE);
    dlg->Label1->OnMouseMove(dlg->Label1, 0, 10, 12);
    EXPECT_EQ(dlg->Panel1->Cursor(), crDefault);
}

// ---- Showing, hiding and the tree -------------------------------------------

TEST_F(BookmarkWindow, CreatedHiddenWithItsOwnTreeAndItsLayout)
{
    OpenWindows();
    EXPECT_FALSE(dlg->Window().get_visible());
    EXPECT_FALSE(form->D1->Checked());
    EXPECT_EQ(TreeText(*dlg->TreeView1), "お気に入り\n  a\n  empty\n  Links\n    inner\n");
    EXPECT_EQ(Node("a")->Data().value_or(""), server.Url("/a"));
    EXPECT_EQ(Node("a")->ImageIndex(), 2);
    EXPECT_EQ(dlg->TreeView1->Images(), nullptr);
    // Its own nodes, not the side panel's.
    EXPECT_NE(Node("a"), FindNode(*form->TreeView1, "a"));
    struct Bounds {
        TControl* control;
        int left, top, width, height;
    };
    for (const Bounds& b : {Bounds{dlg->Panel1, 0, 0, W, 24}, Bounds{dlg->Label1, W - 20, 0, 20, 24},
                            Bounds{dlg->TreeView1, 0, 24, W, H - 46}, Bounds{dlg->Panel2, 0, H - 22, W, 22}}) {
        EXPECT_EQ(b.control->Left(), b.left) << b.control->Name();
        EXPECT_EQ(b.control->Top(), b.top) << b.control->Name();
        EXPECT_EQ(b.control->Width(), b.width) << b.control->Name();
        EXPECT_EQ(b.control->Height(), b.height) << b.control->Name();
    }
    EXPECT_EQ(dlg->Panel1->Caption, "お気に入り");
    // The caption is drawn white in the middle of the black strip.
    dlg->Panel1->Repaint();
    const TCanvas& title = dlg->Panel1->Canvas();
    int white = 0, strayOutside = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < W; ++x) {
            const TColor c = title.Pixel(x, y);
            const bool middle = x > W / 2 - 40 && x < W / 2 + 40 && y > 2 && y < 22;
            if (!middle && c != clBlack) ++strayOutside;
            if (c == clWhite) ++white;
        }
    EXPECT_GT(white, 20);
    EXPECT_EQ(strayOutside, 0);
    EXPECT_EQ(dlg->Label1->Caption(), "×");
    EXPECT_EQ(dlg->Label1->Widget().get_tooltip_text(), "閉じる");
}

// Selects `text` in the organise dialog's tree.
void SelectFolderRow(Gtk::Dialog& dialog, const std::string& text)
{
    Gtk::TreeView* tree = Named<Gtk::TreeView>(dialog, "folders");
    ASSERT_TRUE(tree);
    tree->get_model()->foreach_iter([&](const Gtk::TreeModel::iterator& it) {
        Glib::ustring shown;
        it->get_value(0, shown);
        if (shown.raw() != text) return false;
        tree->get_selection()->select(it);
        return true;
    });
}

// Both trees follow the folder within a second of a change, whoever makes
// it, and keep their open folders and selection; the hidden window's too.
TEST_F(BookmarkWindow, BothTreesFollowTheFolderKeepingOpenFoldersAndSelection)
{
    OpenWindows(true);
    ShowFromMenu();
    TTreeView* trees[] = {form->TreeView1, dlg->TreeView1};
    for (TTreeView* tree : trees) tree->SetSelected(FindNode(*tree, "inner"));
    const auto expect = [&](const std::string& shown) {
        for (TTreeView* tree : trees) {
            EXPECT_EQ(TreeText(*tree), shown) << tree->Name();
            EXPECT_EQ(tree->Selected(), FindNode(*tree, "inner")) << tree->Name();
        }
    };
    const auto showsEverywhere = [&](const std::string& text) {
        return WaitUntil(
            [&] {
                for (TTreeView* tree : trees)
                    if (TreeText(*tree).find(text) == std::string::npos) return false;
                return true;
            },
            1000);
    };

    // Another program writes a shortcut.
    WriteFile(Fav() / "Links" / "created.url", Shortcut(server.Url("/c")));
    EXPECT_TRUE(showsEverywhere("    created\n"));
    expect("お気に入り (expanded)\n  a\n  empty\n  Links (expanded)\n    created\n    inner\n");

    // The organise dialog renames one: the trees follow while it is open.
    script(form->N27, {{"お気に入りの整理", [&](Gtk::Dialog& dialog) {
                            SelectFolderRow(dialog, "a");
                            Named<Gtk::Button>(dialog, "rename")->clicked();
                            EXPECT_TRUE(showsEverywhere("  renamed\n"));
                            dialog.response(Gtk::RESPONSE_CLOSE);
                        }},
                       {"名前の変更", [](Gtk::Dialog& dialog) {
                            Named<Gtk::Entry>(dialog, "name")->set_text("renamed");
                            dialog.response(Gtk::RESPONSE_OK);
                        }}});
    expect("お気に入り (expanded)\n  empty\n  Links (expanded)\n    created\n    inner\n  renamed\n");
    EXPECT_EQ(FindNode(*dlg->TreeView1, "renamed")->Data().value_or(""), server.Url("/a"));

    // Hidden, the window follows too; an add has its next show read the
    // folder once more, which changes nothing then.
    form->D1->Widget().activate();
    ASSERT_FALSE(dlg->Window().get_visible());
    fs::remove(Fav() / "empty.url");
    EXPECT_TRUE(WaitUntil([&] { return TreeText(*dlg->TreeView1).find("empty") == std::string::npos; }, 1000));
    TIEWindow* view = NewTab(server.Url("/a"));
    ASSERT_TRUE(WaitPage(view, server.Url("/a"), "Page A"));
    script(form->N26, {{"お気に入りの追加", [](Gtk::Dialog& dialog) {
                            Named<Gtk::Entry>(dialog, "name")->set_text("Added");
                            dialog.response(Gtk::RESPONSE_OK);
                        }}});
    ASSERT_TRUE(form->Favorites.FavoritesChanged);
    const std::string added = "お気に入り (expanded)\n  Added\n  Links (expanded)\n    created\n    inner\n  renamed\n";
    expect(added);
    ShowFromMenu();
    EXPECT_FALSE(form->Favorites.FavoritesChanged);
    expect(added);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// The Internet options point the registry at another folder.
TEST_F(BookmarkWindow, AFavoritesFolderMovedElsewhereShowsInBothTrees)
{
    OpenWindows(true);
    const fs::path elsewhere = dir.Path() / "elsewhere";
    WriteFile(elsewhere / "other.url", Shortcut(server.Url("/other")));
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(kShellFoldersKey, false));
    registry.WriteString("Favorites", elsewhere.string());
    for (TTreeView* tree : {form->TreeView1, dlg->TreeView1})
        EXPECT_TRUE(WaitUntil([&] { return TreeText(*tree) == "お気に入り\n  other\n"; }, 1000)) << TreeText(*tree);

    // The new folder is watched.
    WriteFile(elsewhere / "second.url", Shortcut(server.Url("/second")));
    for (TTreeView* tree : {form->TreeView1, dlg->TreeView1})
        EXPECT_TRUE(WaitUntil([&] { return TreeText(*tree) == "お気に入り\n  other\n  second\n"; }, 1000))
            << TreeText(*tree);
}

TEST_F(BookmarkWindow, EachShowStartsTransparentAndFadesInToTwoHundred)
{
    OpenWindows(true);
    for (int show = 0; show < 2; ++show) {
        SCOPED_TRACE(show);
        std::vector<int> alphas;
        form->D1->Widget().activate();
        alphas.push_back(dlg->AlphaBlendValue());
        EXPECT_EQ(dlg->Window().get_opacity(), 0.0);
        WaitUntil(
            [&] {
                if (dlg->AlphaBlendValue() != alphas.back()) alphas.push_back(dlg->AlphaBlendValue());
                return alphas.back() == 200;
            },
            kPageTimeout);
        EXPECT_EQ(alphas.front(), 0);
        EXPECT_EQ(alphas.back(), 200);
        for (size_t i = 1; i < alphas.size(); ++i) {
            EXPECT_GT(alphas[i], alphas[i - 1]);
            EXPECT_EQ(alphas[i] % 10, 0) << alphas[i];
        }
        EXPECT_NEAR(dlg->Window().get_opacity(), 200 / 255.0, 0.01);
        // It stays there.
        Pump(100);
        EXPECT_EQ(dlg->AlphaBlendValue(), 200);
        form->D1->Widget().activate();
    }
}

// ---- Opening pages -----------------------------------------------------------

struct OpenCase {
    const char* node;  // nullptr selects nothing
    const char* path;  // the page that opens, or nullptr
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << (c.node ? c.node : "no selection"); }

class OpenFromWindow : public BookmarkWindow, public testing::WithParamInterface<OpenCase> {};

TEST_P(OpenFromWindow, DoubleClickAndEnterOpenPagesUncheckD1AndKeepTheWindowDeleteOnlyTells)
{
    const OpenCase& c = GetParam();
    OpenWindows(true);
    ShowFromMenu();
    if (c.node) dlg->TreeView1->SetSelected(Node(c.node));
    const std::string before = TreeText(*dlg->TreeView1);
    const std::vector<std::function<void()>> ways = {
        [&] { dlg->TreeView1->OnDblClick(dlg->TreeView1); },
        [&] {
            unsigned short key = VK_RETURN;
            dlg->TreeView1->OnKeyDown(dlg->TreeView1, key, 0);
        },
    };
    for (std::size_t i = 0; i < ways.size(); ++i) {
        form->D1->SetChecked(true);
        form->Addressbar->SetText("before");
        ways[i]();
        const int opened = c.path ? static_cast<int>(i) + 1 : 0;
        ASSERT_EQ(form->TabCount, opened) << "way " << i;
        EXPECT_EQ(form->D1->Checked(), !c.path) << "way " << i;
        EXPECT_EQ(form->Addressbar->Text(), c.path ? server.Url(c.path) : "before") << "way " << i;
        EXPECT_TRUE(dlg->Window().get_visible());
    }

    unsigned short del = VK_DELETE;
    dlg->TreeView1->OnKeyDown(dlg->TreeView1, del, 0);
    EXPECT_EQ(boxes, (c.node ? std::vector<Box>{{"Vornix", kHint}} : std::vector<Box>{}));
    EXPECT_EQ(TreeText(*dlg->TreeView1), before);
    EXPECT_TRUE(fs::exists(Fav() / "a.url"));
}

INSTANTIATE_TEST_SUITE_P(Nodes, OpenFromWindow,
                         testing::Values(OpenCase{nullptr, nullptr}, OpenCase{"お気に入り", nullptr},
                                         OpenCase{"Links", nullptr}, OpenCase{"empty", nullptr},
                                         OpenCase{"a", "/a"}, OpenCase{"inner", "/inner"}),
                         [](const testing::TestParamInfo<OpenCase>& info) {
                             return std::string("Case") + std::to_string(info.index);
                         });

// ---- By real input on a desktop ---------------------------------------------

TEST_F(BookmarkOnDesktop, RealDoubleClickAndEnterOpenOneTabEachAndTheWindowStays)
{
    ShowOnDesktop();
    Node("お気に入り")->Expand();
    Node("Links")->Expand();
    Pump(100);

    const TPoint a = RowPoint(Node("a"));
    DoubleClickAt(*dlg->TreeView1, a.X, a.Y);
    ASSERT_TRUE(WaitUntil([&] { return form->TabCount == 1; }, kPageTimeout));
    EXPECT_TRUE(WaitPage(form->ViewList[0], server.Url("/a"), "Page A"));
    EXPECT_FALSE(form->D1->Checked());
    Pump(200);
    EXPECT_EQ(form->TabCount, 1);
    EXPECT_TRUE(dlg->Window().get_visible());

    const TPoint inner = RowPoint(Node("inner"));
    ClickAt(*dlg->TreeView1, inner.X, inner.Y);
    ASSERT_TRUE(WaitUntil([&] { return dlg->TreeView1->Selected() == Node("inner"); }, 2000));
    form->D1->SetChecked(true);
    PressKeys("Return");
    ASSERT_TRUE(WaitUntil([&] { return form->TabCount == 2; }, kPageTimeout));
    EXPECT_TRUE(WaitPage(form->ViewList[1], server.Url("/inner"), "Inner"));
    EXPECT_FALSE(form->D1->Checked());
    EXPECT_TRUE(dlg->Window().get_visible());

    // A page may load within the double-click time of the click before.
    WaitOutDoubleClick();
    ClickAt(*dlg->TreeView1, inner.X, inner.Y);
    PressKeys("Delete");
    EXPECT_TRUE(WaitUntil([&] { return !boxes.empty(); }, 2000));
    EXPECT_EQ(boxes, (std::vector<Box>{{"Vornix", kHint}}));
    EXPECT_TRUE(fs::exists(Fav() / "Links" / "inner.url"));
}

TEST_F(BookmarkOnDesktop, ADragInTheTreesMiddleMovesTheWindow)
{
    ShowOnDesktop();
    const ScreenGeometry before = GeometryOf(dlg->Window());
    DragFrom(*dlg->TreeView1, 135, 200, 60, 40);
    // The window manager's loop starts at the first step of the drag.
    const ScreenGeometry expected{before.x + 59, before.y + 39, before.width, before.height};
    EXPECT_TRUE(WaitUntil([&] { return GeometryOf(dlg->Window()) == expected && dlg->Left() == expected.x &&
                                       dlg->Top() == expected.y; },
                          5000))
        << GeometryOf(dlg->Window()).x << ", " << GeometryOf(dlg->Window()).y;
}

TEST_F(BookmarkOnDesktop, AfterARealResizeTheCornersAreStillRounded)
{
    // Nothing but the desktop lies under the window.
    ShowOnDesktop(false);
    struct Resize {
        const char* what;
        TControl* part;
        int x, y, dx, dy;
        int width, height;  // the change per pixel of the drag
    };
    const Resize resizes[] = {
        {"bottom strip", dlg->Panel2, 135, 18, 0, 60, 0, 1},
        {"tree's right edge", dlg->TreeView1, W - 2, 100, 50, 0, 1, 0},
    };
    for (const Resize& r : resizes) {
        SCOPED_TRACE(r.what);
        const ScreenGeometry before = GeometryOf(dlg->Window());
        DragFrom(*r.part, r.x, r.y, r.dx, r.dy);
        const int sx = r.dx - DragFirstStep(r.dx), sy = r.dy - DragFirstStep(r.dy);
        const int width = before.width + r.width * sx, height = before.height + r.height * sy;
        ASSERT_TRUE(WaitUntil([&] { return dlg->Width() == width && dlg->Height() == height; }, 5000))
            << dlg->Width() << " x " << dlg->Height();
        const ScreenGeometry g = GeometryOf(dlg->Window());
        ASSERT_EQ(g.width, width);
        ASSERT_EQ(g.height, height);
        // Out of the corners the desktop shows; the edges' middles and just
        // inside the corners are the window's black.
        const int right = g.x + g.width - 1, bottom = g.y + g.height - 1;
        const TPoint outside[] = {{g.x, g.y}, {right, g.y}, {g.x, bottom}, {right, bottom},
                                  {g.x + 1, g.y + 1}, {right - 1, bottom - 1}};
        const TPoint inside[] = {{g.x + g.width / 2, g.y}, {g.x, g.y + g.height / 2}, {right, g.y + g.height / 2},
                                 {g.x + g.width / 2, bottom}, {g.x + 7, g.y + 7}, {right - 7, bottom - 7},
                                 {g.x + 7, g.y}, {right - 7, bottom}};
        EXPECT_TRUE(WaitUntil(
            [&] {
                Pump(10);
                for (const TPoint& p : outside)
                    if (ScreenPixel(p.X, p.Y) != kDesktop) return false;
                for (const TPoint& p : inside)
                    if (ScreenPixel(p.X, p.Y) != clBlack) return false;
                return true;
            },
            5000));
        for (const TPoint& p : outside) EXPECT_EQ(ScreenPixel(p.X, p.Y), kDesktop) << p.X - g.x << ", " << p.Y - g.y;
        for (const TPoint& p : inside) EXPECT_EQ(ScreenPixel(p.X, p.Y), clBlack) << p.X - g.x << ", " << p.Y - g.y;
    }
}

TEST_F(BookmarkOnDesktop, CloseLabelClosesOnAClickAndResizesByItsRightEdge)
{
    ShowOnDesktop();
    // Pressed at its right 5 pixels and moved: the right edge follows.
    const int width = dlg->Width();
    DragFrom(*dlg->Label1, 18, 12, 40, 0);
    EXPECT_TRUE(WaitUntil([&] { return dlg->Width() == width + 39; }, 5000)) << dlg->Width();
    EXPECT_TRUE(dlg->Window().get_visible());
    EXPECT_TRUE(form->D1->Checked());

    // A click in its middle hides the window and unchecks D1.
    ClickAt(*dlg->Label1, 10, 12);
    EXPECT_TRUE(WaitUntil([&] { return !dlg->Window().get_visible(); }, 2000));
    EXPECT_FALSE(form->D1->Checked());

    // Shown again, it keeps its place and size.
    const int keptWidth = dlg->Width();
    ShowFromMenu();
    EXPECT_TRUE(WaitUntil([&] { return GeometryOf(dlg->Window()).width == keptWidth; }, 2000));
}

// Under a window manager, a click into the main window raises it; the
// favorites window, its tool window, stays above it.
TEST_F(BookmarkOnDesktop, StaysAboveTheMainWindowAfterAClickIntoIt)
{
    ShowOnDesktop();
    const ScreenGeometry main = GeometryOf(form->Window());
    // Over the main window's right half, away from the side panel.
    const int x = main.x + main.width - W - 40, y = main.y + 120;
    dlg->Window().move(x, y);
    ASSERT_TRUE(WaitUntil([&] { return GeometryOf(dlg->Window()).x == x && GeometryOf(dlg->Window()).y == y; }, 5000));
    Pump(100);
    const TPoint inside{x + W / 2, y + H / 2};
    ASSERT_EQ(ScreenPixel(inside.X, inside.Y), clBlack);

    ClickAt(*form->TreeView1, 20, 40);
    ASSERT_TRUE(WaitUntil([&] { return form->Window().is_active(); }, 5000));
    Pump(200);
    EXPECT_EQ(ScreenPixel(inside.X, inside.Y), clBlack);
    EXPECT_TRUE(Viewable(dlg->Window()));

    // What lies there is the main window, which shows once the favorites
    // window goes.
    form->D1->Widget().activate();
    EXPECT_TRUE(WaitUntil([&] { return ScreenPixel(inside.X, inside.Y) != clBlack; }, 5000));
}

// ---- A Favorites folder from Japanese Windows ------------------------------

class JapaneseWindowsFavorites : public BookmarkOnDesktop, public testing::WithParamInterface<bool> {
protected:
    HttpServer windows{WindowsFavoritePages()};
};

// Each shortcut shows its name and opens its page, from the side panel and
// from the favorites window, by real double-clicks.
TEST_P(JapaneseWindowsFavorites, ShowTheirNamesAndOpenTheirPages)
{
    const bool inWindow = GetParam();
    WriteWindowsFavorites(Fav() / "Windows", windows.Url(""));
    if (inWindow) {
        ShowOnDesktop();
    } else {
        OpenWindows(true);
        ASSERT_TRUE(WaitUntil([&] { return form->Window().is_active(); }, kPageTimeout));
    }
    TTreeView& tree = inWindow ? *dlg->TreeView1 : *form->TreeView1;
    tree.SetSelected(FindNode(tree, WindowsFavorites().front().shown));
    Pump(100);
    std::string shown;
    for (const auto& child : FindNode(tree, "Windows")->Children()) shown += child->Text() + "\n";
    std::string expected;
    for (const WindowsFavorite& f : WindowsFavorites()) expected += f.shown + "\n";
    EXPECT_EQ(shown, expected);

    for (const WindowsFavorite& f : WindowsFavorites()) {
        SCOPED_TRACE(f.shown);
        const int tabs = form->TabCount;
        const TPoint at = test::RowPoint(tree, FindNode(tree, f.shown));
        WaitOutDoubleClick();
        DoubleClickAt(tree, at.X, at.Y);
        ASSERT_TRUE(WaitUntil([&] { return form->TabCount == tabs + 1; }, kPageTimeout));
        EXPECT_TRUE(WaitPage(form->ViewList[tabs], windows.Url(f.path), f.title))
            << form->ViewList[tabs]->WebBrowser1.LocationURL();
    }
}

INSTANTIATE_TEST_SUITE_P(Trees, JapaneseWindowsFavorites, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "FavoritesWindow" : "SidePanel";
                         });

}  // namespace
