// The favorites side panel and the favorites commands of the main window:
// opening pages from the tree by double-click and Enter, the Delete hint,
// adding the current page, organising, showing and hiding the panel, the
// menu's check boxes and the Internet options command.
#include <gtest/gtest.h>

#include <gtkmm/checkmenuitem.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/ProgramNames.h"
#include "platform/base/Error.h"
#include "platform/base/Text.h"
#include "platform/store/FavoritesFolder.h"
#include "platform/store/InternetOptions.h"
#include "platform/store/Registry.h"
#include "platform/store/ShellUIHelper.h"
#include "support/Bmp.h"
#include "support/BrowsingFixture.h"
#include "support/Dialogs.h"
#include "support/HttpServer.h"
#include "support/RealInput.h"
#include "support/Screen.h"
#include "support/TreeRows.h"
#include "support/WaitUntil.h"
#include "support/Widgets.h"
#include "support/WindowManager.h"

using namespace test;

namespace {

// Compared whole with the text of the message box, so a change of even one character of the hint
// in the program fails the Delete tests.
constexpr const char* kHint = "削除などは \"お気に入りの整理\" からお願いします。。";
// One solid colour for each image of the panel's close button, so that reading a single pixel
// tells which image is shown.
constexpr TColor kClose1 = 0x2080F0, kClose2 = 0xF02080;
// The left and right half of bookmark.bmp, 24 pixels each. The tests read pixel (12, 12), the
// middle of one look of the star.
constexpr TColor kButtonNormal = 0x402010, kButtonHighlight = 0x10F0F0;




// The side panel's Favorites folder: a folder with a page, a page on the
// test server, a page without a URL line and one with an empty URL.
class FavoritesCommands : public BrowsingTest {
protected:
    // Fills the folder and the theme before a test opens the form. A skip in the base class
    // returns only from the base's SetUp, hence the check of IsSkipped here.
    void SetUp() override
    {
        BrowsingTest::SetUp();
        if (IsSkipped()) return;
        const fs::path favorites = DefaultFavoritesDir();
        WriteFile(favorites / "Links" / "inner.url", Shortcut(server.Url("/inner")));
        WriteFile(favorites / "a.url", Shortcut(server.Url("/a")));
        // This and the next file look alike but are different cases: without a URL line the tree
        // holds about:blank, which opens, and with an empty URL it holds an empty address, which
        // opens nothing.
        WriteFile(favorites / "blank.url", "[InternetShortcut]\r\nIconIndex=0\r\n");
        WriteFile(favorites / "empty.url", "[InternetShortcut]\r\nURL=\r\n");
        const fs::path theme = fs::current_path() / "resources" / "default";
        WriteSolidBmp(theme / "Bookmark" / "close1.bmp", 16, 16, kClose1);
        WriteSolidBmp(theme / "Bookmark" / "close2.bmp", 16, 16, kClose2);
        WriteBmp(theme / "Toolbar" / "Button" / "bookmark.bmp", 48, 24,
                 [](int x, int) { return x < 24 ? kButtonNormal : kButtonHighlight; });
        // Every dialog of the shell helper is answered by the next step for
        // its title; one that no step expects is a failure.
        TShellUIHelper::DialogHook = [this](Gtk::Dialog& dialog) {
            dialogs.push_back(dialog.get_title());
            // A title that no test scripted gets an empty list here, and so falls into the failure
            // branch below.
            auto& steps = script[dialog.get_title()];
            if (steps.empty()) {
                // Answers the dialog before reporting it, so that an unexpected dialog ends as a
                // failure and not as a test waiting for a user.
                dialog.response(Gtk::RESPONSE_CANCEL);
                ADD_FAILURE() << "unexpected dialog " << dialog.get_title();
                return;
            }
            // The step is copied out and erased before it runs. Erasing destroys the stored
            // function, and a further dialog under the same title must find the step after this
            // one.
            auto step = steps.front();
            steps.erase(steps.begin());
            step(dialog);
        };
    }
    void TearDown() override
    {
        // The hook holds this fixture's address, so it has to go before the fixture does.
        TShellUIHelper::DialogHook = nullptr;
        BrowsingTest::TearDown();
    }

    TTreeNode* Node(const std::string& text) { return FindNode(*form->TreeView1, text); }

    std::string Tree() { return TreeText(*form->TreeView1, kUrls); }

    // A tab on the server's page, loaded.
    TIEWindow* PageTab()
    {
        TIEWindow* view = NewTab(server.Url("/a"));
        EXPECT_TRUE(WaitPage(view, server.Url("/a"), "Page A"));
        return view;
    }

    // The add dialog, answered with OK under `name`.
    void ExpectAddDialog(const std::string& name)
    {
        // The name is captured by value because the step runs only when the dialog appears, after
        // this method has returned.
        script["お気に入りの追加"].push_back([name](Gtk::Dialog& dialog) {
            Named<Gtk::Entry>(dialog, "name")->set_text(name);
            dialog.response(Gtk::RESPONSE_OK);
        });
    }

    // The test:: is needed: inside the class the plain name finds this member, which hides the
    // free function.
    TPoint RowPoint(const TTreeNode* node) { return test::RowPoint(*form->TreeView1, node); }

    static constexpr const char* kLongTitle = "A page whose title is far longer than its tab, as titles are";
    HttpServer server{{{"/a", HttpResponse::Html("<title>Page A</title>A")},
                       {"/long", HttpResponse::Html(std::string("<title>") + kLongTitle + "</title>L")},
                       {"/inner", HttpResponse::Html("<title>Inner</title>I")}}};
    std::map<std::string, std::vector<std::function<void(Gtk::Dialog&)>>> script;
    std::vector<std::string> dialogs;
};

// ---------------------------------------------------------------------------
// Opening from the tree, and Delete.

struct OpenCase {
    std::string node;  // "" selects nothing
    std::string path;  // what opens: a path on the server, "about:blank", or "" for nothing
    bool hint;         // Delete shows the organise hint
};

// GoogleTest finds this by the argument's type and prints the case through it in failure messages.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << (c.node.empty() ? "no selection" : c.node); }

class OpenFromTree : public FavoritesCommands, public testing::WithParamInterface<OpenCase> {};

TEST_P(OpenFromTree, DoubleClickAndEnterOpenOnlyPagesWithAUrlAndDeleteOnlyTells)
{
    const OpenCase& c = GetParam();
    TMainForm& f = OpenForm();
    Pump();
    if (!c.node.empty()) f.TreeView1->SetSelected(Node(c.node));
    const std::string before = Tree();
    const std::string url = c.path.empty() || c.path == "about:blank" ? c.path : server.Url(c.path);

    // Double-click, then Enter: each opens its own tab.
    std::vector<std::function<void()>> ways = {
        [&] { f.Favorites.TreeView1DblClick(f.TreeView1); },
        [&] {
            unsigned short key = 13;
            f.Favorites.TreeView1KeyDown(f.TreeView1, key, 0);
        },
    };
    for (std::size_t i = 0; i < ways.size(); ++i) {
        f.Addressbar->SetText("before");
        ways[i]();
        const int opened = url.empty() ? 0 : static_cast<int>(i) + 1;
        ASSERT_EQ(f.TabCount, opened) << "way " << i;
        EXPECT_EQ(f.Addressbar->Text(), url.empty() ? "before" : url) << "way " << i;
        if (opened) {
            EXPECT_TRUE(WaitUntil([&] { return f.ViewList[i]->WebBrowser1.LocationURL() == url; }, kPageTimeout));
        }
    }
    EXPECT_EQ(f.TreeView1->Selected(), c.node.empty() ? nullptr : Node(c.node));

    unsigned short del = 46;
    f.Favorites.TreeView1KeyDown(f.TreeView1, del, 0);
    const std::vector<Box> hint = {{"Vornix", kHint}};
    EXPECT_EQ(boxes, c.hint ? hint : std::vector<Box>());
    EXPECT_EQ(Tree(), before);
    EXPECT_TRUE(fs::exists(Fav() / "a.url"));
    EXPECT_TRUE(fs::exists(Fav() / "Links" / "inner.url"));
}

INSTANTIATE_TEST_SUITE_P(Nodes, OpenFromTree,
                         testing::Values(OpenCase{"", "", false}, OpenCase{"お気に入り", "", true},
                                         OpenCase{"Links", "", true}, OpenCase{"a", "/a", true},
                                         OpenCase{"inner", "/inner", true}, OpenCase{"blank", "about:blank", true},
                                         OpenCase{"empty", "", true}),
                         [](const testing::TestParamInfo<OpenCase>& info) {
                             // GoogleTest allows only ASCII letters, digits and underscores in
                             // these names, so the empty and the Japanese text get substitutes.
                             const std::string& n = info.param.node;
                             return n.empty() ? std::string("NoSelection") : n == "お気に入り" ? "Root" : n;
                         });

// A tab's tooltip shows while the pointer rests on the tab, never after a
// press, and goes when the pointer leaves: after a click on a tab nothing
// covers the favorites' first rows, and the double click that follows
// lands on the row beneath, or on the strip's empty part.
TEST_F(FavoritesCommands, ADoubleClickAfterATabClickLandsWhereItIsAimed)
{
    WindowManager wm;
    REQUIRE_WINDOW_MANAGER(wm);
    TMainForm& f = OpenForm(true);
    ASSERT_TRUE(WaitUntil([&] { return f.Window().is_active(); }, kPageTimeout));
    // Titles long enough for a tooltip as wide as the favorites' rows.
    for (int i = 0; i < 2; ++i) {
        TIEWindow* view = NewTab(server.Url("/long"));
        ASSERT_TRUE(WaitPage(view, server.Url("/long"), kLongTitle));
    }
    const auto tooltips = [] {
        int shown = 0;
        for (Gtk::Window* window : Gtk::Window::list_toplevels())
            if (window->get_visible() && window->get_type_hint() == Gdk::WINDOW_TYPE_HINT_TOOLTIP) ++shown;
        return shown;
    };
    // A click on the other tab, and the pointer resting there.
    const auto chooseTab = [&](int index) {
        WaitOutDoubleClick();
        ClickAt(*f.TabList[index], 40, 10);
        ASSERT_TRUE(WaitUntil([&] { return f.ActiveView() == f.ViewList[index]; }, kPageTimeout));
        Pump(1200);
        EXPECT_EQ(tooltips(), 0);
    };
    chooseTab(0);
    const TPoint root = RowPoint(Node("お気に入り"));
    DoubleClickAt(*f.TreeView1, root.X, root.Y);
    EXPECT_TRUE(WaitUntil([&] { return Node("お気に入り")->Expanded(); }, 2000));

    chooseTab(1);
    const TPoint a = RowPoint(Node("a"));
    DoubleClickAt(*f.TreeView1, a.X, a.Y);
    ASSERT_TRUE(WaitUntil([&] { return f.TabCount == 3; }, kPageTimeout));
    EXPECT_TRUE(WaitPage(f.ViewList[2], server.Url("/a"), "Page A"));

    chooseTab(0);
    DoubleClickAt(*f.TabStrip, 100 * f.TabCount + 150, 10);
    EXPECT_TRUE(WaitUntil([&] { return f.TabCount == 4; }, kPageTimeout)) << f.TabCount;

    // The pointer moving onto a tab and resting there shows one tooltip,
    // which goes when it leaves for the page.
    MovePointer(*f.TabList[1], 30, 10);
    MovePointer(*f.TabList[1], 32, 11);
    EXPECT_TRUE(WaitUntil([&] { return tooltips() == 1; }, 3000));
    MovePointer(*f.ViewList[3], 300, 300);
    EXPECT_TRUE(WaitUntil([&] { return tooltips() == 0; }, 2000));
}

// Goes through the real pointer and keyboard, which needs an active window and therefore a window
// manager.
TEST_F(FavoritesCommands, RealDoubleClickEnterAndDeleteOnTheTree)
{
    WindowManager wm;
    REQUIRE_WINDOW_MANAGER(wm);
    TMainForm& f = OpenForm(true);
    ASSERT_TRUE(WaitUntil([&] { return f.Window().is_active(); }, kPageTimeout));
    Pump(100);

    // The root and a folder open, and open nothing.
    for (const char* folder : {"お気に入り", "Links"}) {
        // The point is looked up inside the loop, and the root comes first: "Links" has a row on
        // the screen only once the root is open, and opening a node moves the rows below it.
        const TPoint at = RowPoint(Node(folder));
        DoubleClickAt(*f.TreeView1, at.X, at.Y);
        EXPECT_TRUE(WaitUntil([&] { return Node(folder)->Expanded(); }, 2000)) << folder;
        Pump(100);
    }
    EXPECT_EQ(f.TabCount, 0);

    const TPoint a = RowPoint(Node("a"));
    DoubleClickAt(*f.TreeView1, a.X, a.Y);
    // Fatal, as ViewList[0] is read next.
    ASSERT_TRUE(WaitUntil([&] { return f.TabCount == 1; }, kPageTimeout));
    EXPECT_TRUE(WaitPage(f.ViewList[0], server.Url("/a"), "Page A"));
    EXPECT_EQ(f.Addressbar->Text(), server.Url("/a"));
    EXPECT_EQ(f.TreeView1->Selected(), Node("a"));

    // The keys go to the tree once it has the focus again.
    const TPoint inner = RowPoint(Node("inner"));
    ClickAt(*f.TreeView1, inner.X, inner.Y);
    // Waits for the selection before pressing Enter; otherwise the key could still act on "a",
    // which was selected until now.
    ASSERT_TRUE(WaitUntil([&] { return f.TreeView1->Selected() == Node("inner"); }, 2000));
    PressKeys("Return");
    ASSERT_TRUE(WaitUntil([&] { return f.TabCount == 2; }, kPageTimeout));
    EXPECT_TRUE(WaitPage(f.ViewList[1], server.Url("/inner"), "Inner"));
    EXPECT_EQ(f.Addressbar->Text(), server.Url("/inner"));

    // A page may load within the double-click time of the click before.
    WaitOutDoubleClick();
    ClickAt(*f.TreeView1, inner.X, inner.Y);
    PressKeys("Delete");
    EXPECT_TRUE(WaitUntil([&] { return !boxes.empty(); }, 2000));
    EXPECT_EQ(boxes, (std::vector<Box>{{"Vornix", kHint}}));
    EXPECT_TRUE(fs::exists(Fav() / "Links" / "inner.url"));
    EXPECT_EQ(f.TabCount, 2);
}

// ---------------------------------------------------------------------------
// Adding.

struct AddCase {
    std::string name;
    // Gets the fixture, the form and the page's view, since each way of adding starts from a
    // different one of them.
    std::function<void(FavoritesCommands&, TMainForm&, TIEWindow*)> add;
};

void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name; }

class AddPage : public FavoritesCommands, public testing::WithParamInterface<AddCase> {
public:
    // Public because the lambdas in the case table are not members of the class and call it from
    // outside.
    void ClickBookmarkButton() { ClickAt(*form->BookmarkButton, 12, 12); }
};

TEST_P(AddPage, WritesTheShortcutAndKeepsTheTreesOpenFoldersAndSelection)
{
    TMainForm& f = OpenForm(true);
    TIEWindow* view = PageTab();
    Node("Links")->Expand();
    f.TreeView1->SetSelected(Node("inner"));
    ExpectAddDialog("Added");

    GetParam().add(*this, f, view);

    EXPECT_EQ(dialogs, std::vector<std::string>{"お気に入りの追加"});
    EXPECT_EQ(ReadFile(Fav() / "Added.url"), Shortcut(server.Url("/a")));
    EXPECT_TRUE(f.Favorites.FavoritesChanged);
    EXPECT_EQ(Tree(), "お気に入り (expanded)\n"
                      "  a " + server.Url("/a") + "\n"
                      "  Added " + server.Url("/a") + "\n"
                      "  blank about:blank\n"
                      "  empty \n"
                      "  Links (expanded)\n"
                      "    inner " + server.Url("/inner") + "\n");
    EXPECT_EQ(f.TreeView1->Selected(), Node("inner"));
    EXPECT_TRUE(messages.empty()) << messages.front();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, AddPage,
    testing::Values(AddCase{"Menu", [](FavoritesCommands&, TMainForm& f, TIEWindow*) { f.N26->Widget().activate(); }},
                    AddCase{"ToolbarButton",
                            [](FavoritesCommands& t, TMainForm&, TIEWindow*) {
                                // The cast is valid because these cases are instantiated for
                                // AddPage alone; another suite using them would need its own way
                                // to click.
                                static_cast<AddPage&>(t).ClickBookmarkButton();
                            }},
                    AddCase{"TabCommand", [](FavoritesCommands&, TMainForm& f, TIEWindow* view) {
                                // The tab is found through the view's own index, not through the
                                // active tab.
                                f.TabList[view->TabIndex]->AddPageToFavorites();
                            }}),
    [](const testing::TestParamInfo<AddCase>& info) { return info.param.name; });

// The add dialog answered with the real pointer, as a user does: the star is
// back to its normal look, although the release of its press went to the
// dialog.
TEST_F(FavoritesCommands, TheStarIsNormalAgainOnceItsDialogHasClosed)
{
    WindowManager wm;
    REQUIRE_WINDOW_MANAGER(wm);
    TMainForm& f = OpenForm(true);
    PageTab();
    // The step gives no response itself but leaves the answer to a pointer click on the cancel
    // button. Responding in code would not put the pointer through the sequence this test is
    // about.
    script["お気に入りの追加"].push_back([](Gtk::Dialog&) { ClickDialogButtonWhenShown("キャンセル"); });
    ClickAt(*f.BookmarkButton, 12, 12);
    EXPECT_EQ(dialogs, std::vector<std::string>{"お気に入りの追加"});
    // Checks the pixel on the screen first, with a wait for the repaint, then the button's own
    // canvas: either could be stale while the other is right.
    EXPECT_TRUE(WaitUntil([&] { return ScreenPixel(*f.BookmarkButton, 12, 12) == kButtonNormal; }, kPageTimeout));
    EXPECT_EQ(f.BookmarkButton->Canvas().Pixel(12, 12), kButtonNormal);
}

TEST_F(FavoritesCommands, NothingIsAddedWithoutAPageOrFromAnotherButton)
{
    TMainForm& f = OpenForm();
    const std::string before = Tree();
    const auto leftPress = [&] { f.Favorites.BookmarkButtonMouseDown(f.BookmarkButton, TMouseButton::mbLeft, ssLeft, 5, 5); };
    // No tab, then a blank tab.
    f.Favorites.N26Click(f.N26);
    leftPress();
    NewBlankTab();
    f.Favorites.N26Click(f.N26);
    leftPress();
    // A page, but pressed with the right or middle button: only the look changes.
    PageTab();
    f.Favorites.BookmarkButtonMouseUp(f.BookmarkButton, TMouseButton::mbLeft, 0, 5, 5);
    EXPECT_EQ(f.BookmarkButton->Canvas().Pixel(12, 12), kButtonNormal);
    f.Favorites.BookmarkButtonMouseDown(f.BookmarkButton, TMouseButton::mbRight, ssRight, 5, 5);
    EXPECT_EQ(f.BookmarkButton->Canvas().Pixel(12, 12), kButtonHighlight);
    f.Favorites.BookmarkButtonMouseUp(f.BookmarkButton, TMouseButton::mbRight, 0, 5, 5);
    EXPECT_EQ(f.BookmarkButton->Canvas().Pixel(12, 12), kButtonNormal);
    f.Favorites.BookmarkButtonMouseDown(f.BookmarkButton, TMouseButton::mbMiddle, ssMiddle, 5, 5);

    EXPECT_TRUE(dialogs.empty());
    EXPECT_FALSE(f.Favorites.FavoritesChanged);
    EXPECT_EQ(Tree(), before);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(FavoritesCommands, AFailedAddLeavesTreeAndFlagAlone)
{
    TMainForm& f = OpenForm();
    PageTab();
    Node("Links")->Expand();
    f.TreeView1->SetSelected(Node("inner"));
    const std::string before = Tree();
    // The helper cannot find the folder any more: it reports an error.
    const std::string gone = (dir.Path() / "gone").string();
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(kShellFoldersKey, false));
    registry.WriteString("Favorites", gone);

    f.N26->Widget().activate();

    EXPECT_EQ(messages, std::vector<std::string>{PlatformMessages::FavoritesNotFound(gone)});
    EXPECT_TRUE(dialogs.empty());
    EXPECT_FALSE(f.Favorites.FavoritesChanged);
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(f.TreeView1->Selected(), Node("inner"));
}

TEST_F(FavoritesCommands, CancellingTheDialogChangesNoTree)
{
    TMainForm& f = OpenForm();
    PageTab();
    Node("Links")->Expand();
    const std::string before = Tree();
    script["お気に入りの追加"].push_back([](Gtk::Dialog& dialog) { dialog.response(Gtk::RESPONSE_CANCEL); });
    f.Favorites.N26Click(f.N26);
    EXPECT_TRUE(f.Favorites.FavoritesChanged);
    EXPECT_EQ(Tree(), before);
}

// ---------------------------------------------------------------------------
// Organising.

TEST_F(FavoritesCommands, WhatTheOrganiseDialogChangedShowsAsItCloses)
{
    TMainForm& f = OpenForm();
    Node("Links")->Expand();
    f.TreeView1->SetSelected(Node("inner"));
    script["お気に入りの整理"].push_back([](Gtk::Dialog& dialog) {
        // The user deletes a page in the dialog, then closes it at once.
        fs::remove(Fav() / "a.url");
        dialog.response(Gtk::RESPONSE_CLOSE);
    });

    f.N27->Widget().activate();

    EXPECT_EQ(dialogs, std::vector<std::string>{"お気に入りの整理"});
    EXPECT_EQ(Tree(), "お気に入り\n"
                      "  blank about:blank\n"
                      "  empty \n"
                      "  Links (expanded)\n"
                      "    inner " + server.Url("/inner") + "\n");
    EXPECT_EQ(f.TreeView1->Selected(), Node("inner"));
    EXPECT_FALSE(f.Favorites.FavoritesChanged);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// The organise dialog lists exactly the entries the tree shows, with the
// same texts.
TEST_F(FavoritesCommands, TheOrganiseDialogListsWhatTheTreeShows)
{
    const fs::path favorites = DefaultFavoritesDir();
    // Names that test how the ending is dropped. ".url" goes wherever it stands, so "news.url.txt"
    // shows as "news.txt" and the folder "x.url.d" as "x.d"; "Site.URL" shows that case does not
    // matter, and desktop.ini must not be listed at all.
    WriteFile(favorites / "news.url.txt", Shortcut("http://news/"));
    WriteFile(favorites / "Site.URL", Shortcut("http://site/"));
    WriteFile(favorites / "desktop.ini", "[.ShellClassInfo]\r\n");
    WriteFile(favorites / "x.url.d" / "y.url", Shortcut("http://y/"));
    TMainForm& f = OpenForm();
    (void)f;

    std::function<void(const TFavoritesFolder::Entry&, int, std::string&)> dump =
        [&](const TFavoritesFolder::Entry& e, int depth, std::string& out) {
            for (const auto& child : e.Children) {
                out += std::string(2 * depth, ' ') + TFavoritesFolder::DisplayName(child) + "\n";
                dump(child, depth + 1, out);
            }
        };
    // Written by hand, because dump lists only the children of an entry and never the entry it
    // starts from.
    std::string listed = "お気に入り\n";
    dump(TFavoritesFolder::FromRegistry().Tree(true), 1, listed);

    std::string shown;
    std::function<void(const TTreeNode&, int)> texts = [&](const TTreeNode& n, int depth) {
        shown += std::string(2 * depth, ' ') + n.Text() + "\n";
        for (const auto& child : n.Children()) texts(*child, depth + 1);
    };
    texts(*form->TreeView1->Items().Top(0), 0);
    EXPECT_EQ(listed, shown);
    // The comparison above would hold if both lists were wrong in the same way; the fixed text
    // rules that out.
    EXPECT_EQ(shown, "お気に入り\n  a\n  blank\n  empty\n  Links\n    inner\n  news.txt\n  Site\n  x.d\n    y\n");

    // Renaming keeps an entry in the tree: a shortcut stays one.
    const TFavoritesFolder folder = TFavoritesFolder::FromRegistry();
    // Rename returns the name the entry ends up with. "news.txt" is only what the dialog shows for
    // this file, so entering it again keeps "news.url.txt". The next line relies on that: it
    // renames the same file, and "News" without an ending becomes "News.url".
    EXPECT_EQ(folder.Rename("news.url.txt", "news.txt"), "news.url.txt");
    EXPECT_EQ(folder.Rename("news.url.txt", "News"), "News.url");
    // A folder follows the same rule: its shown name, entered unchanged, leaves the real name as
    // it was.
    EXPECT_EQ(folder.Rename("x.url.d", "x.d"), "x.url.d");
}

// ---------------------------------------------------------------------------
// The panel, its close button and the menu's check boxes.

TEST_F(FavoritesCommands, N29HidesAndShowsThePanelWithItsSplitter)
{
    TMainForm& f = OpenForm();
    ASSERT_TRUE(f.Panel2->Visible());
    ASSERT_TRUE(f.N29->Checked());
    // Starts from a visible panel and switches it off and on twice. The item's Checked and the GTK
    // widget's own mark are compared separately, since activating the widget changes the latter by
    // itself and the two could drift apart.
    for (bool shown : {false, true, false, true}) {
        f.N29->Widget().activate();
        EXPECT_EQ(f.Panel2->Visible(), shown);
        EXPECT_EQ(f.Splitter1->Visible(), shown);
        EXPECT_EQ(f.N29->Checked(), shown);
        EXPECT_EQ(dynamic_cast<Gtk::CheckMenuItem&>(f.N29->Widget()).get_active(), shown);
    }
}

TEST_F(FavoritesCommands, CloseButtonHidesThePanelOnTheReleaseAndN29BringsItBack)
{
    TMainForm& f = OpenForm(true);
    EXPECT_EQ(f.Image1->Picture().Pixel(8, 8), kClose1);

    // Press and release are sent apart to see the state between them. The exact point hardly
    // matters, as the images are of one colour.
    MovePointer(*f.Image1, 8, 9);
    PressButton(1);
    SettleInput();
    EXPECT_TRUE(WaitUntil([&] { return f.Image1->Picture().Pixel(8, 8) == kClose2; }, 2000));
    // The press alone changes only the image; the panel must wait for the release.
    EXPECT_TRUE(f.Panel2->Visible());
    ReleaseButton(1);
    SettleInput();
    EXPECT_TRUE(WaitUntil([&] { return !f.Panel2->Visible(); }, 2000));
    EXPECT_FALSE(f.Splitter1->Visible());
    EXPECT_FALSE(f.N29->Checked());
    // The image is back to normal while the panel is hidden, so the button does not look pressed
    // when N29 shows the panel again.
    EXPECT_EQ(f.Image1->Picture().Pixel(8, 8), kClose1);

    f.N29->Widget().activate();
    EXPECT_TRUE(f.Panel2->Visible());
    EXPECT_TRUE(f.Splitter1->Visible());
    EXPECT_TRUE(f.N29->Checked());
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(FavoritesCommands, OnlyItemsThatCanBeCheckedShowACheckBox)
{
    TMainForm& f = OpenForm();
    std::function<void(const std::vector<TMenuItem*>&)> visit = [&](const std::vector<TMenuItem*>& items) {
        for (TMenuItem* item : items) {
            // The encoding submenu's items, its line aside, and the two
            // switches of content blocking.
            const bool encoding =
                !item->IsSeparator() && std::count(f.E1->Items().begin(), f.E1->Items().end(), item) > 0;
            const bool checkable = item == f.N29 || item == f.D1 || item == f.A1 || item == f.N30 || encoding;
            EXPECT_EQ(dynamic_cast<Gtk::CheckMenuItem*>(&item->Widget()) != nullptr, checkable) << item->Name();
            visit(item->Items());
        }
    };
    visit(f.PopupMenu2->Items());

    // A main window without the favorites window: D1 only changes its mark.
    EXPECT_FALSE(f.D1->Checked());
    f.D1->Widget().activate();
    EXPECT_TRUE(f.D1->Checked());
    EXPECT_TRUE(dynamic_cast<Gtk::CheckMenuItem&>(f.D1->Widget()).get_active());
    f.D1->Widget().activate();
    EXPECT_FALSE(f.D1->Checked());
    // Still where they were in the menu.
    const auto& favoritesMenu = f.N25->Items();
    ASSERT_EQ(favoritesMenu.size(), 7u);
    EXPECT_EQ(f.N25->Submenu()->get_children().at(5), &f.N29->Widget());
    EXPECT_EQ(f.N25->Submenu()->get_children().at(6), &f.D1->Widget());
}

// ---------------------------------------------------------------------------
// Adding: long titles, and pages without an address.

TEST_F(FavoritesCommands, AHundredCharacterJapaneseTitleIsAddedUnderTheSuggestedName)
{
    // A hundred characters of three UTF-8 bytes each, 300 bytes in all, which is more than a name
    // may hold.
    std::string title;
    for (int i = 0; i < 100; ++i) title += "長";
    HttpServer titled({{"/long", HttpResponse::Html("<title>" + title + "</title>")}});
    TMainForm& f = OpenForm(true);
    TIEWindow* view = NewTab(titled.Url("/long"));
    ASSERT_TRUE(WaitPage(view, titled.Url("/long"), title));
    std::string suggested;
    script["お気に入りの追加"].push_back([&](Gtk::Dialog& dialog) {
        suggested = Named<Gtk::Entry>(dialog, "name")->get_text();
        dialog.response(Gtk::RESPONSE_OK);
    });

    ClickAt(*f.BookmarkButton, 12, 12);

    ASSERT_TRUE(WaitUntil([&] { return !dialogs.empty(); }, kPageTimeout));
    // As many whole characters as a name may hold.
    EXPECT_EQ(suggested, title.substr(0, TFavoritesFolder::kMaxNameBytes / 3 * 3));
    // The file is looked for under the suggested name, which shows that it was not shortened again
    // on saving.
    EXPECT_EQ(ReadFile(Fav() / (suggested + ".url")), Shortcut(titled.Url("/long")));
    EXPECT_NE(Node(suggested), nullptr);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(FavoritesCommands, TheStarOnATabWithoutAnAddressRefusesWithAMessage)
{
    TMainForm& f = OpenForm(true);
    // A window a page opened, with nothing loaded in it yet.
    TIEWindow* blank = NewWindowTab(PageTab());
    ASSERT_EQ(f.ActiveView(), blank);
    ASSERT_EQ(blank->WebBrowser1.LocationURL(), "");
    const std::string before = Tree();

    ClickAt(*f.BookmarkButton, 12, 12);

    ASSERT_TRUE(WaitUntil([&] { return !messages.empty(); }, kPageTimeout));
    EXPECT_EQ(messages, std::vector<std::string>{PlatformMessages::NoAddress});
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(Tree(), before);
    EXPECT_FALSE(f.Favorites.FavoritesChanged);
    // The tab's own command is not offered there.
    TTab* tab = TabOf(blank);
    tab->TabMenuPopup(tab->TabMenu);
    EXPECT_FALSE(tab->TabMenu->Items()[3]->Enabled());
}

// ---------------------------------------------------------------------------
// Bookmarklets.

TEST_F(FavoritesCommands, ABookmarkletRunsInTheActivePageAndNeverInOneOfOurs)
{
    // Once decoded, the shortcut sets document.title to "実行:" followed by marker, so the title
    // becomes "実行:page" only if the script runs among the page's own variables. Its void(0) at the
    // end yields no value that could replace the page.
    HttpServer pages({{"/marked", HttpResponse::Html("<title>Marked</title><script>var marker = 'page';</script>")}});
    // Saved by Japanese Windows: percent-encoded, with text in CP932.
    WriteFile(Fav() / "mark.url",
              Shortcut("javascript:document.title%3D%22" + ToAnsi("実行") + ":%22+marker;void(0)"));
    TMainForm& f = OpenForm(true);
    TIEWindow* view = NewTab(pages.Url("/marked"));
    ASSERT_TRUE(WaitPage(view, pages.Url("/marked"), "Marked"));
    // A text no page would put there, to show that running a bookmarklet leaves the address bar
    // alone.
    f.Addressbar->SetText("typed");
    // The row of "mark" can be clicked only while the root is open.
    Node("お気に入り")->Expand();
    Pump(100);

    const TPoint mark = RowPoint(Node("mark"));
    DoubleClickAt(*f.TreeView1, mark.X, mark.Y);
    // It sees the page's own variables.
    EXPECT_TRUE(WaitUntil([&] { return view->WebBrowser1.LocationName() == "実行:page"; }, kPageTimeout))
        << view->WebBrowser1.LocationName();
    EXPECT_EQ(f.TabCount, 1);
    EXPECT_EQ(f.Addressbar->Text(), "typed");
    EXPECT_TRUE(messages.empty()) << messages.front();

    // The page we show where a server cannot be reached is ours.
    const std::string gone = [] {
        // The server lives only inside this lambda, so the address it returns has the right form
        // but leads to nothing.
        HttpServer closed({});
        return closed.Url("/gone");
    }();
    TIEWindow* failed = NewTab(gone);
    // Waits until the page has also finished loading, so that the title read next is its final one
    // and can be compared after the double-click.
    ASSERT_TRUE(WaitUntil([&] { return failed->WebBrowser1.ShowsOwnPage() && !failed->WebBrowser1.Busy(); },
                          kPageTimeout));
    const std::string title = RunScript(failed->WebBrowser1.Application(), "document.title");
    WaitOutDoubleClick();
    DoubleClickAt(*f.TreeView1, mark.X, mark.Y);
    ASSERT_TRUE(WaitUntil([&] { return !messages.empty(); }, kPageTimeout));
    // Refused with a single message, with the title unchanged and no further tab: the two counted
    // below are the marked page and the failed one.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(RunScript(failed->WebBrowser1.Application(), "document.title"), title);
    EXPECT_EQ(f.TabCount, 2);
}

// ---------------------------------------------------------------------------
// The side panel follows the folder.

// The node at the top of a tree's visible area, and how many of its pixels
// are scrolled out of view.
std::pair<const TTreeNode*, int> ScrollPlace(TTreeView& tree)
{
    Gtk::TreeView& view = tree.View();
    Gtk::TreeModel::Path path;
    Gtk::TreeViewColumn* column = nullptr;
    int cellX = 0, cellY = 0;
    TTreeNode* top = nullptr;
    // Nothing lies at the top left corner when the tree shows no rows; the result is then a null
    // node.
    if (!view.get_path_at_pos(0, 0, path, column, cellX, cellY)) return {nullptr, 0};
    // Column 1 of the model holds the pointer to the node, so the type of top has to match that
    // column.
    view.get_model()->get_iter(path)->get_value(1, top);
    return {top, cellY};
}

TEST_F(FavoritesCommands, ThePanelFollowsTheFolderKeepingOpenFoldersSelectionAndScrollPlace)
{
    // Sixty pages, p100 to p159, give the panel enough rows to scroll. Three digits throughout
    // keep them in numerical order when sorted as text.
    for (int i = 0; i < 60; ++i) WriteFile(Fav() / "Links" / ("p" + std::to_string(100 + i) + ".url"), Shortcut("http://p/"));
    TMainForm& f = OpenForm(true);
    Node("お気に入り")->Expand();
    Node("Links")->Expand();
    Pump(100);
    const TPoint row = RowPoint(Node("p110"));
    ClickAt(*f.TreeView1, row.X, row.Y);
    ASSERT_TRUE(WaitUntil([&] { return f.TreeView1->Selected() == Node("p110"); }, 2000));
    WheelAt(*f.TreeView1, row.X, row.Y, 3);
    // Makes sure the wheel really moved the view; at the very top a kept scroll place would prove
    // little.
    ASSERT_TRUE(WaitUntil([&] { return f.TreeView1->View().get_vadjustment()->get_value() > 0; }, 2000));
    Pump(100);
    const auto place = ScrollPlace(*f.TreeView1);

    // Another program adds a page, renames one and removes another.
    WriteFile(Fav() / "new.url", Shortcut("http://new/"));
    fs::rename(Fav() / "Links" / "p159.url", Fav() / "Links" / "renamed.url");
    fs::remove(Fav() / "blank.url");
    // Nothing is called on the form here: the panel has to notice the change by itself, within a
    // second. The two leading spaces and the line end pin the new page to the level below the
    // root.
    EXPECT_TRUE(WaitUntil([&] { return Tree().find("  new http://new/\n") != std::string::npos; }, 1000));
    Pump(100);
    const std::string tree = Tree();
    EXPECT_NE(tree.find("    renamed http://p/\n"), std::string::npos);
    EXPECT_EQ(tree.find("p159"), std::string::npos);
    EXPECT_EQ(tree.find("blank"), std::string::npos);
    EXPECT_TRUE(Node("Links")->Expanded());
    EXPECT_EQ(f.TreeView1->Selected(), Node("p110"));
    // Compares the node's address as well as the pixel offset, so the node at the top must be the
    // same object as before the update, not a new one with the same text.
    EXPECT_EQ(ScrollPlace(*f.TreeView1), place);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(FavoritesCommands, AMissingOptionsProgramIsReported)
{
    TMainForm& f = OpenForm();
    // The tests run from a folder without the settings program.
    ASSERT_FALSE(fs::exists(InternetOptionsPath(kOptionsProgram)));
    f.N3->Widget().activate();
    EXPECT_EQ(messages, std::vector<std::string>{PlatformMessages::FileOpen(
                            InternetOptionsPath(kOptionsProgram), PlatformMessages::SystemReason(ENOENT))});
}

}  // namespace
