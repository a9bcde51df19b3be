// Tabs that survive: a session's tabs come back in their order and load
// when first chosen, closed tabs come back at their places with their
// history, and the open tabs are written a second after they change.
#include <gtest/gtest.h>

#include <chrono>

#include "browsing/TabSession.h"
#include "support/HttpServer.h"
#include "support/PageInputFixture.h"
#include "support/RealInput.h"

using namespace test;

namespace {

// The tests save with form->Tabs.Session(), close the form, open a new one and hand the saved tabs
// to Restore(). Page titles match their paths, so Titles() shows at once which pages stand where.
// Only the test of the written file uses `session`.
class TabSession : public PageInput {
protected:
    void TearDown() override
    {
        // The writer was built on form->Tabs, so it is destroyed before the base class starts its
        // own teardown.
        session.reset();
        PageInput::TearDown();
    }

    // The titles of the tabs in strip order.
    std::vector<std::string> Titles() const
    {
        std::vector<std::string> titles;
        for (int i = 0; i < form->TabCount; ++i) titles.push_back(form->TabList[i]->TabTitle);
        return titles;
    }
    // A tab on a_i that then went on to b_i through the page's link.
    TIEWindow* TabWithHistory(HttpServer& server, int i)
    {
        // For i = 2 the tab opens /a2 and follows the link to /b2, which leaves one step back in
        // its history and one hit on each page.
        const std::string n = std::to_string(i);
        TIEWindow* view = NewTab(server.Url("/a" + n));
        // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void.
        EXPECT_TRUE(WaitPage(view, server.Url("/a" + n), "a" + n));
        // The trailing 0 gives the script a plain number as its result.
        Script(view, "document.getElementById('next').click(); 0");
        EXPECT_TRUE(WaitPage(view, server.Url("/b" + n), "b" + n));
        return view;
    }
    // Pages a1 to a4, each with a link to its b page.
    static std::map<std::string, HttpResponse> Pages()
    {
        std::map<std::string, HttpResponse> pages;
        for (int i = 1; i <= 4; ++i) {
            const std::string n = std::to_string(i);
            pages["/a" + n] = HttpResponse::Html("<title>a" + n + "</title><a id=next href='/b" + n + "'>next</a>");
            pages["/b" + n] = HttpResponse::Html("<title>b" + n + "</title>");
        }
        return pages;
    }
    // Clicks the tab at `index` as a user does.
    void ChooseTab(int index)
    {
        ClickAt(*form->TabList[index], 40, 10);
        // A failed ASSERT ends only this helper. The test that called it goes on.
        ASSERT_TRUE(WaitUntil([&] { return form->ActiveView() == form->ViewList[index]; }, kPageTimeout));
    }
    bool Selected(int index) const { return form->TabList[index]->Selected; }

    std::unique_ptr<TTabSession> session;
};

TEST_F(TabSession, RestoredTabsComeInOrderAndEachLoadsWithItsHistoryWhenFirstChosen)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server(Pages());
    OpenForm(true);
    for (int i = 1; i <= 3; ++i) TabWithHistory(server, i);
    // The middle tab is made active, so a restore that simply picked the first or the last tab
    // would be noticed.
    ChooseTab(1);
    const TSession saved = form->Tabs.Session();
    ASSERT_EQ(saved.active, 1);

    Close();
    OpenForm(true);
    ASSERT_EQ(form->Tabs.Restore(saved.tabs, saved.active), 3);
    // Titles come from the saved session: b1 and b3 are shown although those pages have not been
    // loaded again.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"b1", "b2", "b3"}));
    const std::vector<TIEWindow*> views = Views();
    EXPECT_EQ(form->ActiveView(), views[1]);
    EXPECT_EQ((std::vector<bool>{Selected(0), Selected(1), Selected(2)}), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(WaitPage(views[1], server.Url("/b2"), "b2"));
    // One hit came from the link in the first form and one from this restore. /b1 stays at 1 until
    // its tab is chosen.
    EXPECT_EQ(server.Hits("/b2"), 2);
    // The others wait, with no engine view, for their first choice.
    for (int i : {0, 2}) EXPECT_TRUE(views[i]->WebBrowser1.SessionHeld()) << i;
    EXPECT_EQ(server.Hits("/b1"), 1);
    EXPECT_EQ(form->Addressbar->Text(), server.Url("/b2"));

    ChooseTab(0);
    EXPECT_TRUE(WaitPage(views[0], server.Url("/b1"), "b1"));
    EXPECT_EQ(server.Hits("/b1"), 2);
    // Choosing the first tab must not wake the third.
    EXPECT_TRUE(views[2]->WebBrowser1.SessionHeld());
    // Its history came along: Back goes to the page before.
    PressKeys("alt+Left");
    // /a1 was visited only in the form that was closed, so reaching it by Back shows that the
    // history was restored and not just the address.
    EXPECT_TRUE(WaitPage(views[0], server.Url("/a1"), "a1"));
    ExpectInvariants(*form, views);
}

// A tab whose first page had not come yet, or whose first load failed,
// comes back as the address it stood for, loaded again when chosen.
TEST_F(TabSession, ATabWhoseFirstPageNeverCameComesBackAsItsAddress)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({{"/slow", HttpResponse::Html("<title>slow</title>")},
                       {"/a1", HttpResponse::Html("<title>a1</title>")}});
    // The answer is held back, so the tab is still without its first page when the session is
    // taken.
    server.Hold("/slow");
    std::string refused;
    {
        // This server lives only inside the block. Afterwards nothing listens at its address, and
        // a load from there fails.
        HttpServer gone({});
        refused = gone.Url("/refused");
    }
    OpenForm(true);
    TIEWindow* first = NewTab(server.Url("/a1"));
    ASSERT_TRUE(WaitPage(first, server.Url("/a1"), "a1"));
    NewTab(server.Url("/slow"));
    // The request is awaited instead of the page, which cannot come while the server holds it.
    ASSERT_TRUE(WaitUntil([&] { return server.Hits("/slow") == 1; }, kPageTimeout));
    TIEWindow* failed = NewTab(refused);
    ASSERT_TRUE(WaitUntil([&] { return failed->WebBrowser1.ShowsOwnPage(); }, kPageTimeout));
    const TSession saved = form->Tabs.Session();
    ASSERT_EQ(saved.tabs.size(), 3u);
    EXPECT_EQ(saved.tabs[1].url, server.Url("/slow"));
    // The session names the address that was asked for, not the browser's own page shown in its
    // place.
    EXPECT_EQ(saved.tabs[2].url, refused);

    Close();
    // Released only after the close, so the first form cannot receive the page.
    server.Release("/slow");
    OpenForm(true);
    // Tab 0 is the active one, which leaves the other two waiting to be chosen.
    ASSERT_EQ(form->Tabs.Restore(saved.tabs, 0), 3);
    const std::vector<TIEWindow*> views = Views();
    ChooseTab(1);
    EXPECT_TRUE(WaitPage(views[1], server.Url("/slow"), "slow"));
    ChooseTab(2);
    // The address is tried again and fails again. The tab shows the browser's own page while its
    // location and the address bar keep the refused address.
    EXPECT_TRUE(WaitUntil([&] { return views[2]->WebBrowser1.ShowsOwnPage(); }, kPageTimeout));
    EXPECT_EQ(views[2]->WebBrowser1.LocationURL(), refused);
    EXPECT_EQ(form->Addressbar->Text(), refused);
}

// Restored tabs count as chosen one after another, in their order, and the
// active one last: closing it goes to the last of the others.
TEST_F(TabSession, ClosingTheActiveRestoredTabGoesToTheOneRestoredLast)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server(Pages());
    OpenForm(true);
    for (int i = 1; i <= 4; ++i) TabWithHistory(server, i);
    ChooseTab(1);
    const TSession saved = form->Tabs.Session();

    Close();
    OpenForm(true);
    ASSERT_EQ(form->Tabs.Restore(saved.tabs, saved.active), 4);
    const std::vector<TIEWindow*> views = Views();
    ASSERT_TRUE(WaitPage(views[1], server.Url("/b2"), "b2"));
    PressKeys("ctrl+w");
    // With index 1 active, the order of choice is b1, b3, b4 and then b2. Closing b2 therefore
    // goes to b4 at views[3], not to its neighbour b3.
    EXPECT_TRUE(WaitUntil([&] { return form->ActiveView() == views[3]; }, kPageTimeout));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"b1", "b3", "b4"}));
}

TEST_F(TabSession, CtrlShiftTReopensClosedTabsAtTheirPlacesWithTheirHistory)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server(Pages());
    OpenForm(true);
    for (int i = 1; i <= 4; ++i) TabWithHistory(server, i);
    // The third tab, then the first, closed as a user closes them.
    for (int index : {2, 0}) {
        // b3 goes first, from index 2. The first tab is still at index 0 after that, so b1 goes
        // next.
        ChooseTab(index);
        PressKeys("ctrl+w");
        // The close has to be finished before the next click, or the strip could still change
        // under it.
        ASSERT_TRUE(WaitIdle());
    }
    ASSERT_EQ(Titles(), (std::vector<std::string>{"b2", "b4"}));

    PressKeys("ctrl+shift+t");
    ASSERT_TRUE(WaitUntil([&] { return form->TabCount == 3; }, kPageTimeout));
    // The tab closed last comes back first, so b1 returns to index 0 before b3.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"b1", "b2", "b4"}));
    PressKeys("ctrl+shift+t");
    ASSERT_TRUE(WaitUntil([&] { return form->TabCount == 4; }, kPageTimeout));
    // Undoing the closes in reverse makes the remembered places fit again: b1 left index 0 of
    // three tabs, b3 index 2 of four.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"b1", "b2", "b3", "b4"}));
    TIEWindow* third = form->ViewList[2];
    EXPECT_EQ(form->ActiveView(), third);
    EXPECT_TRUE(WaitPage(third, server.Url("/b3"), "b3"));
    PressKeys("alt+Left");
    EXPECT_TRUE(WaitPage(third, server.Url("/a3"), "a3"));
    // Nothing is left to reopen: the key does nothing.
    PressKeys("ctrl+shift+t");
    // A key that does nothing gives no event to wait for, so a wrong reopen gets 200 ms to appear.
    Pump(200);
    EXPECT_EQ(form->TabCount, 4);
    ExpectInvariants(*form, Views());
}

// A tab whose page's web process ended is kept so in the session, until it
// goes to a page again.
TEST_F(TabSession, ATabWhosePageEndedIsKeptAsEndedUntilItLoadsAgain)
{
    HttpServer server(Pages());
    OpenForm();
    TIEWindow* view = TabWithHistory(server, 1);
    EXPECT_EQ(form->Tabs.Session().tabs.back().ended, false);
    view->WebBrowser1.EndWebProcess();
    // Both conditions are needed: the process is reported as ended and the view has settled, so
    // the session is not taken halfway.
    EXPECT_TRUE(WaitUntil([&] { return view->WebBrowser1.Ended() && !view->WebBrowser1.Busy(); }, kPageTimeout));
    const TSession ended = form->Tabs.Session();
    EXPECT_EQ(ended.tabs.back().ended, true);
    // The address outlives the process, which gives Refresh() something to load.
    EXPECT_EQ(ended.tabs.back().url, server.Url("/b1"));
    view->WebBrowser1.Refresh();
    EXPECT_TRUE(WaitPage(view, server.Url("/b1"), "b1"));
    EXPECT_EQ(form->Tabs.Session().tabs.back().ended, false);
}

TEST_F(TabSession, TheTabMenuReopensAClosedTabAndIsDisabledWhileThereIsNone)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server(Pages());
    OpenForm(true);
    for (int i = 1; i <= 2; ++i) TabWithHistory(server, i);
    // Right-clicks the tab, waits for its menu and returns the last item. The item belongs to that
    // tab's menu, so it is fetched again once the first tab has been closed.
    const auto reopenItem = [&](int tab) -> TMenuItem& {
        TTab& t = *form->TabList[tab];
        ClickAt(t, 40, 10, 3);
        EXPECT_TRUE(WaitUntil([&] { return t.TabMenu->Widget().get_visible(); }, kPageTimeout));
        TMenuItem& item = *t.TabMenu->Items().back();
        EXPECT_EQ(item.Caption(), "閉じたタブを開き直す(&R)");
        return item;
    };
    TMenuItem& none = reopenItem(0);
    EXPECT_FALSE(none.Widget().get_sensitive());
    // The open menu is dismissed first, since it would take the click meant for the strip.
    PressKeys("Escape");
    ASSERT_TRUE(WaitUntil([&] { return !form->TabList[0]->TabMenu->Widget().get_visible(); }, kPageTimeout));

    ChooseTab(0);
    PressKeys("ctrl+w");
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(Titles(), std::vector<std::string>{"b2"});
    TMenuItem& one = reopenItem(0);
    ASSERT_TRUE(one.Widget().get_sensitive());
    Gtk::MenuItem& widget = one.Widget();
    // A visible menu is not enough. The click point is taken from the item's height, so the item
    // must be mapped and have been given a real size.
    ASSERT_TRUE(WaitUntil([&] { return widget.get_mapped() && widget.get_allocated_height() > 1; }, kPageTimeout));
    const TPoint at = ScreenPos(widget, 10, widget.get_allocated_height() / 2);
    MovePointer(at.X, at.Y);
    PressButton();
    ReleaseButton();
    ASSERT_TRUE(WaitUntil([&] { return form->TabCount == 2; }, kPageTimeout));
    // b1 comes back in front of b2, the place it was closed at, and not at the end.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"b1", "b2"}));
    EXPECT_TRUE(WaitPage(form->ViewList[0], server.Url("/b1"), "b1"));
}

TEST_F(TabSession, TheTenTabsClosedLastAreRemembered)
{
    OpenForm();
    std::vector<TSessionTab> saved;
    for (int i = 0; i < 12; ++i) {
        const std::string title = "t" + std::to_string(i);
        // The empty third field is the saved state, so these tabs have an address and a title but
        // no history.
        saved.push_back({"data:text/html,<title>" + title + "</title>", title, ""});
    }
    ASSERT_EQ(form->Tabs.Restore(saved, 0), 12);
    while (form->TabCount > 0) form->TabList[form->TabCount - 1]->CloseTab();
    ASSERT_TRUE(WaitIdle());
    // Null means that nothing was reopened. Each of the remembered tabs must come back before the
    // two checks below find the list used up.
    for (int i = 0; i < TTabList::kClosedRemembered; ++i) ASSERT_NE(form->Tabs.ReopenClosedTab(), nullptr) << i;
    EXPECT_FALSE(form->Tabs.CanReopenClosedTab());
    EXPECT_EQ(form->Tabs.ReopenClosedTab(), nullptr);
    // The strip was closed from its right end, t11 first and t0 last. The two oldest closes, t11
    // and t10, are dropped. Reopening starts with t0 at index 0 and ends with t9 at index 9.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9"}));
    ExpectInvariants(*form, Views());
}

TEST_F(TabSession, ChangesAreWrittenTogetherASecondLaterAndTheCleanCloseLast)
{
    using Clock = std::chrono::steady_clock;
    HttpServer server(Pages());
    OpenForm();
    TIEWindow* first = NewTab(server.Url("/a1"));
    ASSERT_TRUE(WaitPage(first, server.Url("/a1"), "a1"));
    const fs::path file = dir.Path() / "session";
    session = std::make_unique<TTabSession>(form->Tabs, file);
    // Flush() comes before the file is read. Both uses first wait until Pending() is false, so the
    // write under test is the timed one and not one forced here.
    const auto read = [&] {
        session->Flush();
        return DecodeSession(ReadFile(file));
    };
    session->Follow();
    ASSERT_TRUE(WaitUntil([&] { return !session->Pending(); }, kPageTimeout));
    std::optional<TSession> written = read();
    ASSERT_TRUE(written);
    // An ordinary write is not marked clean. The mark is expected only after WriteClean().
    EXPECT_FALSE(written->clean);
    ASSERT_EQ(written->tabs.size(), 1u);
    EXPECT_EQ(written->tabs[0].url, server.Url("/a1"));

    // A navigation and a new tab: one write, a second after the first change.
    const auto changed = Clock::now();
    // The clock was started just before this first change, so the delay is measured from here and
    // not from the new tab.
    first->WebBrowser1.Navigate(server.Url("/b1"));
    TIEWindow* second = NewTab(server.Url("/a2"));
    ASSERT_TRUE(WaitPage(first, server.Url("/b1"), "b1"));
    ASSERT_TRUE(WaitPage(second, server.Url("/a2"), "a2"));
    ASSERT_TRUE(WaitUntil([&] { return !session->Pending(); }, kPageTimeout));
    // The limit is 900 ms, a little under the full second, to leave room for timer granularity.
    // The steady clock is not moved by changes to the system time.
    EXPECT_GE(Clock::now() - changed, std::chrono::milliseconds(900));
    written = read();
    ASSERT_TRUE(written);
    ASSERT_EQ(written->tabs.size(), 2u);
    EXPECT_EQ(written->tabs[0].url, server.Url("/b1"));
    EXPECT_EQ(written->tabs[0].title, "b1");
    EXPECT_EQ(written->tabs[1].url, server.Url("/a2"));
    EXPECT_EQ(written->active, 1);
    // The saved state must equal what the browser reports now, so the write took in the navigation
    // to /b1 and its history.
    EXPECT_EQ(written->tabs[0].state, first->WebBrowser1.SessionState());

    second->WebBrowser1.Navigate(server.Url("/b2"));
    ASSERT_TRUE(WaitPage(second, server.Url("/b2"), "b2"));
    // Writes at once, without the second's delay: the file is read directly afterwards and already
    // holds /b2.
    session->WriteClean();
    written = DecodeSession(ReadFile(file));
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->clean);
    EXPECT_EQ(written->tabs[1].url, server.Url("/b2"));
    // Nothing after the close's write.
    first->WebBrowser1.Navigate(server.Url("/a1"));
    ASSERT_TRUE(WaitPage(first, server.Url("/a1"), "a1"));
    // After the clean write a navigation must not schedule another one, which would replace the
    // clean mark.
    EXPECT_FALSE(session->Pending());
}

}  // namespace
