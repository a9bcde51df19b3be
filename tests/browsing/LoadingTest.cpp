// What a user sees while pages load, fail and hang, through real input on
// the test display and the real engine with pages from a local server: the
// status line and the tab during a slow load, refresh that stops a load,
// our own page for a failed load with a retry link and the reason in plain
// words (a missing local file too), a page that hangs and refresh that ends
// it, and a closed tab's web process that ends with it.
#include <gtest/gtest.h>

#include <cstdio>

#include "controls/ToolBarItem.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Label.h"
#include "support/BrowsingFixture.h"
#include "support/Dialogs.h"
#include "support/HttpServer.h"
#include "support/RealInput.h"
#include "support/Screen.h"
#include "support/WaitUntil.h"
#include "support/WebProcesses.h"

using namespace test;

namespace {

constexpr const char* kCannotShow = "ページを表示できません";
constexpr const char* kNotResponding = "このページは応答していません (更新ボタンで終了できます)";

class Loading : public BrowsingTest {
protected:
    void TearDown() override
    {
        Application().ConfirmSink = nullptr;
        BrowsingTest::TearDown();
    }

    std::string Status() const { return form->Label2->Caption(); }
    // The status line shows `text`.
    bool WaitStatus(const std::string& text, int ms = kPageTimeout)
    {
        return WaitUntil([&] { return Status() == text; }, ms);
    }
    void ClickRefresh() { ClickAt(*form->RenewButton, 4, 4); }

    // Every question asked, answered with `answer`.
    void AnswerQuestions(bool answer)
    {
        Application().ConfirmSink = [this, answer](const std::string& caption, const std::string& text) {
            questions.push_back({caption, text});
            return answer;
        };
    }
    std::vector<Box> questions;

    // A tab on the busy page, whose page has stopped answering and says so.
    TIEWindow* HungTab(const HttpServer& server, int& pid)
    {
        TIEWindow* view = NewTab(server.Url("/busy"));
        EXPECT_TRUE(WaitPage(view, server.Url("/busy"), "busy"));
        pid = WaitForBusyWebProcess();
        EXPECT_NE(pid, 0);
        // The engine notices a process that does not answer when it has
        // input for it: a key to the page the click gave the focus to (its
        // mouse events wait behind the pointer's move, which got no answer).
        ClickAt(*view, 300, 200);
        PressKeys("a");
        EXPECT_TRUE(WaitStatus(kNotResponding, 30000)) << Status();
        return view;
    }
};

// A page that loads, then runs a script that never ends.
const HttpResponse kBusyPage =
    HttpResponse::Html("<title>busy</title><script>onload = () => setTimeout(() => { for (;;) {} }, 0)</script>");

}  // namespace

TEST_F(Loading, ANewTabShowsItsAddressUntilTheTitleComesAndTheStatusLineTheLoad)
{
    HttpServer server({{"/slow", HttpResponse::Html("<title>遅いページ</title>")}});
    const std::string url = server.Url("/slow");
    OpenForm(true);
    server.Hold("/slow");
    TIEWindow* view = NewTab(url);
    EXPECT_TRUE(WaitStatus("サイト " + url + " からの応答を待っています...")) << Status();
    EXPECT_EQ(TabOf(view)->TabTitle, url);

    server.Release("/slow");
    EXPECT_TRUE(WaitStatus("ページが表示されました")) << Status();
    EXPECT_TRUE(WaitUntil([&] { return TabOf(view)->TabTitle == "遅いページ"; }, kPageTimeout));
    EXPECT_EQ(form->Label3->Caption(), "遅いページ");
}

TEST_F(Loading, RefreshStopsALoadInProgressAndReloadsOtherwise)
{
    HttpServer server({
        {"/page", HttpResponse::Html("<title>page</title>")},
        {"/slow", HttpResponse::Html("<title>slow</title>")},
    });
    OpenForm(true);
    TIEWindow* view = NewTab(server.Url("/page"));
    ASSERT_TRUE(WaitPage(view, server.Url("/page"), "page"));
    server.Hold("/slow");
    view->WebBrowser1.Navigate(server.Url("/slow"));
    ASSERT_TRUE(WaitUntil([&] { return server.Hits("/slow") == 1; }, kPageTimeout));

    ClickRefresh();
    EXPECT_TRUE(WaitUntil([&] { return !view->WebBrowser1.Busy(); }, kPageTimeout));
    EXPECT_TRUE(WaitStatus("読み込みを中止しました")) << Status();
    server.Release("/slow");
    Pump(200);
    EXPECT_EQ(server.Hits("/slow"), 1);
    EXPECT_EQ(form->Addressbar->Text(), server.Url("/page"));
    EXPECT_EQ(TabOf(view)->TabTitle, "page");

    // Nothing loading: the page is loaded again.
    ClickRefresh();
    EXPECT_TRUE(WaitUntil([&] { return server.Hits("/page") == 2; }, kPageTimeout));
    EXPECT_TRUE(WaitStatus("ページが表示されました")) << Status();
    EXPECT_EQ(server.Hits("/slow"), 1);
}

TEST_F(Loading, AFailedLoadShowsOurPageAndItsRetryLinkLoadsTheAddressOnceTheServerIsThere)
{
    int port = 0;
    {
        HttpServer gone({});
        port = gone.Port();
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/page";
    OpenForm(true);
    TIEWindow* view = NewTab(url);
    ASSERT_TRUE(WaitUntil([&] { return TabOf(view)->TabTitle == kCannotShow && !view->WebBrowser1.Busy(); },
                          kPageTimeout));
    EXPECT_EQ(form->Addressbar->Text(), url);
    EXPECT_EQ(form->Label3->Caption(), kCannotShow);
    EXPECT_TRUE(WaitStatus(kCannotShow)) << Status();
    const std::string text = RunScript(view->WebBrowser1.Application(), "document.body.innerText");
    EXPECT_NE(text.find(url), std::string::npos) << text;
    EXPECT_NE(text.find("サーバーが接続を拒否しました"), std::string::npos) << text;

    HttpServer server({{"/page", HttpResponse::Html("<title>back again</title>")}}, port);
    const std::string place = RunScript(view->WebBrowser1.Application(),
                                        "(r => Math.round(r.left + r.width / 2) + ' ' + Math.round(r.top + r.height / 2))"
                                        "(document.getElementById('retry').getBoundingClientRect())");
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(place.c_str(), "%d %d", &x, &y), 2) << place;
    ClickAt(*view, x, y);
    EXPECT_TRUE(WaitPage(view, url, "back again"));
    EXPECT_EQ(server.Hits("/page"), 1);
    EXPECT_EQ(form->Addressbar->Text(), url);
}

TEST_F(Loading, AMissingLocalFileIsSaidToBeNotFound)
{
    const std::string url = "file://" + (dir.Path() / "missing.html").string();
    const auto local = TWebBrowser::NavigationFilter;
    TWebBrowser::NavigationFilter = [local, url](const std::string& u) { return u == url || local(u); };
    OpenForm(true);
    TIEWindow* view = NewTab(url);
    ASSERT_TRUE(WaitUntil([&] { return TabOf(view)->TabTitle == kCannotShow && !view->WebBrowser1.Busy(); },
                          kPageTimeout));
    const std::string text = RunScript(view->WebBrowser1.Application(), "document.body.innerText");
    EXPECT_NE(text.find(url), std::string::npos) << text;
    EXPECT_NE(text.find("ファイルが見つかりません。"), std::string::npos) << text;
    // The engine's own English words add nothing to it.
    EXPECT_EQ(text.find("詳細"), std::string::npos) << text;
}

TEST_F(Loading, ABusyPageSaysItDoesNotRespondAndRefreshAsksBeforeEndingIt)
{
    HttpServer server({{"/busy", kBusyPage}});
    OpenForm(true);
    int pid = 0;
    TIEWindow* view = HungTab(server, pid);
    ASSERT_FALSE(HasFailure());

    AnswerQuestions(false);
    ClickRefresh();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].caption, Application().Title);
    EXPECT_EQ(questions[0].text, "このページは応答していません。\nページを終了しますか?");
    Pump(200);
    EXPECT_TRUE(ProcessAlive(pid));
    EXPECT_EQ(TabOf(view)->TabTitle, "busy");

    AnswerQuestions(true);
    ClickRefresh();
    EXPECT_TRUE(WaitUntil([&] { return !ProcessAlive(pid); }, kPageTimeout));
    EXPECT_TRUE(WaitUntil([&] { return TabOf(view)->TabTitle == kCannotShow; }, kPageTimeout));
    EXPECT_EQ(form->Addressbar->Text(), server.Url("/busy"));
    EXPECT_TRUE(WaitStatus(kCannotShow)) << Status();
}

TEST_F(Loading, ClosingABusyTabByItsCloseMarkEndsItsWebProcessAtOnce)
{
    HttpServer server({{"/busy", kBusyPage}, {"/calm", HttpResponse::Html("<title>calm</title>")}});
    OpenForm(true);
    TIEWindow* calm = NewTab(server.Url("/calm"));
    ASSERT_TRUE(WaitPage(calm, server.Url("/calm"), "calm"));
    TIEWindow* busy = NewTab(server.Url("/busy"));
    ASSERT_TRUE(WaitPage(busy, server.Url("/busy"), "busy"));
    const int pid = WaitForBusyWebProcess();
    ASSERT_NE(pid, 0);

    ClickAt(*TabOf(busy), 90, 10);
    ASSERT_TRUE(WaitIdle());
    ExpectInvariants(*form, {calm});
    // At once: before, it ran on for 15 to 20 seconds.
    EXPECT_TRUE(WaitUntil([&] { return !ProcessAlive(pid); }, 3000));
    EXPECT_EQ(RunScript(calm->WebBrowser1.Application(), "document.title"), "calm");
}

// The question is a real box, in Japanese whatever the locale; once it is
// answered the refresh button is back to its normal look, although the
// release of the press that asked went to the box.
TEST_F(Loading, RefreshOnAHungPageAsksInJapaneseAndTheButtonIsNormalAfterwards)
{
    HttpServer server({{"/busy", kBusyPage}});
    OpenForm(true);
    int pid = 0;
    HungTab(server, pid);
    ASSERT_FALSE(HasFailure());
    TToolBarItem& refresh = *form->RenewButton;
    MovePointer(*form->ToolBarPanel, 400, 65);
    const auto normal = ScreenColors(refresh, refresh.ClientRect());
    MovePointer(refresh, 4, 4);
    ASSERT_TRUE(WaitUntil([&] { return ScreenColors(refresh, refresh.ClientRect()) != normal; }, kPageTimeout))
        << "the theme's refresh button shows no highlight";

    std::vector<std::string> captions;
    ClickDialogButtonWhenShown("いいえ", &captions);
    ClickRefresh();
    EXPECT_EQ(captions, (std::vector<std::string>{"はい", "いいえ"}));
    EXPECT_TRUE(ProcessAlive(pid));
    // The pointer is where the box was, away from the button.
    EXPECT_TRUE(WaitUntil([&] { return ScreenColors(refresh, refresh.ClientRect()) == normal; }, kPageTimeout));
}

// The status line is the active tab's: a tab that hung and is closed takes
// its words with it, and with no tab left it is empty.
TEST_F(Loading, TheStatusLineIsTheActiveTabsAfterTabsClose)
{
    HttpServer server({{"/busy", kBusyPage}, {"/calm", HttpResponse::Html("<title>calm</title>")}});
    OpenForm(true);
    TIEWindow* calm = NewTab(server.Url("/calm"));
    ASSERT_TRUE(WaitPage(calm, server.Url("/calm"), "calm"));
    int pid = 0;
    TIEWindow* busy = HungTab(server, pid);
    ASSERT_FALSE(HasFailure());

    ClickAt(*TabOf(busy), 90, 10);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(form->ActiveView(), calm);
    EXPECT_EQ(Status(), "ページが表示されました");
    ClickAt(*TabOf(calm), 90, 10);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(form->TabCount, 0);
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(form->Addressbar->Text(), "");
}
