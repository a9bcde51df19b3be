// The browser view with the real engine and pages from a server in this
// process: what its page's events do to the main window and its tab, new
// windows, and what activation copies back.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>

#include "support/BrowsingFixture.h"
#include "support/HttpServer.h"
#include "support/RealInput.h"
#include "support/RunScript.h"
#include "support/Screen.h"
#include "support/WaitUntil.h"
#include "support/WebProcesses.h"

using namespace test;

namespace {

class BrowserView : public BrowsingTest {
protected:
    void CloseAll()
    {
        while (form->TabCount > 0) form->TabList[0]->CloseTab();
        ASSERT_TRUE(WaitIdle());
    }
};

// Takes connections on 127.0.0.1 and never answers them: a load from it
// never ends.
class SilentServer {
public:
    SilentServer() : fd_(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd_, 16) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "no listening socket";
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { close(fd_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    int fd_;
    int port_ = 0;
};


TEST_F(BrowserView, TheTitleReachesTheViewTheLabelAndTheTabAndIsPlacedByTwoRules)
{
    OpenForm(true);
    ASSERT_EQ(form->Width(), 872);
    const struct {
        std::string title;
        int changed;    // Label3's Left after the title change
        int activated;  // ... after the view is activated again
    } cases[] = {
        {"short", 436 - 5, 436 - 2},
        {std::string(50, 'a'), 436 - 50, 436 - 25},
        {std::string(51, 'a'), 436 - 150, 436 - 150},
        {Repeat("あ", 25), 436 - 50, 436 - 25},  // 50 bytes in the ANSI code page
        {"あ" + std::string(49, 'a'), 436 - 150, 436 - 150},
    };
    std::map<std::string, HttpResponse> pages = {{"/other", HttpResponse::Html("<title>other</title>")}};
    for (size_t i = 0; i < std::size(cases); ++i)
        pages["/" + std::to_string(i)] = HttpResponse::Html("<title>" + cases[i].title + "</title>");
    HttpServer server(pages);

    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.title);
        const std::string url = server.Url("/" + std::to_string(i));
        TIEWindow* view = NewTab(url);
        ASSERT_TRUE(WaitPage(view, url, c.title));
        EXPECT_EQ(form->Label3->Caption(), c.title);
        EXPECT_EQ(form->Label3->Left(), c.changed);
        EXPECT_EQ(TabOf(view)->TabTitle, c.title);

        TIEWindow* other = NewTab(server.Url("/other"));
        ASSERT_TRUE(WaitPage(other, server.Url("/other"), "other"));
        EXPECT_EQ(form->Label3->Left(), 436 - 5);
        Click(*TabOf(view), 20, 10);
        EXPECT_EQ(form->ActiveView(), view);
        EXPECT_EQ(form->Label3->Caption(), c.title);
        EXPECT_EQ(form->Label3->Left(), c.activated);
        EXPECT_EQ(form->Addressbar->Text(), url);
        CloseAll();
    }
}

// The address of the link under the real pointer is the status text, drawn
// as it is: its "&" shows, and marks no mnemonic.
TEST_F(BrowserView, TheLinkUnderThePointerIsTheStatusTextDrawnAsItIs)
{
    OpenForm(true);
    HttpServer server({{"/links", HttpResponse::Html("<title>links</title><body style='margin:0'>"
                                                     "<a href='/one?a=1&amp;b=2' style='display:block;height:100px'>one</a>"
                                                     "<div style='height:100px'>text</div>")}});
    TIEWindow* view = NewTab(server.Url("/links"));
    ASSERT_TRUE(WaitPage(view, server.Url("/links"), "links"));
    const std::string link = server.Url("/one?a=1&b=2");
    TLabel& status = *form->Label2;
    TCanvas measure;
    measure.Font = status.Font();
    const int literal = measure.TextWidth(link, false), mnemonic = measure.TextWidth(link, true);
    ASSERT_GT(literal - mnemonic, 4) << "the \"&\" is too narrow to tell the two apart";
    const int span = literal + 10;
    const struct {
        int y;
        std::string status;
    } steps[] = {
        {50, link},
        {150, ""},
        {20, link},
    };
    // What the screen shows of the status line, by its text.
    std::map<std::string, std::vector<TColor>> shown;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.y);
        PointAt(*view, 30, step.y);
        EXPECT_TRUE(WaitUntil([&] { return status.Caption() == step.status; }, kPageTimeout)) << status.Caption();
        Pump(100);
        std::vector<TColor>& pixels = shown[step.status];
        pixels.clear();
        for (int y = 0; y < status.Height(); ++y)
            for (int x = 0; x < span; ++x) pixels.push_back(ScreenPixel(status, x, y));
    }
    int right = -1;
    for (size_t i = 0; i < shown[link].size(); ++i)
        if (shown[link][i] != shown[""][i]) right = std::max(right, static_cast<int>(i % span));
    EXPECT_EQ(status.Width(), literal);
    // The text's ink ends within its last character's advance.
    EXPECT_GE(right + 1, literal - 3);
    EXPECT_LE(right + 1, literal);
}

TEST_F(BrowserView, TheAddressBoxShowsTheTypedUrlThenTheOneTheViewArrivedAt)
{
    OpenForm();
    HttpServer server({{"/final", HttpResponse::Html("<title>final</title>")}});
    HttpServer redirecting({{"/moved", HttpResponse::Redirect(server.Url("/final"))}});
    const struct {
        std::string url;
        std::string arrived;
    } cases[] = {
        {server.Url("/final"), server.Url("/final")},
        {redirecting.Url("/moved"), server.Url("/final")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        TIEWindow* view = NewTab(c.url);
        EXPECT_EQ(form->Addressbar->Text(), c.url);
        ASSERT_TRUE(WaitPage(view, c.arrived, "final"));
        EXPECT_EQ(form->Addressbar->Text(), c.arrived);
    }
}

TEST_F(BrowserView, BackAndForwardAvailabilityReachesTheMainWindow)
{
    OpenForm();
    HttpServer server({
        {"/a", HttpResponse::Html("<title>a</title>")},
        {"/b", HttpResponse::Html("<title>b</title>")},
    });
    TIEWindow* view = NewTab(server.Url("/a"));
    ASSERT_TRUE(WaitPage(view, server.Url("/a"), "a"));
    const struct {
        const char* name;
        void (*act)(TWebBrowser&, const HttpServer&);
        const char* path;
        bool back, forward;
    } steps[] = {
        {"navigate", [](TWebBrowser& b, const HttpServer& s) { b.Navigate(s.Url("/b")); }, "/b", true, false},
        {"back", [](TWebBrowser& b, const HttpServer&) { b.GoBack(); }, "/a", false, true},
        {"forward", [](TWebBrowser& b, const HttpServer&) { b.GoForward(); }, "/b", true, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(view->WebBrowser1, server);
        ASSERT_TRUE(WaitPage(view, server.Url(step.path), step.path + 1));
        EXPECT_TRUE(WaitUntil([&] { return form->Navigation.CanGoBack == step.back && form->Navigation.CanGoForward == step.forward; },
                              kPageTimeout));
        EXPECT_EQ(view->CanGoBack, step.back);
        EXPECT_EQ(view->CanGoForward, step.forward);
    }
}

// A tab opened once the one before has loaded gets the spare view made
// ready meanwhile; it is a tab like any other.
TEST_F(BrowserView, ATabMadeFromTheSpareViewStartsWithItsOwnPageAndReportsItAsAnyTab)
{
    OpenForm();
    HttpServer server({
        {"/a", HttpResponse::Html("<title>a</title>")},
        {"/b", HttpResponse::Html("<title>b</title>")},
    });
    TIEWindow* first = NewTab(server.Url("/a"));
    ASSERT_TRUE(WaitPage(first, server.Url("/a"), "a"));
    // The first tab's process and the spare's.
    ASSERT_TRUE(WaitUntil([] { return WebProcessIds().size() == 2; }, kPageTimeout * 2));
    TIEWindow* second = NewTab(server.Url("/b"));
    ASSERT_TRUE(WaitPage(second, server.Url("/b"), "b"));
    EXPECT_FALSE(form->Navigation.CanGoBack);
    EXPECT_FALSE(second->CanGoBack);
    EXPECT_EQ(form->Label3->Caption(), "b");
    EXPECT_EQ(TabOf(second)->TabTitle, "b");
    EXPECT_EQ(form->Addressbar->Text(), server.Url("/b"));
    // Back on the first tab, its own page again.
    first->Show();
    EXPECT_EQ(form->Addressbar->Text(), server.Url("/a"));
    EXPECT_EQ(form->Label3->Caption(), "a");
    // The spare's process is the second tab's own: a third for the next spare.
    EXPECT_TRUE(WaitUntil([] { return WebProcessIds().size() == 3; }, kPageTimeout * 2));
}

TEST_F(BrowserView, APageThatOpensAWindowGetsANewSelectedTabAtTheRightEnd)
{
    OpenForm(true);
    // Three blocks, 60 pixels high each, clicked by the user.
    const std::string block = " style='display:block;width:300px;height:60px;margin:0'";
    HttpServer server({
        {"/opener", HttpResponse::Html("<title>opener</title><body style='margin:0'>"
                                       "<button" + block + " onclick=\"window.open('/popup')\">open</button>"
                                       "<a" + block + " href='/popup' target='_blank' rel='opener'>kept</a>"
                                       "<a" + block + " href='/popup' target='_blank'>plain</a>")},
        {"/popup", HttpResponse::Html("<title>popup</title><script>document.title += ' ' + !!window.opener</script>")},
    });
    const struct {
        const char* name;
        int y;              // where it is clicked
        const char* title;  // says whether the new page knows its opener
    } cases[] = {
        {"window.open", 30, "popup true"},
        {"a link to _blank that keeps its opener", 90, "popup true"},
        // The engine gives a plain link to _blank no opener.
        {"a plain link to _blank", 150, "popup false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewBlankTab();
        TIEWindow* opener = NewTab(server.Url("/opener"));
        ASSERT_TRUE(WaitPage(opener, server.Url("/opener"), "opener"));

        ClickAt(*opener, 50, c.y);
        ASSERT_TRUE(WaitUntil([&] { return form->TabCount == 3; }, kPageTimeout));
        TIEWindow* opened = form->ViewList[2];
        EXPECT_EQ(TabOf(opened)->Left(), 200);
        EXPECT_EQ(form->ActiveView(), opened);
        EXPECT_TRUE(TabOf(opened)->Selected);
        EXPECT_EQ(LookOf(*TabOf(opened)), kSelectedLook);
        EXPECT_FALSE(TabOf(opener)->Selected);
        EXPECT_EQ(LookOf(*TabOf(opener)), kUnselectedLook);
        ASSERT_TRUE(WaitPage(opened, server.Url("/popup"), c.title));
        EXPECT_EQ(form->Addressbar->Text(), server.Url("/popup"));
        EXPECT_EQ(TabOf(opened)->TabTitle, c.title);
        EXPECT_EQ(opener->WebBrowser1.LocationURL(), server.Url("/opener"));
        EXPECT_EQ(opener->Notices().Shown(), nullptr);
        ExpectInvariants(*form, Views());
        CloseAll();
    }
    EXPECT_TRUE(boxes.empty());
}

// A page closes a window it opened, as sign-in windows do when they are
// done; no page closes a tab the user opened.
TEST_F(BrowserView, APageClosesTheTabItsPageOpenedAndNoOther)
{
    OpenForm(true);
    const std::string button = "<body style='margin:0'><button style='width:300px;height:100px' onclick=\"";
    HttpServer server({
        {"/opener", HttpResponse::Html("<title>opener</title>" + button + "window.open('/popup')\">open</button>")},
        {"/popup", HttpResponse::Html("<title>popup</title>" + button + "window.close()\">close</button>")},
    });
    TIEWindow* opener = NewTab(server.Url("/opener"));
    ASSERT_TRUE(WaitPage(opener, server.Url("/opener"), "opener"));
    ClickAt(*opener, 50, 50);
    ASSERT_TRUE(WaitUntil([&] { return form->TabCount == 2; }, kPageTimeout));
    TIEWindow* popup = form->ViewList[1];
    ASSERT_TRUE(WaitPage(popup, server.Url("/popup"), "popup"));
    ASSERT_EQ(form->ActiveView(), popup);

    ClickAt(*popup, 50, 50);
    ASSERT_TRUE(WaitUntil([&] { return form->TabCount == 1; }, kPageTimeout));
    ASSERT_TRUE(WaitIdle());
    ExpectInvariants(*form, {opener});
    EXPECT_EQ(form->ActiveView(), opener);
    EXPECT_EQ(form->Addressbar->Text(), server.Url("/opener"));

    // The engine lets a page of one history entry close its window: a tab
    // of the user's stays.
    RunScript(opener->WebBrowser1.Application(), "window.close(); 0");
    Pump(300);
    EXPECT_EQ(form->TabCount, 1);
    EXPECT_EQ(RunScript(opener->WebBrowser1.Application(), "document.title"), "opener");
}

// A middle click on a link opens its page in a new tab at the right end,
// behind the one shown, whatever the link's target; the page clicked stays.
TEST_F(BrowserView, AMiddleClickOnALinkOpensItInATabBehind)
{
    OpenForm(true);
    HttpServer server({
        {"/links", HttpResponse::Html("<title>links</title><body style='margin:0'>"
                                      "<a href='/one' style='display:block;height:100px'>one</a>"
                                      "<a href='/two' target='_blank' style='display:block;height:100px'>two</a>")},
        {"/one", HttpResponse::Html("<title>one</title>")},
        {"/two", HttpResponse::Html("<title>two</title>")},
    });
    TIEWindow* view = NewTab(server.Url("/links"));
    ASSERT_TRUE(WaitPage(view, server.Url("/links"), "links"));
    const struct {
        int y;
        const char* path;
    } links[] = {{50, "/one"}, {150, "/two"}};
    std::vector<TIEWindow*> model{view};
    for (const auto& link : links) {
        SCOPED_TRACE(link.path);
        ClickAt(*view, 30, link.y, 2);
        ASSERT_TRUE(WaitUntil([&] { return form->TabCount == static_cast<int>(model.size()) + 1; }, kPageTimeout));
        TIEWindow* behind = form->ViewList[model.size()];
        model.push_back(behind);
        ASSERT_TRUE(WaitPage(behind, server.Url(link.path), link.path + 1));
        EXPECT_EQ(TabOf(behind)->TabTitle, link.path + 1);
        EXPECT_EQ(LookOf(*TabOf(behind)), kUnselectedLook);
        EXPECT_EQ(form->ActiveView(), view);
        EXPECT_EQ(LookOf(*TabOf(view)), kSelectedLook);
        EXPECT_EQ(view->WebBrowser1.LocationURL(), server.Url("/links"));
        EXPECT_EQ(form->Addressbar->Text(), server.Url("/links"));
        EXPECT_EQ(form->Label3->Caption(), "links");
        ExpectInvariants(*form, model);
    }
    // Chosen, a tab opened behind shows its page.
    ClickAt(*TabOf(model[1]), 20, 10);
    EXPECT_TRUE(WaitUntil([&] { return form->ActiveView() == model[1]; }, kPageTimeout));
    EXPECT_EQ(form->Addressbar->Text(), server.Url("/one"));
    EXPECT_TRUE(boxes.empty());
}

// A page in a tab behind the one shown goes elsewhere by itself and retitles
// itself: the window goes on showing the shown tab's title, address, status
// and history, and shows the other tab's when it is chosen.
TEST_F(BrowserView, TheWindowShowsTheActiveTabWhateverATabBehindItDoes)
{
    OpenForm(true);
    HttpServer server({
        {"/later", HttpResponse::Html("<title>later</title><script>setTimeout(() => location = '/moved', 2000)</script>")},
        // Its picture never comes: its load goes on, and says so.
        {"/moved", HttpResponse::Html("<title>moved</title><img src='/held'>"
                                      "<script>setTimeout(() => document.title = 'retitled', 300)</script>")},
        {"/held", HttpResponse::Html("")},
        {"/front", HttpResponse::Html("<title>front</title>")},
    });
    server.Hold("/held");
    TIEWindow* behind = NewTab(server.Url("/later"));
    ASSERT_TRUE(WaitPage(behind, server.Url("/later"), "later"));
    TIEWindow* front = NewTab(server.Url("/front"));
    ASSERT_TRUE(WaitPage(front, server.Url("/front"), "front"));
    const int left = form->Label3->Left();
    const std::string status = form->Label2->Caption();
    ASSERT_EQ(status, "ページが表示されました");

    ASSERT_TRUE(WaitUntil([&] { return TabOf(behind)->TabTitle == "retitled"; }, kPageTimeout));
    ASSERT_TRUE(WaitUntil([&] { return behind->CanGoBack && behind->CurrentURL == server.Url("/moved"); }, kPageTimeout));
    Pump(100);
    EXPECT_EQ(form->ActiveView(), front);
    EXPECT_EQ(form->Addressbar->Text(), server.Url("/front"));
    EXPECT_EQ(form->Label3->Caption(), "front");
    EXPECT_EQ(form->Label3->Left(), left);
    EXPECT_EQ(form->Label2->Caption(), status);
    EXPECT_FALSE(form->Navigation.CanGoBack);

    // Chosen with the pointer, the tab shows its own.
    ClickAt(*TabOf(behind), 20, 10);
    ASSERT_TRUE(WaitUntil([&] { return form->ActiveView() == behind; }, kPageTimeout));
    EXPECT_EQ(form->Addressbar->Text(), server.Url("/moved"));
    EXPECT_EQ(form->Label3->Caption(), "retitled");
    EXPECT_EQ(form->Label2->Caption(), "ページ " + server.Url("/moved") + " を読み込んでいます...");
    EXPECT_TRUE(form->Navigation.CanGoBack);
    // And the first one its own again.
    ClickAt(*TabOf(front), 20, 10);
    ASSERT_TRUE(WaitUntil([&] { return form->ActiveView() == front; }, kPageTimeout));
    EXPECT_EQ(form->Addressbar->Text(), server.Url("/front"));
    EXPECT_EQ(form->Label3->Caption(), "front");
    EXPECT_EQ(form->Label2->Caption(), status);
    EXPECT_FALSE(form->Navigation.CanGoBack);
    server.Release("/held");
}

// A tab whose page never came shows where it is going, and no title: not
// what the tab shown before it showed.
TEST_F(BrowserView, ActivatingAViewThatNeverArrivedShowsItsAddressAndNoTitle)
{
    OpenForm(true);
    HttpServer server({
        {"/a", HttpResponse::Html("<title>a</title>")},
        {"/b", HttpResponse::Html("<title>b</title>")},
    });
    SilentServer silent;
    TIEWindow* arrived = NewTab(server.Url("/a"));
    ASSERT_TRUE(WaitPage(arrived, server.Url("/a"), "a"));
    arrived->WebBrowser1.Navigate(server.Url("/b"));
    ASSERT_TRUE(WaitPage(arrived, server.Url("/b"), "b"));
    TIEWindow* waiting = NewTab(silent.Url("/never"));
    EXPECT_FALSE(form->Navigation.CanGoBack);

    Click(*TabOf(arrived), 20, 10);
    EXPECT_TRUE(form->Navigation.CanGoBack);
    EXPECT_EQ(form->Addressbar->Text(), server.Url("/b"));
    EXPECT_EQ(form->Label3->Caption(), "b");

    Click(*TabOf(waiting), 20, 10);
    EXPECT_EQ(form->ActiveView(), waiting);
    EXPECT_EQ(waiting->CurrentURL, "");
    EXPECT_EQ(LookOf(*TabOf(waiting)), kSelectedLook);
    EXPECT_EQ(LookOf(*TabOf(arrived)), kUnselectedLook);
    EXPECT_FALSE(form->Navigation.CanGoBack);
    EXPECT_EQ(form->Addressbar->Text(), silent.Url("/never"));
    EXPECT_EQ(form->Label3->Caption(), "");
    EXPECT_EQ(form->Label3->Left(), form->Width() / 2);
}

TEST_F(BrowserView, ActivatingAViewThatArrivedWithoutATitleShowsMdiChild)
{
    OpenForm(true);
    SilentServer silent;
    HttpServer server({
        // Committed, but its picture never comes, so its load never ends
        // and no title is ever reported.
        {"/unfinished", HttpResponse::Html("<p>no title<img src='" + silent.Url("/picture") + "'>")},
        {"/other", HttpResponse::Html("<title>other</title>")},
    });
    TIEWindow* untitled = NewTab(server.Url("/unfinished"));
    ASSERT_TRUE(WaitUntil([&] { return untitled->CurrentURL == server.Url("/unfinished"); }, kPageTimeout));
    TIEWindow* other = NewTab(server.Url("/other"));
    ASSERT_TRUE(WaitPage(other, server.Url("/other"), "other"));

    Click(*TabOf(untitled), 20, 10);
    EXPECT_EQ(form->ActiveView(), untitled);
    EXPECT_EQ(untitled->Caption(), "MDI Child");
    EXPECT_EQ(form->Label3->Caption(), "MDI Child");
    EXPECT_EQ(form->Label3->Left(), 436 - 9 / 2);
    EXPECT_EQ(form->Addressbar->Text(), server.Url("/unfinished"));
}

}  // namespace
