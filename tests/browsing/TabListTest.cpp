// The list of open tabs and views: its invariants through opening and
// closing in every way, on a fake host and in the main window, which view is
// active afterwards, opening that fails half-way, closing next to a tab that
// cannot be drawn, the capacity of 50 tabs, and the double click on the
// empty strip.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/store/SitePermissions.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ViewContainer.h"
#include "support/Bmp.h"
#include "support/BrowsingFixture.h"
#include "support/HttpServer.h"
#include "support/PageInputFixture.h"
#include "support/RealInput.h"
#include "support/WaitUntil.h"

using namespace test;

namespace {

class TabList : public BrowsingTest {};
// A suite in googletest takes one fixture class, so the test that needs PageInput has a suite name
// of its own beside TabList.
class TabListByKeys : public PageInput {};

// What a damaged tab bitmap does to whoever paints from it.
struct Damage {
    // One way to spoil a theme bitmap, together with the message that loading it must then give.
    // Paths are relative to the working directory, which has to hold the theme when Apply runs.
    const char* name;
    const char* file;
    bool missing;  // else not a bitmap
    // Builds the expected text from the program's own message functions, so a test compares whole
    // messages. A removed file gives the open error with the system's reason for ENOENT; a file
    // with the wrong content gives the invalid bitmap error.
    std::string Message() const
    {
        const std::string path = std::string("resources/default/") + file;
        return missing ? PlatformMessages::FileOpen(path, PlatformMessages::SystemReason(ENOENT))
                       : PlatformMessages::InvalidBitmapIn(path);
    }
    // Changes the theme on disk and does not undo it: a caller that needs the tabs drawn again
    // calls WriteTabBitmaps afterwards.
    void Apply() const
    {
        const fs::path path = fs::path("resources/default") / file;
        if (missing)
            fs::remove(path);
        else
            WriteFile(path, "\x89PNG\r\n\x1a\n not a bitmap");
    }
};
const Damage kMissingTab{"Tab.bmp missing", "Tab.bmp", true};
const Damage kBadTab{"Tab.bmp not a bitmap", "Tab.bmp", false};
const Damage kMissingTabBg{"Tab_bg.bmp missing", "Tab_bg.bmp", true};

TEST_F(TabListOnFakeHost, InvariantsHoldAfterEveryStepAndAFailedOpenChangesNothing)
{
    std::string failure;  // the error of the step, if it threw
    auto open = [&](int n) {
        for (int i = 0; i < n; ++i) opened.push_back(tabs->CreateMDIChild("about:blank"));
    };
    auto newWindow = [&](int requester) {
        WebKitWebView* ppDisp = nullptr;
        bool cancel = false;
        try {
            tabs->Views()[requester]->WebBrowser1NewWindow2(ppDisp, cancel);
        } catch (const Exception&) {
            EXPECT_EQ(ppDisp, nullptr) << "a failed open hands the page no view";
            throw;
        }
        opened.push_back(tabs->Views()[tabs->GetTabCount() - 1]);
        EXPECT_EQ(ppDisp, opened.back()->WebBrowser1.Application());
    };
    // The damage lasts for the step only.
    auto damaged = [this](const Damage& damage, std::function<void()> run) {
        return [this, damage, run] {
            damage.Apply();
            try {
                run();
            } catch (...) {
                WriteTabBitmaps();
                throw;
            }
            WriteTabBitmaps();
        };
    };
    // Each open and close tells the list's observer once, when the list is
    // whole again (an activation it runs tells nothing of its own); a
    // failed open tells nothing.
    int changes = 0;
    tabs->OnChange = [&] { ++changes; };
    const struct {
        const char* name;
        std::function<void()> run;
        const char* state;
        std::string error;
        int changes;
    } steps[] = {
        {"open three", [&] { open(3); }, "0 1 2as", "", 3},
        {"close the first", [&] { tabs->Tabs()[0]->CloseTab(); }, "1 2as", "", 1},
        {"a page asks for a new window", [&] { newWindow(0); }, "1 2 3as", "", 1},
        // The active view is active again; its tab could not be drawn
        // selected again.
        {"open with Tab.bmp missing", damaged(kMissingTab, [&] { open(1); }), "1 2 3a", kMissingTab.Message(), 0},
        {"a new window with Tab.bmp not a bitmap", damaged(kBadTab, [&] { newWindow(1); }), "1 2 3a",
         kBadTab.Message(), 0},
        {"open with Tab_bg.bmp missing", damaged(kMissingTabBg, [&] { open(1); }), "1 2 3a",
         kMissingTabBg.Message(), 0},
        {"open one", [&] { open(1); }, "1 2 3 4as", "", 1},
        {"close the active one", [&] { tabs->Tabs()[3]->CloseTab(); }, "1 2 3as", "", 1},
        {"close one in the middle", [&] { tabs->Tabs()[1]->CloseTab(); }, "1 3as", "", 1},
        {"close the others of the first", [&] { tabs->CloseOtherTabs(0); }, "1as", "", 1},
        {"close the only one", [&] { tabs->Tabs()[0]->CloseTab(); }, "", "", 1},
        {"open with Tab.bmp missing into an empty list", damaged(kMissingTab, [&] { open(1); }), "",
         kMissingTab.Message(), 0},
        {"open two", [&] { open(2); }, "5 6as", "", 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        failure.clear();
        changes = 0;
        try {
            step.run();
        } catch (const Exception& e) {
            failure = e.Message();
        }
        EXPECT_EQ(failure, step.error);
        EXPECT_EQ(changes, step.changes);
        // Activating the view that was active again may fail alike.
        for (const Box& box : boxes) EXPECT_EQ(box.text, step.error);
        boxes.clear();
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(State(), step.state);
        ExpectInvariants(*tabs, *strip, *area, Views());
    }
}

// The test keeps its own list of views, `model`, and makes the same change to it as the step makes
// to the window. ExpectInvariants then compares the two, order included.
TEST_F(TabList, InvariantsHoldAfterEveryStep)
{
    OpenForm();
    HttpServer server({{"/page", HttpResponse::Html("<title>page</title>")}});
    std::vector<TIEWindow*> model;
    auto open = [&](int n) {
        // Even turns load a page from the server and odd ones a blank page, so open(5) mixes three
        // served pages with two blank ones.
        for (int i = 0; i < n; ++i) model.push_back(NewTab(i % 2 ? "about:blank" : server.Url("/page")));
    };
    auto close = [&](int k) {
        form->TabList[k]->CloseTab();
        model.erase(model.begin() + k);
    };
    // The caption is checked before the item is clicked, because the item is found by its
    // position. A wrong caption leaves just this lambda: nothing is closed and `model` keeps the
    // view.
    auto closeFromMenu = [&](int k) {
        TTab* tab = form->TabList[k];
        ASSERT_EQ(tab->TabMenu->Items()[0]->Caption(), "このタブを閉じる(&C)");
        tab->TabMenu->Items()[0]->Click();
        model.erase(model.begin() + k);
    };
    auto closeOthersFromMenu = [&](int k) {
        TTab* tab = form->TabList[k];
        ASSERT_EQ(tab->TabMenu->Items()[1]->Caption(), "このタブ以外を閉じる(&N)");
        tab->TabMenu->Items()[1]->Click();
        // The kept pointer is copied into the initializer list before the vector's content is
        // replaced, so reading from `model` while assigning to it is sound.
        model = {model[k]};
    };
    // With no active view the expectation fails and index 0 is returned, which reports the failure
    // without following a null pointer.
    auto activeIndex = [&] {
        TIEWindow* active = form->ActiveView();
        EXPECT_NE(active, nullptr);
        return active ? active->TabIndex : 0;
    };
    // The steps depend on their order, as the indexes fit the number of tabs left by then. The
    // counts after them run 5, 4, 3, 2, 1, 2, 5, 1, 3, 1, 3, 1, 0, 1; closeOthersFromMenu(2), for
    // example, needs at least three tabs and finds five, then three.
    const struct {
        const char* name;
        std::function<void()> run;
    } steps[] = {
        {"open five", [&] { open(5); }},
        {"close the first, from its menu", [&] { closeFromMenu(0); }},
        {"close one in the middle", [&] { close(1); }},
        {"close the last", [&] { close(static_cast<int>(model.size()) - 1); }},
        {"close the active one", [&] { close(activeIndex()); }},
        {"a page asks for a new window", [&] { model.push_back(NewWindowTab(model[0])); }},
        {"open three", [&] { open(3); }},
        {"close the others of one in the middle, from its menu", [&] { closeOthersFromMenu(2); }},
        {"open two", [&] { open(2); }},
        {"close the others of the first", [&] {
             form->CloseOtherTabs(0);
             model = {model[0]};
         }},
        {"open two more", [&] { open(2); }},
        {"close the others of the last, from its menu", [&] { closeOthersFromMenu(2); }},
        {"close the only one", [&] { close(0); }},
        {"open one again", [&] { open(1); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        ASSERT_TRUE(WaitIdle());
        ExpectInvariants(*form, model);
    }
    // The boxes are not cleared between the steps, so this covers the whole run: no step may have
    // shown a message.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TabList, AFailedOpenLeavesNoTabWithoutAViewAndEveryTabStillAnswersThePointer)
{
    OpenForm(true);
    HttpServer server({
        {"/opener", HttpResponse::Html("<title>opener</title><body style='margin:0'>"
                                       "<button style='width:300px;height:100px' onclick=\"document.title ="
                                       " window.open('/popup') === null ? 'refused' : 'opened'\">open</button>")},
        {"/popup", HttpResponse::Html("<title>popup</title>")},
    });
    const struct {
        Damage damage;
        bool byPage;  // a page's window.open; else a double click on the empty strip
    } cases[] = {
        {kMissingTab, false},
        {kBadTab, true},
        {kMissingTabBg, false},
        {kMissingTabBg, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.damage.name) + (c.byPage ? ", a page's new window" : ", the strip"));
        NewBlankTab();
        TIEWindow* opener = NewTab(server.Url("/opener"));
        ASSERT_TRUE(WaitPage(opener, server.Url("/opener"), "opener"));
        const std::vector<TIEWindow*> v = Views();
        boxes.clear();

        c.damage.Apply();
        if (c.byPage) {
            ClickAt(*opener, 50, 50);
            EXPECT_TRUE(WaitUntil([&] { return opener->Caption() == "refused"; }, kPageTimeout));
        } else
            DoubleClickAt(*form->TabStrip, 800, 10);
        ASSERT_TRUE(WaitIdle());
        ASSERT_FALSE(boxes.empty());
        for (const Box& box : boxes) EXPECT_EQ(box.text, c.damage.Message());
        ExpectInvariants(*form, v);
        EXPECT_EQ(form->ActiveView(), opener);
        EXPECT_EQ(server.Hits("/popup"), 0);

        // The theme mended, every tab answers the pointer.
        WriteTabBitmaps();
        boxes.clear();
        ClickAt(*form->TabList[0], 20, 10);
        EXPECT_EQ(form->ActiveView(), v[0]);
        EXPECT_EQ(LookOf(*TabOf(v[0])), kSelectedLook);
        EXPECT_EQ(LookOf(*TabOf(v[1])), kUnselectedLook);
        TPopupMenu& menu = *form->TabList[1]->TabMenu;
        ClickAt(*form->TabList[1], 20, 10, 3);
        EXPECT_TRUE(WaitUntil([&] { return menu.Widget().get_visible(); }, 2000));
        menu.Widget().popdown();
        SettleInput();
        ClickAt(*form->TabList[1], 90, 10);
        ASSERT_TRUE(WaitIdle());
        ExpectInvariants(*form, {v[0]});
        ClickAt(*form->TabList[0], 90, 10);
        ASSERT_TRUE(WaitIdle());
        ExpectInvariants(*form, {});
        EXPECT_TRUE(boxes.empty());
    }
}

// The bitmap stays damaged to the end of the test, so both closes and the program's own end have
// to get through while tabs cannot be drawn.
TEST_F(TabList, ClosingNextToATabThatCannotBeDrawnCompletesAndTheSettingsAreStillWritten)
{
    OpenForm(true);
    for (int i = 0; i < 3; ++i) NewBlankTab();
    const std::vector<TIEWindow*> v = Views();
    kBadTab.Apply();

    // The active tab by its close mark: the view active before it cannot
    // draw its tab when it becomes active again.
    ClickAt(*form->TabList[2], 90, 10);
    ASSERT_TRUE(WaitIdle());
    ExpectInvariants(*form, {v[0], v[1]});
    EXPECT_EQ(form->ActiveView(), v[1]);
    ASSERT_FALSE(boxes.empty());
    for (const Box& box : boxes) EXPECT_EQ(box.text, kBadTab.Message());

    // Every other tab from the first one's menu, the active one among them.
    boxes.clear();
    // Item 1 closes the other tabs. The active v[1] is among them, so v[0] must become active, and
    // drawing it selected fails once more; this is why a box is expected again.
    form->TabList[0]->TabMenu->Items()[1]->Click();
    ASSERT_TRUE(WaitIdle());
    ExpectInvariants(*form, {v[0]});
    EXPECT_EQ(form->ActiveView(), v[0]);
    ASSERT_FALSE(boxes.empty());
    for (const Box& box : boxes) EXPECT_EQ(box.text, kBadTab.Message());

    ClickAt(*form->CloseButton, 9, 3);
    EXPECT_TRUE(Application().Terminated());
    // The section is compared whole, line ends included: the earlier drawing errors must not keep
    // the settings from being written on exit.
    EXPECT_EQ(IniSectionText(ReadFile("setting.ini"), "Theme"), "[Theme]\r\nDir=default\r\n");
}

TEST_F(TabList, ClosingTheActiveTabActivatesTheOneActiveBeforeItOnceIdle)
{
    OpenForm(true);
    for (int i = 0; i < 4; ++i) NewTab("about:blank");
    const std::vector<TIEWindow*> v = Views();
    // Activated in the order 0, 1, 2, 3 by creation, then 1, then 0.
    Click(*form->TabList[1], 20, 10);
    Click(*form->TabList[0], 20, 10);
    ASSERT_EQ(form->ActiveView(), v[0]);

    // Latest first, the order of activation is now 0, 1, 3, 2. With v[0] closed the next is v[1],
    // and not v[3], which was opened last.
    form->TabList[0]->CloseTab();
    // No tab looks selected until the closed view is gone.
    for (TIEWindow* view : {v[1], v[2], v[3]}) EXPECT_FALSE(TabOf(view)->Selected);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(form->ActiveView(), v[1]);
    // The flag in each view has to agree with what the form calls active; a flag left standing on
    // v[2] or v[3] would mean two active views.
    EXPECT_TRUE(v[1]->IsActiveView);
    EXPECT_FALSE(v[2]->IsActiveView || v[3]->IsActiveView);
    EXPECT_TRUE(TabOf(v[1])->Selected);
    EXPECT_EQ(LookOf(*TabOf(v[1])), kSelectedLook);
    for (TIEWindow* view : {v[2], v[3]}) {
        EXPECT_FALSE(TabOf(view)->Selected);
        EXPECT_EQ(LookOf(*TabOf(view)), kUnselectedLook);
    }
    ExpectInvariants(*form, {v[1], v[2], v[3]});
}

// Two Ctrl+W that arrive together (a key macro, a remote desktop, a busy
// loop) are handled in one turn of the loop, before the first closed view
// is gone: the second closes the tab that became active after the first,
// the list holds, and the next tab opens at its right place.
TEST_F(TabListByKeys, TwoCtrlWHandledInOneTurnCloseTwoTabs)
{
    REQUIRE_WINDOW_MANAGER(wm);
    for (const int n : {2, 3}) {
        SCOPED_TRACE(std::to_string(n) + " tabs");
        // Starts each round with a new window, so that tabs and activation order of the round
        // before do not count.
        Close();
        OpenForm(true);
        for (int i = 0; i < n; ++i) NewBlankTab();
        const std::vector<TIEWindow*> v = Views();
        // Activated in the order 0, 1, 2 by creation, then 0, then the last:
        // the tab active before the last is the first, not its neighbour.
        Click(*TabOf(v[0]), 20, 10);
        Click(*TabOf(v[n - 1]), 20, 10);
        ASSERT_EQ(form->ActiveView(), v[n - 1]);
        // The keys are pressed with the caret in the address box, so the shortcut has to work
        // while a text field has the focus.
        FocusBox(*form->Addressbar);

        PressKeys("ctrl+w ctrl+w");
        ASSERT_TRUE(WaitIdle());
        // With three tabs the order of activation ends in 0, 2: the first Ctrl+W closes v[2] and
        // makes v[0] active, the second closes v[0], and v[1] is left. With two tabs both are
        // closed.
        const std::vector<TIEWindow*> left = n == 3 ? std::vector<TIEWindow*>{v[1]} : std::vector<TIEWindow*>{};
        ExpectInvariants(*form, left);
        EXPECT_EQ(form->ActiveView(), n == 3 ? v[1] : nullptr);

        PressKeys("ctrl+t");
        ASSERT_TRUE(WaitIdle());
        // Two tabs were closed and one opened, which makes n - 1, with the new one last at index n
        // - 2. For n = 3 that is two tabs and index 1; for n = 2 it is one tab and index 0.
        ASSERT_EQ(form->TabCount, n - 1);
        std::vector<TIEWindow*> now = left;
        now.push_back(form->ViewList[n - 2]);
        ExpectInvariants(*form, now);
        EXPECT_EQ(form->ActiveView(), now.back());
        // googletest evaluates the streamed text when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    }
}

// A close of a tab that is closing already, or no longer listed, changes
// nothing: not the count, not the other tabs.
TEST_F(TabList, ClosingATabTwiceClosesItOnce)
{
    OpenForm(true);
    for (int i = 0; i < 3; ++i) NewBlankTab();
    const std::vector<TIEWindow*> v = Views();
    TTab* middle = TabOf(v[1]);
    middle->CloseTab();
    middle->CloseTab();
    // Checked before the loop runs: the list shrinks within CloseTab itself, and v[2] moves from
    // index 2 to 1 at once. A second removal would leave a count of 1.
    EXPECT_EQ(form->TabCount, 2);
    EXPECT_EQ(v[2]->TabIndex, 1);
    ASSERT_TRUE(WaitIdle());
    ExpectInvariants(*form, {v[0], v[2]});
    EXPECT_EQ(form->ActiveView(), v[2]);
}

TEST_F(TabList, ClosingAnotherTabLeavesTheActiveOneAsItWas)
{
    OpenForm(true);
    HttpServer server({{"/page", HttpResponse::Html("<title>the active page</title>")}});
    // Pages in the background overwrite the address and title: let them
    // finish first.
    NewBlankTab();
    NewBlankTab();
    TIEWindow* active = NewTab(server.Url("/page"));
    ASSERT_TRUE(WaitPage(active, server.Url("/page"), "the active page"));
    Pump();
    TTab* tab = TabOf(active);
    // Reads the tab's canvas pixel by pixel, row by row, so two results are equal when nothing in
    // the tab's picture has changed.
    auto pixels = [&] {
        std::vector<TColor> all;
        for (int y = 0; y < tab->Height(); ++y)
            for (int x = 0; x < tab->Width(); ++x) all.push_back(tab->Canvas().Pixel(x, y));
        return all;
    };
    const std::vector<TColor> before = pixels();

    // The tab next to the active one goes first, then the one at the start. The active tab thus
    // moves from index 2 to 1 to 0, and both indexes are still valid when they are used.
    for (int k : {1, 0}) {
        SCOPED_TRACE(k);
        form->TabList[k]->CloseTab();
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(form->ActiveView(), active);
        EXPECT_TRUE(active->IsActiveView);
        EXPECT_TRUE(tab->Selected);
        EXPECT_EQ(pixels(), before);
        EXPECT_EQ(form->Label3->Caption(), "the active page");
        EXPECT_EQ(form->Addressbar->Text(), server.Url("/page"));
    }
    EXPECT_EQ(tab->Left(), 0);
}

TEST_F(TabList, ClosingTheOnlyTabEmptiesTheAddressTheTitleAndTheHistoryFlags)
{
    OpenForm(true);
    HttpServer server({
        {"/a", HttpResponse::Html("<title>a</title>")},
        {"/b", HttpResponse::Html("<title>b</title>")},
    });
    TIEWindow* view = NewTab(server.Url("/a"));
    ASSERT_TRUE(WaitPage(view, server.Url("/a"), "a"));
    view->WebBrowser1.Navigate(server.Url("/b"));
    ASSERT_TRUE(WaitPage(view, server.Url("/b"), "b"));
    ASSERT_TRUE(form->Navigation.CanGoBack);
    ASSERT_EQ(form->Label3->Caption(), "b");

    form->TabList[0]->CloseTab();
    EXPECT_EQ(form->TabCount, 0);
    EXPECT_EQ(form->Addressbar->Text(), "");
    EXPECT_EQ(form->Label3->Caption(), "");
    EXPECT_FALSE(form->Navigation.CanGoBack);
    EXPECT_FALSE(form->Navigation.CanGoForward);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(form->ActiveView(), nullptr);
    ExpectInvariants(*form, {});
    EXPECT_EQ(form->Addressbar->Text(), "");
}

TEST_F(TabList, TheFiftyFirstTabIsRefusedAndTheUserIsTold)
{
    OpenForm();
    HttpServer server({
        {"/opener", HttpResponse::Html("<title>opener</title>")},
        {"/popup", HttpResponse::Html("<title>popup</title>")},
        {"/typed", HttpResponse::Html("<title>typed</title>")},
    });
    TIEWindow* first = NewTab(server.Url("/opener"));
    ASSERT_TRUE(WaitPage(first, server.Url("/opener"), "opener"));
    // The other 49 tabs stay empty: they are heavy enough as they are.
    while (form->TabCount < 50) NewWindowTab(first);
    ASSERT_TRUE(WaitIdle());
    const std::vector<TTab*> tabs = form->TabList;
    const std::vector<TIEWindow*> views = form->ViewList;
    TIEWindow* active = form->ActiveView();
    const std::string address = form->Addressbar->Text();
    ASSERT_TRUE(boxes.empty());

    form->CreateMDIChild(server.Url("/typed"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Vornix");
    EXPECT_FALSE(boxes[0].text.empty());
    // A site allowed to open windows opens none more, and the user, told
    // already, is not told again for each.
    SitePermissions().Set(TWebBrowser::OriginOf(server.Url("/")), kPopups, true);
    EXPECT_EQ(RunScript(first->WebBrowser1.Application(),
                        "let opened = 0; for (let i = 0; i < 5; ++i) opened += !!window.open('/popup'); String(opened)"),
              "0");
    form->CreateMDIChild(server.Url("/typed"));
    EXPECT_EQ(boxes.size(), 1u);

    Pump(200);
    EXPECT_EQ(form->TabCount, 50);
    EXPECT_EQ(form->TabList, tabs);
    EXPECT_EQ(form->ViewList, views);
    EXPECT_EQ(form->ActiveView(), active);
    EXPECT_EQ(form->Addressbar->Text(), address);
    EXPECT_EQ(server.Hits("/typed"), 0);
    EXPECT_EQ(server.Hits("/popup"), 0);
    ExpectInvariants(*form, views);
}

TEST_F(TabList, AClosedViewThatStillHearsFromItsPageChangesNothing)
{
    OpenForm();
    HttpServer server({
        {"/closed", HttpResponse::Html("<title>closed</title>")},
        {"/kept", HttpResponse::Html("<title>kept</title>")},
    });
    TIEWindow* closed = NewTab(server.Url("/closed"));
    ASSERT_TRUE(WaitPage(closed, server.Url("/closed"), "closed"));
    TIEWindow* kept = NewTab(server.Url("/kept"));
    ASSERT_TRUE(WaitPage(kept, server.Url("/kept"), "kept"));
    form->Label2->SetCaption("");
    form->TabList[0]->CloseTab();
    ASSERT_EQ(closed->TabIndex, 0);  // now the kept view's index

    // The page of the closed view reports on until the view is destroyed.
    TWebBrowser& b = closed->WebBrowser1;
    if (b.OnTitleChange) b.OnTitleChange("late title");
    if (b.OnUntitledDocument) b.OnUntitledDocument("http://late.example/");
    if (b.OnStatusTextChange) b.OnStatusTextChange("http://late.example/");
    if (b.OnNavigateComplete2) b.OnNavigateComplete2("http://late.example/");
    if (b.OnCommandStateChange) b.OnCommandStateChange(TWebBrowser::CSC_NAVIGATEBACK, true);
    WebKitWebView* ppDisp = nullptr;
    bool cancel = false;
    if (b.OnNewWindow2) b.OnNewWindow2(ppDisp, cancel);

    EXPECT_EQ(ppDisp, nullptr);
    EXPECT_EQ(form->TabCount, 1);
    EXPECT_EQ(TabOf(kept)->TabTitle, "kept");
    EXPECT_EQ(form->Label3->Caption(), "kept");
    EXPECT_EQ(form->Label2->Caption(), "");
    EXPECT_EQ(form->Addressbar->Text(), server.Url("/kept"));
    EXPECT_FALSE(form->Navigation.CanGoBack);
    ASSERT_TRUE(WaitIdle());
    ExpectInvariants(*form, {kept});
}

// A press as the window system reports it on the tab strip, at `time`.
void PutPress(TMainForm& form, GdkEventType type, guint button, guint32 time)
{
    // The strip has to be realized, as it has no window to send the event to before that.
    GdkWindow* window = form.TabStrip->Widget().get_window()->gobj();
    GdkEvent* event = gdk_event_new(type);
    // The event owns a reference to its window, and gdk_event_free gives it back; without
    // g_object_ref the strip's own reference would be lost.
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.time = time;
    event->button.x = 800;
    event->button.y = 10;
    event->button.button = button;
    // On a release the state still names the button that was held: button 3 shifts the mask by
    // two, which gives GDK_BUTTON3_MASK.
    if (type == GDK_BUTTON_RELEASE) event->button.state = GDK_BUTTON1_MASK << (button - 1);
    gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window))));
    // gdk_event_put queues a copy, so the event made here is freed right after.
    gdk_event_put(event);
    gdk_event_free(event);
}

TEST_F(TabList, ADoubleClickOnTheEmptyStripOpensOneBlankTab)
{
    OpenForm(true);
    const struct {
        const char* name;
        guint button;
        bool twice;
        int opened;
    } cases[] = {
        {"double left", 1, true, 1},   {"double middle", 2, true, 1}, {"double right", 3, true, 1},
        {"single left", 1, false, 0},  {"single middle", 2, false, 0}, {"single right", 3, false, 0},
    };
    // The time moves on by a second for each case, which keeps its presses apart from those of the
    // case before. The first case presses at 2000 and again at 2100, the next one starts at 3000.
    guint32 time = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = form->TabCount;
        time += 1000;
        PutPress(*form, GDK_BUTTON_PRESS, c.button, time);
        PutPress(*form, GDK_BUTTON_RELEASE, c.button, time + 50);
        if (c.twice) {
            // The second press comes twice: plain, then as the double press.
            PutPress(*form, GDK_BUTTON_PRESS, c.button, time + 100);
            PutPress(*form, GDK_2BUTTON_PRESS, c.button, time + 100);
            PutPress(*form, GDK_BUTTON_RELEASE, c.button, time + 150);
        }
        ASSERT_TRUE(WaitUntil([] { return !gdk_events_pending(); }, 2000));
        Pump();
        // A double click brings two plain presses and one double press, and must still open one
        // tab, not two or three. A single click opens none.
        ASSERT_EQ(form->TabCount, before + c.opened);
        if (c.opened) {
            TIEWindow* view = form->ViewList[before];
            EXPECT_EQ(form->ActiveView(), view);
            EXPECT_TRUE(WaitUntil([&] { return view->CurrentURL == "about:blank"; }, kPageTimeout));
            EXPECT_EQ(form->Addressbar->Text(), "about:blank");
        }
    }
    ExpectInvariants(*form, Views());
}

}  // namespace
