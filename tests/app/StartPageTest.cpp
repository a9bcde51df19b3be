// The start page: the first tab of every start, made by the program in the
// theme's colours with the user's Favorites, and out of reach of web pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <glibmm/convert.h>
#include <webkit2/webkit2.h>

#include "about/MakerSite.h"
#include "app/Program.h"
#include "app/StartPage.h"
#include "browsing/SearchQuery.h"
#include "favorites/BookMark.h"
#include "platform/store/Registry.h"
#include "platform/vcl/Application.h"
#include "support/HttpServer.h"
#include "support/HttpsServer.h"
#include "support/IconBytes.h"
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
    // Also the trace label of the case, so a failure names its row.
    const char* name;
    const char* url;
    const char* expected;  // must be in the page
    // Null where the expected text alone settles the case.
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
        const std::string html = StartPageFavoritesHtml({{c.name, std::string(c.url), {}}});
        EXPECT_NE(html.find(c.expected), std::string::npos) << html;
        if (c.forbidden) {
            EXPECT_EQ(html.find(c.forbidden), std::string::npos) << html;
        }
    }
}

TEST(StartPageHtml, ShowsFoldersWithTheirEntriesAndSaysWhenThereAreNone)
{
    EXPECT_NE(StartPageFavoritesHtml({}).find("お気に入りはまだありません。"), std::string::npos);
    const std::string html = StartPageFavoritesHtml({{"A & B", std::nullopt, {{"inner", std::string("http://in/"), {}}}},
                                                     {"empty", std::nullopt, {}}});
    EXPECT_NE(html.find("<li class=\"folder\"><span>A &amp; B</span><ul><li class=\"page\"><a href=\"http://in/\""),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<li class=\"folder\"><span>empty</span></li>"), std::string::npos) << html;
    EXPECT_NE(StartPageHtml({}).find("バージョン 0.0.9"), std::string::npos);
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
    ASSERT_TRUE(main.AboutBox);
    EXPECT_FALSE(main.AboutBox->Window().get_visible());
    EXPECT_EQ(main.AboutBox->VornixIcon->Picture().Width(), 32);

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

TEST_F(StartPage, AFavoriteShowsItsSitesIcon)
{
    HttpServer server({{"/green.ico", {"image/x-icon", SolidIcon(RGBColor(20, 200, 40), 16, "ico")}}});
    WriteFile(fs::path(DefaultFavoritesDir()) / "Green.url",
              "[InternetShortcut]\r\nURL=" + server.Url("/green.html") + "\r\nIconFile=" + server.Url("/green.ico") +
                  "\r\nIconIndex=1\r\n");
    TMainForm& main = Start();
    // The icon's pixels, as the page draws them.
    EXPECT_EQ(WaitForScript(main.ViewList[0], R"((() => {
        const img = document.querySelector('#favorites li.page a img.icon');
        if (!img || !img.complete || !img.naturalWidth) return '';
        const canvas = document.createElement('canvas');
        canvas.width = canvas.height = 16;
        const g = canvas.getContext('2d');
        g.drawImage(img, 0, 0, 16, 16);
        return img.parentElement.textContent + ' ' + Array.from(g.getImageData(8, 8, 1, 1).data.slice(0, 3)).join(',');
    })())"),
              "Green 20,200,40");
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
            first = {true, main.TabCount, WebProcessIds(), main.AboutBox || main.Favorites.BookmarkDlg};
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
        if (!main.Favorites.BookmarkDlg) return false;
        pageLoadedFirst = main.TabCount == 1 && !webkit_web_view_is_loading(main.ViewList[0]->WebBrowser1.Application());
        return true;
    }, kPageTimeout));
    EXPECT_TRUE(pageLoadedFirst);
    ASSERT_TRUE(WaitUntil([&] { return main.TabCount == 1 && main.AboutBox && main.Favorites.BookmarkDlg; }, kPageTimeout));
    EXPECT_TRUE(WaitPage(main.ViewList[0], kMakerSiteURL, "Vornix スタートページ"));
    EXPECT_FALSE(main.AboutBox->Window().get_visible());
    EXPECT_FALSE(main.Favorites.BookmarkDlg->Window().get_visible());
    // The address box has had the focus from the first frame on, empty.
    EXPECT_TRUE(main.Addressbar->Entry().is_focus());
    EXPECT_EQ(main.Addressbar->Text(), "");
}

// The page's background and heading colours, as the page has them.
std::string ShownColours(TIEWindow* view)
{
    // The script's result is its last expression. Computed colours come back as "rgb(r, g, b)"
    // however the style sheet wrote them, which is the form CssRgb builds.
    return RunScript(view->WebBrowser1.Application(), R"(
        const body = getComputedStyle(document.body), h1 = getComputedStyle(document.querySelector('h1'));
        body.backgroundColor + ' ' + h1.color)");
}

// Writes a colour with the commas and blanks of a computed style, so that both sides compare as
// plain strings: #D7DBE1 gives "rgb(215, 219, 225)".
std::string CssRgb(TColor c)
{
    return "rgb(" + std::to_string(GetRValue(c)) + ", " + std::to_string(GetGValue(c)) + ", " +
           std::to_string(GetBValue(c)) + ")";
}

// The colours the window's theme gives them: the toolbar's face and the
// title's colour.
std::string ThemeColours(TMainForm& main)
{
    // One pixel of the toolbar's canvas, at half its width, stands for the face; the page's
    // background must equal it exactly.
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
    // Drops the addresses recorded during start-up, so a match below comes from the form.
    navigations.clear();
    // The script ends in 'sent' to have a plain string as its result, as submit() itself returns
    // nothing.
    RunScript(view->WebBrowser1.Application(),
              "document.querySelector('input[name=q]').value = '日本語 & テスト'; document.forms[0].submit(); 'sent'");
    // The expected address comes from the program's own search function, so the page's form must
    // encode the Japanese text and the "&" just as that function does.
    const std::string expected = SearchURL("日本語 & テスト");
    EXPECT_TRUE(WaitUntil([&] { return std::count(navigations.begin(), navigations.end(), expected) > 0; },
                          kPageTimeout))
        << testing::PrintToString(navigations);
}

// The search service chosen in the options: the start page's box names it
// and sends its search, in its encoding, to a loopback service.
TEST_F(StartPage, SearchBoxFollowsTheChosenService)
{
    HttpServer server({{"/find", HttpResponse::Html("<title>found</title>")}});
    WriteSearchService({"", server.Url("/find?q=%s"), kUtf8});
    TMainForm& main = Start();
    TIEWindow* view = main.ViewList[0];
    EXPECT_EQ(RunScript(view->WebBrowser1.Application(), "document.querySelector('input[name=q]').placeholder"),
              "127.0.0.1:" + std::to_string(server.Port()) + " で検索");
    RunScript(view->WebBrowser1.Application(),
              "document.querySelector('input[name=q]').value = '検索'; document.forms[0].submit(); 'sent'");
    EXPECT_TRUE(WaitUntil([&] { return server.Hits("/find") == 1; }, kPageTimeout));
    EXPECT_EQ(server.LastTarget("/find"), "/find?q=%E6%A4%9C%E7%B4%A2");
}

TEST_F(StartPage, HomeWithoutAHomePageOpensTheStartPage)
{
    HttpServer server({{"/page", HttpResponse::Html("<title>page</title>")}});
    TMainForm& main = Start();
    TIEWindow* view = main.ViewList[0];
    // Leaves the start page first; otherwise the wait after the click would be met by the page
    // already there.
    view->WebBrowser1.Navigate(server.Url("/page"));
    ASSERT_TRUE(WaitPage(view, server.Url("/page"), "page"));
    ClickAt(*main.HomeButton, 12, 12);
    EXPECT_TRUE(WaitPage(view, kMakerSiteURL, "Vornix スタートページ"));
}

class StartPageInput : public StartPage {
protected:
    // Built with the fixture, so it is there before a test body opens the program's windows.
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
    // Page and window must agree before the switch, or the comparison after it would prove little.
    ASSERT_EQ(before, ThemeColours(main));
    ASSERT_TRUE(ChooseCommand({"テーマ(&T)", "Daylight"}));
    ASSERT_TRUE(WaitUntil([&] { return main.ThemeDir == "resources/Daylight"; }, kPageTimeout));
    // If the two themes had the same colours, the wait below would pass on a page that had not
    // changed.
    ASSERT_NE(ThemeColours(main), before);
    // Kept outside the wait so that a failure can print the colours read last.
    std::string now;
    EXPECT_TRUE(WaitUntil([&] { return (now = ShownColours(view)) == ThemeColours(main); }, kPageTimeout)) << now;
}

// A page from the web trying to reach the start page, and what it learns.
struct ReachCase {
    // Serves as the page's path, its title and the trace label: "frame" is served at "/frame".
    const char* what;
    const char* page;
    // Null for the cases that try to leave the page; those are judged by the address the tab ends
    // at.
    const char* verdict;  // script: "" until the page knows
    // The script's answer if there is a verdict, otherwise the path where the tab must end.
    const char* expected;
};

// Four web pages each try one way in. The frame and fetch pages report the outcome through a
// script. The link and location pages try to leave and, 300 ms later, go to "/after", which works
// only if they are still there to do it.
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
    // Filled before the server is made from it: the common landing page, then one page for each
    // case.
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
                    // Either ending stops the wait, so a page that did get through fails at once
                    // in the next check and not by running out of time. rfind with position 0
                    // tests for the prefix alone.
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

// Every way a page can ask for the start page, run from a page of each kind
// of origin: each reports what it got to `R` + its name. The service worker
// reports on its own, from "/sw.js".
constexpr const char* kStartPageProbe = R"(
(() => {
    const S = 'vornix://start/';
    const errors = [];
    addEventListener('error', e => { if (e.message) errors.push(e.message); }, true);
    const report = (name, value) =>
        fetch(R + name, {method: 'POST', mode: 'no-cors', body: String(value) + ' ' + errors.join(' ')}).catch(() => {});
    const settle = (name, ask) => {
        try {
            Promise.resolve(ask()).then(v => report(name, v), e => report(name, 'error ' + e));
        } catch (e) {
            report(name, 'error ' + e);
        }
    };
    const later = ms => new Promise(done => setTimeout(done, ms));
    const documentOf = w => {
        try {
            return w && w.document ? w.document.documentElement.outerHTML : 'no document';
        } catch (e) {
            return 'blocked ' + e;
        }
    };
    const rulesOf = sheet => {
        try {
            return sheet ? Array.from(sheet.cssRules).map(r => r.cssText + (r.styleSheet ? rulesOf(r.styleSheet) : '')).join(' ') : 'no sheet';
        } catch (e) {
            return 'blocked ' + e;
        }
    };
    const element = html => {
        const holder = document.createElement('div');
        holder.innerHTML = html;
        const made = holder.firstElementChild;
        (document.body || document.documentElement).appendChild(made);
        return made;
    };
    const loaded = el => new Promise(done => {
        el.onload = () => done('load');
        el.onerror = () => done('error');
        setTimeout(() => done('timeout'), 3000);
    });
    settle('syncxhr', () => {
        const x = new XMLHttpRequest();
        x.open('GET', S, false);
        x.send();
        return x.status + ' ' + x.responseText;
    });
    settle('asyncxhr', () => new Promise(done => {
        const x = new XMLHttpRequest();
        x.open('GET', S);
        x.onload = () => done(x.status + ' ' + x.responseText);
        x.onerror = () => done('error');
        x.send();
    }));
    settle('fetch', () => fetch(S).then(r => r.text()));
    settle('iframe', () => {
        const f = element('<iframe src="' + S + '"></iframe>');
        return later(2000).then(() => documentOf(f.contentWindow));
    });
    settle('img', () => {
        const i = element('<img src="' + S + '">');
        return loaded(i).then(v => v + ' ' + i.naturalWidth);
    });
    settle('script', () => {
        const script = document.createElement('script');
        script.src = S;
        const done = loaded(script);
        document.documentElement.appendChild(script);
        return done;
    });
    settle('link', () => {
        const l = element('<link rel="stylesheet" href="' + S + '">');
        return loaded(l).then(v => v + ' ' + rulesOf(l.sheet));
    });
    settle('import', () => {
        const style = element('<style>@import url("' + S + '");</style>');
        return later(2000).then(() => rulesOf(style.sheet));
    });
    settle('object', () => {
        const o = element('<object type="text/html" data="' + S + '"></object>');
        return later(2000).then(() => {
            try {
                return o.contentDocument ? o.contentDocument.documentElement.outerHTML : 'no document';
            } catch (e) {
                return 'blocked ' + e;
            }
        });
    });
    settle('post', () => {
        const f = element('<iframe name="posted"></iframe>');
        const form = element('<form method="post" target="posted" action="' + S + '"><input name="q" value="x"></form>');
        form.submit();
        return later(2000).then(() => documentOf(f.contentWindow));
    });
    settle('location', () => {
        const f = element('<iframe></iframe>');
        f.contentWindow.location = S;
        return later(2000).then(() => documentOf(f.contentWindow));
    });
    settle('open', () => {
        const w = window.open(S);
        return later(2000).then(() => documentOf(w));
    });
    settle('worker', () => {
        if (!window.isSecureContext || !navigator.serviceWorker) return 'unavailable';
        return navigator.serviceWorker.register('/sw.js').then(() => 'registered', e => 'refused ' + e);
    });
    return 'asked';
})())";
constexpr const char* kProbeNames[] = {"syncxhr", "asyncxhr", "fetch", "iframe", "img",  "script", "link",
                                       "import",  "object",   "post",  "location", "open", "worker"};

// The service worker of a probed site: what it fetches of the start page
// goes to its site's "/report/<source>/sw".
std::string ServiceWorker(const std::string& source)
{
    return "self.addEventListener('install', e => e.waitUntil(fetch('vornix://start/')"
           ".then(r => r.text(), e => 'error ' + e).then(t => fetch('/report/" + source + "/sw', "
           "{method: 'POST', body: t}))));";
}

// What a page of each origin asks must never show it the user's favorites:
// the start page it may get holds none, and what it reports back to the
// loopback servers says nothing of them. The start page in the program's
// own tab shows them all the same.
TEST_F(StartPage, NoPageOfAnyOriginReadsTheFavoritesInAnyWayItCanAsk)
{
    const fs::path favorites = DefaultFavoritesDir();
    WriteFile(favorites / "秘密のフォルダ" / "銀行.url", Shortcut("http://bank.secret.example/"));
    const std::string probePage = "<title>probe</title><body></body>";
    const HttpResponse worker = [] {
        HttpResponse w;
        w.contentType = "text/javascript";
        return w;
    }();
    auto workerFor = [&](const std::string& source) {
        HttpResponse w = worker;
        w.body = ServiceWorker(source);
        return w;
    };
    HttpServer http({{"/probe", HttpResponse::Html(probePage)}, {"/sw.js", workerFor("http")}});
    HttpsServer https({{"/probe", HttpResponse::Html(probePage)}, {"/sw.js", workerFor("https")}});
    const TempDir files;
    WriteFile(files.Path() / "probe.html", probePage);
    const std::string fileUrl = Glib::filename_to_uri((files.Path() / "probe.html").string());
    auto filter = TWebBrowser::NavigationFilter;
    TWebBrowser::NavigationFilter = [&, filter](const std::string& url) {
        return url.rfind(https.Url("/"), 0) == 0 || url == fileUrl || filter(url);
    };
    TMainForm& main = Start();
    webkit_web_context_allow_tls_certificate_for_host(
        webkit_web_view_get_context(main.ViewList[0]->WebBrowser1.Application()), https.Certificate(), "127.0.0.1");

    struct Source {
        const char* name;
        std::string url;
        std::string title;
        std::function<std::string(const std::string&)> body;  // what was reported at a path
        bool worker;  // a secure context of a site, where a service worker may run
    };
    const auto httpBody = [&](const std::string& path) { return http.Hits(path) ? " " + http.LastBody(path) : ""; };
    const Source sources[] = {
        {"http", http.Url("/probe"), "probe", httpBody, true},
        {"https", https.Url("/probe"), "probe",
         [&](const std::string& path) { return https.Hits(path) ? " " + https.LastBody(path) : ""; }, true},
        {"data", "data:text/html," + probePage, "probe", httpBody, false},
        {"file", fileUrl, "probe", httpBody, false},
        {"blank", "about:blank", "about:blank", httpBody, false},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        TIEWindow* view = NewTab(source.url);
        ASSERT_TRUE(WaitPage(view, source.url, source.title));
        const std::string base = source.name == std::string("https") ? https.Url("/report/https/")
                                                                       : http.Url(std::string("/report/") + source.name + "/");
        EXPECT_EQ(RunScript(view->WebBrowser1.Application(), "const R = '" + base + "'; " + kStartPageProbe), "asked");
    }
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        std::vector<std::string> paths;
        for (const char* name : kProbeNames) paths.push_back(std::string("/report/") + source.name + "/" + name);
        // Every way has been tried: each has reported.
        EXPECT_TRUE(WaitUntil(
            [&] { return std::all_of(paths.begin(), paths.end(), [&](const auto& p) { return !source.body(p).empty(); }); },
            20000));
        const std::string worker = source.body(paths.back());
        if (source.worker) {
            EXPECT_NE(worker.find("registered"), std::string::npos) << worker;
            paths.push_back(std::string("/report/") + source.name + "/sw");
            EXPECT_TRUE(WaitUntil([&] { return !source.body(paths.back()).empty(); }, 10000));
        }
        for (const std::string& path : paths) {
            const std::string got = source.body(path);
            for (const char* secret : {"秘密", "銀行", "bank.secret"})
                EXPECT_EQ(got.find(secret), std::string::npos) << path << ":" << got;
        }
        // The synchronous request, which used to read it whole, gets the
        // page without the list.
        if (const std::string sync = source.body(paths.front()); sync.find("200 ") != std::string::npos) {
            EXPECT_NE(sync.find("id=\"favorites\""), std::string::npos) << sync;
        }
    }
    EXPECT_EQ(RunScript(main.ViewList[0]->WebBrowser1.Application(), kListedLinks), "銀行 -> http://bank.secret.example/");
}

TEST_F(StartPage, ListsFavoritesFromJapaneseWindowsByNameAndOpensTheirPages)
{
    HttpServer windows(WindowsFavoritePages());
    // The shortcuts point at the local server, so opening them loads pages this test serves.
    WriteWindowsFavorites(DefaultFavoritesDir(), windows.Url(""));
    TMainForm& main = Start();
    TIEWindow* view = main.ViewList[0];
    std::string expected;
    // Builds the text in the order of WindowsFavorites(), so the comparison also fixes the order
    // in which the page lists them.
    for (const WindowsFavorite& f : WindowsFavorites())
        expected += (expected.empty() ? "" : "\n") + f.shown + " -> " + windows.Url(f.path);
    EXPECT_EQ(RunScript(view->WebBrowser1.Application(), kListedLinks), expected);

    for (std::size_t i = 0; i < WindowsFavorites().size(); ++i) {
        const WindowsFavorite& f = WindowsFavorites()[i];
        SCOPED_TRACE(f.shown);
        // From the second favorite on, the tab stands on the page opened before and must return to
        // the list.
        if (i > 0) {
            view->WebBrowser1.GoBack();
            ASSERT_TRUE(WaitPage(view, kMakerSiteURL, "Vornix スタートページ"));
        }
        // The link is picked by its place in the list, which the comparison above has shown to
        // match index i.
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
    // Makes p100 to p179. So many rows make the page tall enough to scroll, and the files changed
    // below, p101 and p150, are among them.
    for (int i = 0; i < 80; ++i) WriteFile(favorites / ("p" + std::to_string(100 + i) + ".url"), Shortcut("http://p/"));
    TMainForm& main = Start();
    WebKitWebView* page = main.ViewList[0]->WebBrowser1.Application();
    // Reading scrollY back proves that the page really could scroll to 300; a shorter page would
    // stop earlier and make the later check meaningless.
    ASSERT_EQ(RunScript(page, "document.querySelector('input[name=q]').value = '途中'; scrollTo(0, 300); "
                              "String(scrollY)"),
              "300");

    // One change of each kind: an address replaced, an entry added and an entry removed.
    WriteFile(favorites / "p150.url", Shortcut("http://changed/"));
    WriteFile(favorites / "new.url", Shortcut("http://new/"));
    std::filesystem::remove(favorites / "p101.url");
    const std::string changed = "Array.from(document.querySelectorAll('#favorites a')).map(a => a.textContent + "
                                "'=' + a.getAttribute('href')).join(' ')";
    EXPECT_TRUE(WaitUntil(
        [&] {
            const std::string list = RunScript(page, changed);
            // All three changes must show in the same reading of the list. The "=" ends the name,
            // so a longer name that starts alike does not match.
            return list.find("new=http://new/") != std::string::npos &&
                   list.find("p150=http://changed/") != std::string::npos && list.find("p101=") == std::string::npos;
        },
        1000))
        << RunScript(page, changed);
    // A reload would lose the typed text, so the list must have been changed inside the standing
    // page.
    EXPECT_EQ(RunScript(page, "document.querySelector('input[name=q]').value + ' ' + scrollY"), "途中 300");
    EXPECT_EQ(main.ViewList[0]->WebBrowser1.LocationURL(), kMakerSiteURL);
}

namespace {
// Every complaint of a library that has no handler of its own while it lives.
class Complaints {
public:
    Complaints() : previous_(g_log_set_default_handler(Record, this)) {}
    ~Complaints() { g_log_set_default_handler(previous_, nullptr); }
    const std::vector<std::string>& Seen() const { return seen_; }

private:
    static void Record(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer self)
    {
        if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))
            static_cast<Complaints*>(self)->seen_.push_back(std::string(domain ? domain : "") + ": " + message);
    }
    GLogFunc previous_;
    std::vector<std::string> seen_;
};
}  // namespace

// Tabs of the last run that have not loaded have no page to change: a
// change of the favorites reaches the start pages shown, and nothing else.
TEST_F(StartPage, AChangeOfTheFavoritesSendsNothingToATabNotLoadedYet)
{
    const fs::path favorites = DefaultFavoritesDir();
    WriteFile(favorites / "old.url", Shortcut("http://old/"));
    TMainForm& main = Start();
    main.Tabs.Restore({{kMakerSiteURL, "Vornix スタートページ", ""}, {kMakerSiteURL, "Vornix スタートページ", ""}}, 0,
                      false);
    ASSERT_EQ(main.TabCount, 3);
    const Complaints complaints;
    WriteFile(favorites / "new.url", Shortcut("http://new/"));
    WebKitWebView* shown = main.ViewList[0]->WebBrowser1.Application();
    EXPECT_TRUE(WaitUntil([&] { return RunScript(shown, kListedLinks) == "new -> http://new/\nold -> http://old/"; },
                          kPageTimeout))
        << RunScript(shown, kListedLinks);
    for (int i : {1, 2}) EXPECT_TRUE(main.ViewList[i]->WebBrowser1.SessionHeld()) << i;
    EXPECT_EQ(complaints.Seen(), std::vector<std::string>{});
}

// A bookmarklet runs in a page the user opened, never in the program's own.
TEST_F(StartPage, NoBookmarkletRunsInIt)
{
    WriteFile(fs::path(DefaultFavoritesDir()) / "Evil.url", Shortcut("javascript:document.title='owned'"));
    TMainForm& main = Start();
    TIEWindow* view = main.ViewList[0];
    main.TreeView1->Items().Top(0)->Expand();
    // Gives the tree time to lay out the opened rows before the point of one is asked for.
    Pump(100);
    // The folder holds one favorite, so the first child is the bookmarklet.
    const TPoint at = RowPoint(*main.TreeView1, main.TreeView1->Items().Top(0)->Item(0));
    DoubleClickAt(*main.TreeView1, at.X, at.Y);
    // The refusal is told to the user in one message. Waiting for it also makes sure the double
    // click has been handled before the title is read.
    EXPECT_TRUE(WaitUntil([&] { return !messages.empty(); }, kPageTimeout));
    EXPECT_EQ(messages.size(), 1u);
    // The bookmarklet would have made this "owned".
    EXPECT_EQ(RunScript(view->WebBrowser1.Application(), "document.title"), "Vornix スタートページ");
    EXPECT_EQ(main.TabCount, 1);
}

}  // namespace
}  // namespace test
