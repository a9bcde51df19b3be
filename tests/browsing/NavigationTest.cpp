// The navigation controls: the search request, the address and search boxes,
// the new-tab command, and the back, forward, refresh and home buttons.
#include <gtest/gtest.h>

#include "browsing/CHILDWIN.h"
#include "browsing/SearchQuery.h"
#include "platform/store/Registry.h"
#include "support/Fixtures.h"
#include "support/HttpServer.h"
#include "support/MainWindow.h"
#include "support/RunScript.h"
#include "support/WaitUntil.h"

using namespace test;

namespace {
constexpr int kTimeout = 20000;
// The first listed service's address up to its text mark. Tests append only the percent-encoded
// query, so a change to that service's address has to be made here too.
const std::string kSearchPrefix = "http://www.google.co.jp/search?lr=lang_ja&ie=Shift_JIS&q=";
}  // namespace

// Even plain letters are expected in encoded form, and a space as %20 rather than "+": "a b"
// becomes %61%20%62.
TEST(SearchURL, EncodesEveryShiftJisByte)
{
    struct Case {
        const char* text;
        const char* query;
    };
    // The references count code points, not UTF-16 halves. F0 9F 98 80 is U+1F600, decimal 128512,
    // so the text sent is &#128512; and its bytes give %26%23, then %31%32%38%35%31%32, then %3B.
    const Case cases[] = {
        {"abc", "%61%62%63"},
        {"a b", "%61%20%62"},
        {"検索", "%8C%9F%8D%F5"},
        {"a+b&c=d", "%61%2B%62%26%63%3D%64"},
        // Not in Shift_JIS: a decimal character reference, as a form of a
        // Shift_JIS page sends it, every byte encoded; a real "?" stays one.
        {"\xF0\x9F\x98\x80", "%26%23%31%32%38%35%31%32%3B"},
        {"𠮷野家", "%26%23%31%33%34%30%37%31%3B%96%EC%89%C6"},
        {"한?", "%26%23%35%34%36%32%30%3B%3F"},
        {"ｶﾅ", "%B6%C5"},             // half-width katakana: one byte each
    };
    for (const Case& c : cases) EXPECT_EQ(SearchURL(SearchServices().front(), c.text), kSearchPrefix + c.query) << c.text;
}

TEST(SearchURL, PutsTheTextWhereTheServiceSaysInItsEncoding)
{
    struct Case {
        TSearchService service;
        const char* text;
        const char* url;
    };
    // The first two cases differ only in encoding: 検 takes three bytes in UTF-8 (E6 A4 9C) and two
    // in Shift_JIS (8C 9F). The last case picks a service by its place in the list, so reordering
    // SearchServices() breaks it.
    const Case cases[] = {
        {{"", "http://h/find?q=%s", kUtf8}, "検索 a", "http://h/find?q=%E6%A4%9C%E7%B4%A2%20%61"},
        {{"", "http://h/find?q=%s", kShiftJis}, "検索 a", "http://h/find?q=%8C%9F%8D%F5%20%61"},
        // Every mark is filled; another "%" stays as it is.
        {{"", "https://h/%s/x?q=%s&r=%20", kUtf8}, "é", "https://h/%C3%A9/x?q=%C3%A9&r=%20"},
        {SearchServices()[1], "a", "https://search.yahoo.co.jp/search?ei=UTF-8&p=%61"},
    };
    for (const Case& c : cases) EXPECT_EQ(SearchURL(c.service, c.text), c.url) << c.service.address;
}

// What the registry holds, as the Internet options write it or a user edits
// it: a service that cannot be used searches with the default one.
TEST(SearchService, IsReadFromTheRegistryAndFallsBackToTheDefault)
{
    TempDir dir;
    // The home directory is moved to a temporary one before the registry file is written, so that
    // the cases below do not depend on the user's own settings.
    UseHome(dir.Path());
    struct Case {
        const char* values;  // lines of [Software\Vornix\WebBrowser]
        TSearchService expected;
    };
    const TSearchService custom{"127.0.0.1:8080", "http://127.0.0.1:8080/find?q=%s", kShiftJis};
    // A value name matches in any case, and spaces around the name and the value are dropped. A
    // custom service needs a %s mark, an address that is not a file: one, and a supported
    // encoding; the three cases after the good one each break one of these and expect the first
    // service.
    const Case cases[] = {
        {"", SearchServices()[0]},
        {"SearchService=Bing\n", SearchServices()[2]},
        {"searchservice = DuckDuckGo \n", SearchServices()[3]},
        {"SearchService=Custom\nSearchURL=http://127.0.0.1:8080/find?q=%s\nSearchEncoding=Shift_JIS\n", custom},
        {"SearchService=Custom\nSearchURL=http://127.0.0.1:8080/find\nSearchEncoding=UTF-8\n", SearchServices()[0]},
        {"SearchService=Custom\nSearchURL=file:///find?q=%s\nSearchEncoding=UTF-8\n", SearchServices()[0]},
        {"SearchService=Custom\nSearchURL=http://h/?q=%s\nSearchEncoding=EUC-JP\n", SearchServices()[0]},
        {"SearchService=Nowhere\n", SearchServices()[0]},
    };
    for (const Case& c : cases) {
        // The section is written anew for each case within one process, so the lookup has to read
        // the file again and not answer from the case before.
        WriteFile(UserRegistryFile(), std::string("[Software\\Vornix\\WebBrowser]\n") + c.values);
        EXPECT_EQ(CurrentSearchService(), c.expected) << c.values;
    }
    // Written and read back, listed or not.
    for (const TSearchService& service : {SearchServices()[1], custom}) {
        // The file still names the unknown service "Nowhere" from the last case, so writing has to
        // replace that value. The custom service comes second and has to win over the listed one
        // just written.
        WriteSearchService(service);
        EXPECT_EQ(CurrentSearchService(), service);
    }
    EXPECT_EQ(SearchHint(custom), "127.0.0.1:8080 で検索");
}

namespace {
// These tests call the event handlers directly instead of sending real input. What a handler does
// itself can be checked on the next line, while anything that depends on a page loading has to be
// waited for.
class Navigation : public MainWindowTest {
protected:
    void Press(TEdit* box, unsigned short key, TShiftState shift = 0)
    {
        box->OnKeyDown(box, key, shift);
    }
    // The colour at the middle of a button, to tell its frames apart.
    TColor Middle(TToolBarItem* b) { return b->Canvas().Pixel(b->Width() / 2, b->Height() / 2); }
    // Reads the expected colour from the button's own picture, where the frames lie side by side,
    // each as wide as the button. For a button 20 wide, the middle of frame 1 is at x = 20 + 10 =
    // 30. The tests use frame 0 as normal and frame 1 as lit.
    TColor Frame(TToolBarItem* b, int frame)
    {
        TBitmap bmp;
        bmp.LoadFromFile(b->ImageFile());
        return bmp.Pixel(frame * b->Width() + b->Width() / 2, b->Height() / 2);
    }
    // A timeout is a fatal failure, but ASSERT_TRUE returns only from this helper, so the calling
    // test carries on. The view is checked first because there may be no tab yet.
    void WaitForUrl(const std::string& url)
    {
        ASSERT_TRUE(WaitUntil([&] { return form->ActiveView() && form->ActiveView()->CurrentURL == url; }, kTimeout))
            << url;
    }
};
}  // namespace

TEST_F(Navigation, SearchBoxOpensANewTabOnTheSearchRequest)
{
    TMainForm& f = *Open();
    Press(f.SearchBar, VK_RETURN);
    EXPECT_EQ(f.TabCount, 0) << "an empty search box opens nothing";
    f.SearchBar->SetText("検索");
    Press(f.SearchBar, VK_RETURN, ssShift | ssCtrl);
    EXPECT_EQ(f.TabCount, 1);
    EXPECT_EQ(f.Addressbar->Text(), kSearchPrefix + "%8C%9F%8D%F5");
    EXPECT_EQ(f.SearchBar->Text(), "検索");
    // The box still holds the search text, so the key alone decides that nothing opens.
    Press(f.SearchBar, 'A');
    EXPECT_EQ(f.TabCount, 1) << "only Enter searches";
}

// Enter opens a new tab, unless the active tab is a blank one, which takes
// the address.
TEST_F(Navigation, EnterInTheAddressBoxOpensANewTabUnlessTheActiveOneIsBlank)
{
    TMainForm& f = *Open();
    Press(f.Addressbar, VK_RETURN);
    EXPECT_EQ(f.Addressbar->Text(), "about:blank");
    ASSERT_EQ(f.TabCount, 1);
    TIEWindow* blank = f.ActiveView();
    // The box now reads about:blank and the active tab is blank, so Enter reuses it, whatever
    // modifier keys are held.
    Press(f.Addressbar, VK_RETURN, ssShift | ssAlt | ssCtrl);
    EXPECT_EQ(f.TabCount, 1);
    f.Addressbar->SetText("  not trimmed  ");
    Press(f.Addressbar, VK_RETURN);
    EXPECT_EQ(f.TabCount, 1);
    EXPECT_EQ(f.ActiveView(), blank);
    EXPECT_EQ(f.Addressbar->Text(), "  not trimmed  ");
    Press(f.Addressbar, VK_DELETE);
    EXPECT_EQ(f.TabCount, 1);
    // Asked for an address, the tab is blank no more.
    Press(f.Addressbar, VK_RETURN);
    EXPECT_EQ(f.TabCount, 2);
    // Unlike Enter above, this leaves the address in the box unused and opens a blank tab.
    f.N20->Click();
    EXPECT_EQ(f.TabCount, 3);
    EXPECT_EQ(f.Addressbar->Text(), "about:blank");
}

TEST_F(Navigation, BackAndForwardObeyTheFlagsAndActOnTheLeftPress)
{
    HttpServer server({{"/1", HttpResponse::Html("<title>one</title>")},
                       {"/2", HttpResponse::Html("<title>two</title>")},
                       {"/3", HttpResponse::Html("<title>three</title>")}});
    TMainForm& f = *Open();
    const TColor backNormal = Frame(f.BackButton, 0), backLit = Frame(f.BackButton, 1);
    const TColor fwdNormal = Frame(f.ForwardButton, 0), fwdLit = Frame(f.ForwardButton, 1);
    // If both frames had the same middle colour, the highlight checks below would prove nothing.
    ASSERT_NE(backNormal, backLit);

    // Nothing to go back to: no highlight, and a press does nothing.
    f.Navigation.BackButtonMouseEnter(f.BackButton);
    EXPECT_EQ(Middle(f.BackButton), backNormal);
    // No tab is open yet, so the handler has to cope without a view.
    f.Navigation.BackButtonMouseDown(f.BackButton, TMouseButton::mbLeft, ssLeft, 5, 5);

    f.CreateMDIChild(server.Url("/1"));
    WaitForUrl(server.Url("/1"));
    TIEWindow* view = f.ActiveView();
    for (const char* page : {"/2", "/3"}) {
        view->WebBrowser1.Navigate(server.Url(page));
        // Each address has to become current before the next Navigate, or a load could be dropped
        // and the history would not hold all of /1, /2 and /3.
        WaitForUrl(server.Url(page));
    }
    ASSERT_TRUE(WaitUntil([&] { return f.Navigation.CanGoBack; }, kTimeout));
    f.Navigation.BackButtonMouseEnter(f.BackButton);
    EXPECT_EQ(Middle(f.BackButton), backLit);
    f.Navigation.BackButtonMouseLeave(f.BackButton);
    EXPECT_EQ(Middle(f.BackButton), backNormal);

    // A double click reports two presses: two steps back.
    f.Navigation.BackButtonMouseDown(f.BackButton, TMouseButton::mbLeft, ssLeft, 5, 5);
    f.Navigation.BackButtonMouseDown(f.BackButton, TMouseButton::mbLeft, ssLeft | ssDouble, 5, 5);
    WaitForUrl(server.Url("/1"));
    // Starting from /3, a single step would stop at /2 with both directions open. Only at /1 is
    // back closed and forward open.
    ASSERT_TRUE(WaitUntil([&] { return f.Navigation.CanGoForward && !f.Navigation.CanGoBack; }, kTimeout));

    // A right press on forward only highlights, until the pointer leaves.
    f.Navigation.ForwardButtonMouseDown(f.ForwardButton, TMouseButton::mbRight, ssRight, 5, 5);
    EXPECT_EQ(Middle(f.ForwardButton), fwdLit);
    // Something that must not happen cannot be waited for, so the loop runs a while to let a
    // wrongly started load show itself.
    Pump(300);
    EXPECT_EQ(view->CurrentURL, server.Url("/1"));
    f.Navigation.ForwardButtonMouseLeave(f.ForwardButton);
    EXPECT_EQ(Middle(f.ForwardButton), fwdNormal);
    f.Navigation.ForwardButtonMouseDown(f.ForwardButton, TMouseButton::mbLeft, ssLeft, 5, 5);
    WaitForUrl(server.Url("/2"));
}

TEST_F(Navigation, RefreshAndHomeHighlightOnPressAndActOnlyOnTheLeftButton)
{
    HttpServer server({{"/page", HttpResponse::Html("<title>page</title>")},
                       {"/home", HttpResponse::Html("<title>home</title>")}});
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(kHomePageKey, true));
    registry.WriteString("HomePage", server.Url("/home"));
    TMainForm& f = *Open();
    f.CreateMDIChild(server.Url("/page"));
    WaitForUrl(server.Url("/page"));

    for (TToolBarItem* button : {f.RenewButton, f.HomeButton}) {
        const TColor normal = Frame(button, 0), lit = Frame(button, 1);
        // Going through the buttons' own events also checks that they are connected to handlers.
        button->OnMouseDown(button, TMouseButton::mbRight, ssRight, 3, 3);
        EXPECT_EQ(Middle(button), lit);
        button->OnMouseUp(button, TMouseButton::mbRight, 0, 3, 3);
        EXPECT_EQ(Middle(button), normal);
    }
    Pump(300);
    EXPECT_EQ(server.Hits("/page"), 1) << "a right press reloads nothing";
    EXPECT_EQ(server.Hits("/home"), 0);

    f.Navigation.RenewButtonMouseDown(f.RenewButton, TMouseButton::mbLeft, ssLeft, 3, 3);
    // The first hit came from opening the tab, so the second is the reload. Waiting for it keeps
    // the home press from cancelling the reload before it reaches the server.
    ASSERT_TRUE(WaitUntil([&] { return server.Hits("/page") == 2; }, kTimeout));
    f.Navigation.HomeButtonMouseDown(f.HomeButton, TMouseButton::mbLeft, ssLeft, 3, 3);
    WaitForUrl(server.Url("/home"));
    EXPECT_EQ(f.TabCount, 1);
}

TEST_F(Navigation, HomeWithNoViewOpensExactlyOneTabOnTheHomePage)
{
    HttpServer server({{"/home", HttpResponse::Html("<title>home</title>")}});
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(kHomePageKey, true));
    registry.WriteString("HomePage", server.Url("/home"));
    TMainForm& f = *Open();
    f.Navigation.HomeButtonMouseDown(f.HomeButton, TMouseButton::mbLeft, ssLeft, 3, 3);
    EXPECT_EQ(f.TabCount, 1);
    WaitForUrl(server.Url("/home"));
    // Counted again once the page is there, to catch a second tab that opens late.
    EXPECT_EQ(f.TabCount, 1);
}

TEST_F(Navigation, HomeWithoutAHomePageGoesToTheDefault)
{
    HttpServer server({{"/maker", HttpResponse::Html("<title>maker</title>")}});
    // No HomePage value is written in this test, so the press has to fall back to this address,
    // which is set beforehand to a page on the local server.
    TWebBrowser::DefaultHomePage = server.Url("/maker");
    TMainForm& f = *Open();
    f.Navigation.HomeButtonMouseDown(f.HomeButton, TMouseButton::mbLeft, ssLeft, 3, 3);
    WaitForUrl(server.Url("/maker"));
}

TEST_F(Navigation, TheAddressBoxAndBackFollowMovesWithinThePage)
{
    HttpServer server({{"/first", HttpResponse::Html("<title>first</title>")},
                       {"/page", HttpResponse::Html("<title>page</title><p id='a'>a")}});
    TMainForm& f = *Open();
    f.CreateMDIChild(server.Url("/first"));
    WaitForUrl(server.Url("/first"));
    TIEWindow* view = f.ActiveView();
    view->WebBrowser1.Navigate(server.Url("/page"));
    WaitForUrl(server.Url("/page"));
    // Neither move loads a new document: the server has no /pushed page, and the address changes
    // through the history alone. Each script ends in 0 so that its value is a plain number.
    const struct {
        const char* script;
        std::string url;
    } moves[] = {
        {"location.hash = 'a'; 0", server.Url("/page#a")},
        {"history.pushState(null, '', '/pushed?q=1'); 0", server.Url("/pushed?q=1")},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.script);
        RunScript(view->WebBrowser1.Application(), move.script);
        WaitForUrl(move.url);
        EXPECT_EQ(f.Addressbar->Text(), move.url);
    }
    // Three presses on back: over both moves to the first page.
    for (const std::string& url : {server.Url("/page#a"), server.Url("/page"), server.Url("/first")}) {
        // Back does nothing while the flag is false, so pressing too early would lose a step and
        // the wait for the address would time out.
        ASSERT_TRUE(WaitUntil([&] { return f.Navigation.CanGoBack; }, kTimeout));
        f.Navigation.BackButtonMouseDown(f.BackButton, TMouseButton::mbLeft, ssLeft, 5, 5);
        WaitForUrl(url);
        EXPECT_EQ(f.Addressbar->Text(), url);
    }
    EXPECT_TRUE(WaitUntil([&] { return !f.Navigation.CanGoBack && f.Navigation.CanGoForward; }, kTimeout));
}
