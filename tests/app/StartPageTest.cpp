// The start page: the first tab of every start, made by the program in the
// theme's colours with the user's Favorites, and out of reach of web pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <webkit2/webkit2.h>

#include "about/MakerSite.h"
#include "app/Program.h"
#include "app/StartPage.h"
#include "browsing/SearchQuery.h"
#include "favorites/BookMark.h"
#include "platform/store/Registry.h"
#include "platform/vcl/Application.h"
#include "support/HttpServer.h"
#include "support/ProgramStart.h"
#include "support/RealInput.h"
#include "support/TreeRows.h"
#include "support/WaitUntil.h"
#include "support/WebProcesses.h"
#include "support/WindowManager.h"
#include "support/WindowsFavorites.h"

namespace test {
namespace {

// How one Favorites entry must appear in the page's HTML.
struct EntryCase {
    const char* name;
    const char* url;
    const char* expected;  // must be in the page
    const char* forbidden;  // must not be in the page
};

TEST(StartPageHtml, EscapesEveryNameAndAddressAndLinksOnlyWebAndFileAddresses)
{
    const EntryCase cases[] = {
        {"<b>bold</b> & 'q'", "http://a/", "<a href=\"http://a/\" title=\"http://a/\">&lt;b&gt;bold&lt;/b&gt; &amp; &#39;q&#39;</a>",
         "<b>bold"},
        {"query", "http://a/?x=1&y=\"2\"><script>", "href=\"http://a/?x=1&amp;y=&quot;2&quot;&gt;&lt;script&gt;\"",
         "<script>"},
        {"secure", "HTTPS://B/", "<a href=\"HTTPS://B/\"", nullptr},
        {"file", "file:///tmp/a.html", "<a href=\"file:///tmp/a.html\"", nullptr},
        {"script", "javascript:alert(1)", "<span title=\"javascript:alert(1)\">script</span>", "href=\"javascript:"},
        {"Script", "JavaScript:alert(1)", "<span title=\"JavaScript:alert(1)\">Script</span>", "href=\"JavaScript:"},
        {"data", "data:text/html,<p>", "<span title=\"data:text/html,&lt;p&gt;\">data</span>", "href=\"data:"},
        {"spaced", " http://c/", "<span title=\" http://c/\">spaced</span>", "href=\" http"},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartPageContent content;
        content.favorites = {{c.name, std::string(c.url), {}}};
        const std::string html = StartPageHtml(content);
        EXPECT_NE(html.find(c.expected), std::string::npos) << html;
        if (c.forbidden) {
            EXPECT_EQ(html.find(c.forbidden), std::string::npos) << html;
        }
    }
}

TEST(StartPageHtml, ShowsFoldersWithTheirEntriesAndSaysWhenThereAreNone)
{
    StartPageContent content;
    EXPECT_NE(StartPageHtml(content).find("お気に入りはまだありません。"), std::string::npos);
    content.favorites = {{"A & B", std::nullopt, {{"inner", std::string("http://in/"), {}}}},
                         {"empty", std::nullopt, {}}};
    const std::string html = StartPageHtml(content);
    EXPECT_NE(html.find("<li class=\"folder\"><span>A &amp; B</span><ul><li class=\"page\"><a href=\"http://in/\""),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<li class=\"folder\"><span>empty</span></li>"), std::string::npos) << html;
    EXPECT_NE(html.find("バージョン 0.0.9"), std::string::npos);
}


class StartPage : public ProgramStart {};

TEST_F(StartPage, StartOpensExactlyOneSelectedTabOnTheStartPageListingTheFavorites)
{
    const fs::path favorites = DefaultFavoritesDir();
    WriteFile(favorites / "<img src=x onerror=document.title=1> & co.url", Shortcut("https://tools.example/?a=1&b=2"));
    WriteFile(favorites / "Evil.url", Shortcut("javascript:document.title='owned'"));
    WriteFile(favorites / "News" / "Daily.url", Shortcut("http://daily.example/"));
    TMainForm& main = Start();

    ASSERT_EQ(main.TabCount, 1);
    TIEWindow* view = main.ViewList[0];
    EXPECT_EQ(view->WebBrowser1.LocationURL(), kMakerSiteURL);
    EXPECT_EQ(main.ActiveView(), view);
    EXPECT_TRUE(view->IsActiveView);
    // Its address is the program's own: the box is left for the user's.
    EXPECT_EQ(main.Addressbar->Text(), "");
    ExpectInvariants(main, {view});
    // The program's icon: the window's in the desktop's sizes, and the about box's.
    std::vector<int> sizes;
    for (const auto& icon : main.Window().get_icon_list()) sizes.push_back(icon->get_width());
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 128}));
    ASSERT_TRUE(AboutBox);
    EXPECT_FALSE(AboutBox->Window().get_visible());
    EXPECT_EQ(AboutBox->VornixIcon->Picture().Width(), 32);

    // The list as the page shows it: every entry, by its text and its link.
    const std::string list = RunScript(view->WebBrowser1.Application(), R"(
        Array.from(document.querySelectorAll('#favorites li')).map(li => {
            const own = li.firstElementChild;
            return (li.className) + ':' + own.tagName + ':' + own.textContent +
                   (own.tagName == 'A' ? '->' + own.href : '');
        }).join('\n'))");
    EXPECT_EQ(list,
              "page:A:<img src=x onerror=document.title=1> & co->https://tools.example/?a=1&b=2\n"
              "page:SPAN:Evil\n"
              "folder:SPAN:News\n"
              "page:A:Daily->http://daily.example/");
    EXPECT_EQ(RunScript(view->WebBrowser1.Application(), "document.querySelectorAll('#favorites img, script').length"), "0");
    EXPECT_EQ(RunScript(view->WebBrowser1.Application(), "document.querySelector('h1').textContent + ' ' + "
                                                   "document.querySelector('.version').textContent"),
              "Vornix バージョン 0.0.9");
}

TEST_F(StartPage, TheMainWindowIsDrawnBeforeTheEngineStartsAndTheFirstTabFollowsThenTheFavoritesWindow)
{
    // Those of earlier tests in this process.
    const std::set<int> before = WebProcessIds();
    TMainForm& main = *OpenProgramWindows();
    form = &main;
    struct AtFirstDraw {
        bool drawn = false;
        int tabs = -1;
        std::set<int> webProcesses;
        bool hiddenWindows = true;
    } first;
    main.Window().signal_draw().connect(
        [&](const Cairo::RefPtr<Cairo::Context>&) {
            if (first.drawn) return false;
            first = {true, main.TabCount, WebProcessIds(), AboutBox || BookmarkDlg};
            return false;
        },
        false);
    ASSERT_TRUE(WaitUntil([&] { return first.drawn; }, kPageTimeout));
    EXPECT_EQ(first.tabs, 0);
    EXPECT_EQ(first.webProcesses, before);
    EXPECT_FALSE(first.hiddenWindows);
    // The hidden favorites window keeps out of the first page's way: it
    // comes once that page has loaded.
    bool pageLoadedFirst = false;
    ASSERT_TRUE(WaitUntil([&] {
        if (!BookmarkDlg) return false;
        pageLoadedFirst = main.TabCount == 1 && !webkit_web_view_is_loading(main.ViewList[0]->WebBrowser1.Application());
        return true;
    }, kPageTimeout));
    EXPECT_TRUE(pageLoadedFirst);
    ASSERT_TRUE(WaitUntil([&] { return main.TabCount == 1 && AboutBox && BookmarkDlg; }, kPageTimeout));
    EXPECT_TRUE(WaitPage(main.ViewList[0], kMakerSiteURL, "Vornix スタートページ"));
    EXPECT_FALSE(AboutBox->Window().get_visible());
    EXPECT_FALSE(BookmarkDlg->Window().get_visible());
    // The address box has had the focus from the first frame on, empty.
    EXPECT_TRUE(main.Addressbar->Entry().is_focus());
    EXPECT_EQ(main.Addressbar->Text(), "");
}

// The page's background and heading colours, as the page has them.
std::string ShownColours(TIEWindow* view)
{
    return RunScript(view->WebBrowser1.Application(), R"(
        const body = getComputedStyle(document.body), h1 = getComputedStyle(document.querySelector('h1'));
        body.backgroundColor + ' ' + h1.color)");
}

std::string CssRgb(TColor c)
{
    return "rgb(" + std::to_string(GetRValue(c)) + ", " + std::to_string(GetGValue(c)) + ", " +
           std::to_string(GetBValue(c)) + ")";
}

// The colours the window's theme gives them: the toolbar's face and the
// title's colour.
std::string ThemeColours(TMainForm& main)
{
    const TColor face = main.ToolBarPanel->Canvas().Pixel(main.ToolBarPanel->Width() / 2, 62);
    return CssRgb(face) + " " + CssRgb(main.Label3->Font().Color);
}

TEST_F(StartPage, IsDrawnInTheThemeColours)
{
    TMainForm& main = Start();
    // The default theme's "Title" colour is #D7DBE1.
    EXPECT_EQ(main.Label3->Font().Color, RGBColor(0xD7, 0xDB, 0xE1));
    EXPECT_EQ(ShownColours(main.ViewList[0]), ThemeColours(main));
}

TEST_F(StartPage, SearchBoxSendsTheToolbarsShiftJisSearch)
{
    TMainForm& main = Start();
    TIEWindow* view = main.ViewList[0];
    navigations.clear();
    RunScript(view->WebBrowser1.Application(),
              "document.querySelector('input[name=q]').value = '日本語 & テスト'; document.forms[0].submit(); 'sent'");
    const std::string expected = SearchURL("日本語 & テスト");
    EXPECT_TRUE(WaitUntil([&] { return std::count(navigations.begin(), navigations.end(), expected) > 0; },
                          kPageTimeout))
        << testing::PrintToString(navigations);
}

TEST_F(StartPage, HomeWithoutAHomePageOpensTheStartPage)
{
    HttpServer server({{"/page", HttpResponse::Html("<title>page</title>")}});
    TMainForm& main = Start();
    TIEWindow* view = main.ViewList[0];
    view->WebBrowser1.Navigate(server.Url("/page"));
    ASSERT_TRUE(WaitPage(view, server.Url("/page"), "page"));
    ClickAt(*main.HomeButton, 12, 12);
    EXPECT_TRUE(WaitPage(view, kMakerSiteURL, "Vornix スタートページ"));
}

class StartPageInput : public StartPage {
protected:
    WindowManager wm;
};

// What a user types into the empty address box is exactly what loads, in a
// tab of its own; also when typed before the start page has arrived, whose
// empty address never takes the user's text.
TEST_F(StartPageInput, AnAddressTypedIntoTheEmptyBoxLoads)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({{"/page.html", HttpResponse::Html("<title>typed</title>")}});
    const std::string typed = server.Url("/page.html");
    for (const bool early : {false, true}) {
        SCOPED_TRACE(early ? "typed as the program starts" : "typed into the start page's box");
        Close();
        TEdit* box = nullptr;
        if (early) {
            form = OpenProgramWindows();
            ASSERT_TRUE(WaitUntil([&] { return form->Window().has_toplevel_focus(); }, kPageTimeout));
            box = form->Addressbar;
        } else {
            Start();
            box = form->Addressbar;
            EXPECT_TRUE(box->Entry().has_focus());
            EXPECT_EQ(box->Text(), "");
        }
        ClickAt(*box, 40, box->Height() / 2);
        TypeText(typed);
        EXPECT_EQ(box->Text(), typed);
        ASSERT_TRUE(WaitUntil([&] { return form->TabCount == 1; }, kPageTimeout));
        ASSERT_TRUE(WaitPage(form->ViewList[0], kMakerSiteURL, "Vornix スタートページ"));
        EXPECT_EQ(box->Text(), typed);
        PressKeys("Return");
        ASSERT_EQ(form->TabCount, 2);
        EXPECT_TRUE(WaitPage(form->ViewList[1], typed, "typed"));
        if (BookmarkDlg) Application().DestroyComponent(BookmarkDlg);
        if (AboutBox) Application().DestroyComponent(AboutBox);
    }
}

// An open start page takes the colours of the theme the user switches to.
TEST_F(StartPageInput, FollowsASwitchOfTheme)
{
    REQUIRE_WINDOW_MANAGER(wm);
    InstallBundledTheme("Daylight", "Daylight");
    TMainForm& main = Start();
    TIEWindow* view = main.ViewList[0];
    const std::string before = ShownColours(view);
    ASSERT_EQ(before, ThemeColours(main));
    ASSERT_TRUE(ChooseCommand({"テーマ(&T)", "Daylight"}));
    ASSERT_TRUE(WaitUntil([&] { return main.ThemeDir == "resources/Daylight"; }, kPageTimeout));
    ASSERT_NE(ThemeColours(main), before);
    std::string now;
    EXPECT_TRUE(WaitUntil([&] { return (now = ShownColours(view)) == ThemeColours(main); }, kPageTimeout)) << now;
}

// A page from the web trying to reach the start page, and what it learns.
struct ReachCase {
    const char* what;
    const char* page;
    const char* verdict;  // script: "" until the page knows
    const char* expected;
};

TEST_F(StartPage, PagesFromTheWebCanNeitherFrameFetchNorOpenIt)
{
    const ReachCase cases[] = {
        {"frame", "<iframe id='f' src='vornix://start/'></iframe>",
         // A frame that shows the start page is of another origin: its address
         // cannot be read.
         "document.readyState != 'complete' ? '' : (() => { const w = document.getElementById('f').contentWindow; "
         "try { return !w || w.location.href == 'about:blank' ? 'blocked' : w.location.href; } "
         "catch (e) { return 'loaded'; } })()",
         "blocked"},
        {"fetch",
         "<script>window.verdict = ''; fetch('vornix://start/').then(r => r.text())"
         ".then(t => verdict = 'read', e => verdict = 'blocked');</script>",
         "window.verdict || ''", "blocked"},
        {"link",
         "<a id='a' href='vornix://start/'>start</a><script>onload = () => { document.getElementById('a').click(); "
         "setTimeout(() => location.href = '/after', 300); };</script>",
         nullptr, "/after"},
        {"location",
         "<script>onload = () => { location.href = 'vornix://start/'; "
         "setTimeout(() => location.href = '/after', 300); };</script>",
         nullptr, "/after"},
    };
    std::map<std::string, HttpResponse> pages{{"/after", HttpResponse::Html("<title>after</title>")}};
    for (const ReachCase& c : cases)
        pages.emplace(std::string("/") + c.what,
                      HttpResponse::Html(std::string("<title>") + c.what + "</title>" + c.page));
    HttpServer server(pages);
    Start();
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.what);
        TIEWindow* view = NewTab(server.Url(std::string("/") + c.what));
        if (c.verdict) {
            ASSERT_TRUE(WaitPage(view, server.Url(std::string("/") + c.what), c.what));
            EXPECT_EQ(WaitForScript(view, c.verdict), c.expected);
        } else {
            // The page goes on to "/after" unless it has left for the start page.
            EXPECT_TRUE(WaitUntil(
                [&] {
                    const std::string url = view->WebBrowser1.LocationURL();
                    return url == server.Url("/after") || url.rfind("vornix:", 0) == 0;
                },
                kPageTimeout));
            EXPECT_EQ(view->WebBrowser1.LocationURL(), server.Url(c.expected));
        }
    }
}

// What the page's list shows: "name -> link" for pages that link, one a
// line.
const char* kListedLinks = R"(
    Array.from(document.querySelectorAll('#favorites li.page > a')).map(a => a.textContent + ' -> ' + a.href).join('\n'))";

TEST_F(StartPage, ListsFavoritesFromJapaneseWindowsByNameAndOpensTheirPages)
{
    HttpServer windows(WindowsFavoritePages());
    WriteWindowsFavorites(DefaultFavoritesDir(), windows.Url(""));
    TMainForm& main = Start();
    TIEWindow* view = main.ViewList[0];
    std::string expected;
    for (const WindowsFavorite& f : WindowsFavorites())
        expected += (expected.empty() ? "" : "\n") + f.shown + " -> " + windows.Url(f.path);
    EXPECT_EQ(RunScript(view->WebBrowser1.Application(), kListedLinks), expected);

    for (std::size_t i = 0; i < WindowsFavorites().size(); ++i) {
        const WindowsFavorite& f = WindowsFavorites()[i];
        SCOPED_TRACE(f.shown);
        if (i > 0) {
            view->WebBrowser1.GoBack();
            ASSERT_TRUE(WaitPage(view, kMakerSiteURL, "Vornix スタートページ"));
        }
        RunScript(view->WebBrowser1.Application(),
                  "document.querySelectorAll('#favorites li.page > a')[" + std::to_string(i) + "].click(); 'ok'");
        EXPECT_TRUE(WaitPage(view, windows.Url(f.path), f.title)) << view->WebBrowser1.LocationURL();
    }
}

// The list follows the Favorites folder where the page stands, keeping
// what the user typed and where the page is scrolled.
TEST_F(StartPage, FollowsTheFolderKeepingItsSearchTextAndScrollPlace)
{
    const fs::path favorites = DefaultFavoritesDir();
    for (int i = 0; i < 80; ++i) WriteFile(favorites / ("p" + std::to_string(100 + i) + ".url"), Shortcut("http://p/"));
    TMainForm& main = Start();
    WebKitWebView* page = main.ViewList[0]->WebBrowser1.Application();
    ASSERT_EQ(RunScript(page, "document.querySelector('input[name=q]').value = '途中'; scrollTo(0, 300); "
                              "String(scrollY)"),
              "300");

    WriteFile(favorites / "p150.url", Shortcut("http://changed/"));
    WriteFile(favorites / "new.url", Shortcut("http://new/"));
    std::filesystem::remove(favorites / "p101.url");
    const std::string changed = "Array.from(document.querySelectorAll('#favorites a')).map(a => a.textContent + "
                                "'=' + a.getAttribute('href')).join(' ')";
    EXPECT_TRUE(WaitUntil(
        [&] {
            const std::string list = RunScript(page, changed);
            return list.find("new=http://new/") != std::string::npos &&
                   list.find("p150=http://changed/") != std::string::npos && list.find("p101=") == std::string::npos;
        },
        1000))
        << RunScript(page, changed);
    EXPECT_EQ(RunScript(page, "document.querySelector('input[name=q]').value + ' ' + scrollY"), "途中 300");
    EXPECT_EQ(main.ViewList[0]->WebBrowser1.LocationURL(), kMakerSiteURL);
}

// A bookmarklet runs in a page the user opened, never in the program's own.
TEST_F(StartPage, NoBookmarkletRunsInIt)
{
    WriteFile(fs::path(DefaultFavoritesDir()) / "Evil.url", Shortcut("javascript:document.title='owned'"));
    TMainForm& main = Start();
    TIEWindow* view = main.ViewList[0];
    main.TreeView1->Items().Top(0)->Expand();
    Pump(100);
    const TPoint at = RowPoint(*main.TreeView1, main.TreeView1->Items().Top(0)->Item(0));
    DoubleClickAt(*main.TreeView1, at.X, at.Y);
    EXPECT_TRUE(WaitUntil([&] { return !messages.empty(); }, kPageTimeout));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(RunScript(view->WebBrowser1.Application(), "document.title"), "Vornix スタートページ");
    EXPECT_EQ(main.TabCount, 1);
}

}  // namespace
}  // namespace test
