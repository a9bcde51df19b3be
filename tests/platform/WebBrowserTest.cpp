// The browser wrapper against the real engine, with pages from a server in
// this process on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <glibmm/exceptionhandler.h>
#include <gtkmm/button.h>
#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

#include "platform/vcl/Application.h"
#include "platform/web/WebBrowser.h"
#include "platform/web/WebBrowserDownload.h"
#include "platform/web/WebContext.h"
#include "support/Fixtures.h"
#include "support/HttpServer.h"
#include "support/HttpsServer.h"
#include "support/RunScript.h"
#include "support/WaitUntil.h"
#include "support/WebProcesses.h"

namespace {

using test::HttpResponse;
using test::RunScript;
using test::WaitUntil;

constexpr int kTimeout = 10000;

// Where the shared web context keeps its data in this test process: a fresh
// folder, set before the first browser makes the context.
const test::TempDir& DataHome()
{
    // Both statics are set up once, in this order, on the first call. Later calls only return the
    // same folder, so every test of the process shares one data folder, and the cookie test finds
    // the store through this function.
    static const test::TempDir dir;
    static const bool set = setenv("XDG_DATA_HOME", dir.Path().c_str(), 1) == 0;
    (void)set;
    return dir;
}

// Everything a browser reported.
struct Events {
    // Each list grows in the order the events came. Tests clear a list or note its size before a
    // step, and so tell that step's events from earlier ones.
    std::vector<std::string> titles;
    std::vector<std::string> status;
    std::vector<std::string> completed;
    std::vector<std::pair<int, bool>> commands;

    // The handlers keep the address of this object. It must stay where it is and outlive the
    // browser: a copy would receive nothing, and a browser that reports after its Events is gone
    // would write into freed memory.
    void Bind(TWebBrowser& b)
    {
        b.OnTitleChange = [this](const std::string& t) { titles.push_back(t); };
        b.OnStatusTextChange = [this](const std::string& t) { status.push_back(t); };
        b.OnNavigateComplete2 = [this](const std::string& u) { completed.push_back(u); };
        b.OnCommandStateChange = [this](int c, bool e) { commands.emplace_back(c, e); };
    }
};


// Title of the page shown when a load fails or a web process ends. After a failed load the status
// line carries the same words, so tests compare both against it.
constexpr const char* kCannotShow = "ページを表示できません";

// Asks the engine's view directly. `b.Application()` is that WebKit view, not the global
// `Application()` whose sinks the download tests replace.
bool Loading(TWebBrowser& b)
{
    return webkit_web_view_is_loading(b.Application());
}

class WebBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The checks of SetUp run in a fixed order: display first, then the data folder, then the
        // browser. Events are bound before anything navigates, so not even the first report is
        // lost.
        REQUIRE_DISPLAY();
        DataHome();
        browser = std::make_unique<TWebBrowser>();
        events.Bind(*browser);
        window = std::make_unique<Gtk::Window>();
        window->set_default_size(640, 480);
        window->add(browser->Widget());
        // The view must be shown before a test sends it input: MovePointer and the click test take
        // its GdkWindow, which a widget has only once it is realized.
        window->show_all();
    }

    // Navigates and waits until the page has loaded.
    void Load(const std::string& url)
    {
        // Counted before Navigate, so that the completion of an earlier page can't end the wait.
        // Both halves of the condition are needed, because the address is reported as complete
        // while the page may still be loading. A failed ASSERT here leaves only Load; the test
        // that called it goes on.
        const size_t before = events.completed.size();
        browser->Navigate(url);
        ASSERT_TRUE(WaitUntil([&] { return events.completed.size() > before && !Loading(*browser); }, kTimeout))
            << url;
    }

    // The text the page shows.
    std::string BodyText() { return RunScript(browser->Application(), "document.body.innerText"); }

    // Lets the engine's events of the moment arrive.
    static void Pump()
    {
        // The clock counts microseconds, so this is 200 ms from now. The condition stays false
        // until then, which keeps the wait running while events come in. Tests call this before
        // checking that something did not happen, where there is no event to wait for.
        const gint64 until = g_get_monotonic_time() + 200 * 1000;
        WaitUntil([&] { return g_get_monotonic_time() > until; }, 1000);
    }

    Events events;  // outlives the browser that reports to it
    // Made once the display is known to be there.
    std::unique_ptr<TWebBrowser> browser;
    // Being the last member, the window is destroyed first, while the browser whose widget it
    // holds still exists; then the browser goes, then the events.
    std::unique_ptr<Gtk::Window> window;
};

TEST_F(WebBrowserTest, TitleIsThePageTitleOrTheUrlWhenThePageHasNone)
{
    test::HttpServer server({
        {"/titled", HttpResponse::Html("<title>日本語のページ</title><p>text")},
        {"/untitled", HttpResponse::Html("<p>no title")},
    });
    // Before the first navigation both are empty strings, not `about:blank` or some default title.
    EXPECT_EQ(browser->LocationURL(), "");
    EXPECT_EQ(browser->LocationName(), "");

    const struct {
        std::string path;
        std::string title;
    } cases[] = {
        {"/titled", "日本語のページ"},
        {"/untitled", server.Url("/untitled")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        events.titles.clear();
        Load(server.Url(c.path));
        // The title may arrive after the load has ended, so it gets a wait of its own. Comparing
        // the whole list then also shows that a titled page did not first report its address as a
        // title.
        ASSERT_TRUE(WaitUntil([&] { return !events.titles.empty(); }, kTimeout));
        EXPECT_EQ(events.titles, std::vector<std::string>{c.title});
        EXPECT_EQ(browser->LocationName(), c.title);
        EXPECT_EQ(browser->LocationURL(), server.Url(c.path));
    }
}

// Printed to a file, a page goes into the user's documents folder (the
// home folder where the desktop names none), named after its title.
TEST_F(WebBrowserTest, PrintingToAFileOffersTheDocumentsFolderAndThePagesTitle)
{
    using namespace test;
    // The colon and the slash in the title can't stay in the file name: both become underscores,
    // so `報告: 1/2` is expected as `報告_ 1_2.pdf`.
    HttpServer server({{"/page", HttpResponse::Html("<meta charset=utf-8><title>報告: 1/2</title>")}});
    Load(server.Url("/page"));
    ASSERT_TRUE(WaitUntil([&] { return browser->LocationName() == "報告: 1/2"; }, kTimeout)) << browser->LocationName();
    const test::TempDir dir;
    const fs::path home = dir.Path();
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    const auto uri = [](const fs::path& path) {
        gchar* u = g_filename_to_uri(path.c_str(), nullptr, nullptr);
        const std::string s = u;
        g_free(u);
        return s;
    };
    const fs::path dirs = home / ".config" / "user-dirs.dirs";
    // GLib keeps the user's special folders in a cache, so each change to the environment or to
    // user-dirs.dirs needs a reload before it is seen. At this point the file doesn't exist yet,
    // and the home folder is the fallback.
    g_reload_user_special_dirs_cache();
    // GLib reads the home folder once per process.
    EXPECT_EQ(browser->PrintFileURI(), uri(fs::path(g_get_home_dir()) / "報告_ 1_2.pdf"));
    WriteFile(dirs, "XDG_DOCUMENTS_DIR=\"" + (home / "文書").string() + "\"\n");
    g_reload_user_special_dirs_cache();
    fs::create_directories(home / "文書");
    EXPECT_EQ(browser->PrintFileURI(), uri(home / "文書" / "報告_ 1_2.pdf"));
    // The environment belongs to the whole process. Without putting it back and reloading the
    // cache, later tests would look for documents in a temporary folder of this one.
    setenv("HOME", oldHome.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    g_reload_user_special_dirs_cache();
}

TEST_F(WebBrowserTest, AnUntitledDocumentIsReportedAtTheFirstLoadsStartAndAtEveryNewDocument)
{
    test::HttpServer server({
        {"/first", HttpResponse::Html("<title>first</title><a id='anchor' href='#part'>part</a>")},
        {"/second", HttpResponse::Html("<title>second</title>")},
    });
    std::vector<std::string> untitled;
    browser->OnUntitledDocument = [&](const std::string& url) { untitled.push_back(url); };
    Load(server.Url("/first"));
    // The very first load reports its address twice, once at the start and once for the new
    // document. Later loads report once, so the list grows from two entries to three with
    // `/second`, not to four.
    EXPECT_EQ(untitled, std::vector<std::string>(2, server.Url("/first")));
    // Moving within the document keeps its title.
    RunScript(browser->Application(), "document.getElementById('anchor').click(); 0");
    // Completion is reported for the anchor too, which gives the test something to wait for. The
    // exact list checked at the end then proves that the anchor added no entry.
    ASSERT_TRUE(WaitUntil([&] { return events.completed.back() == server.Url("/first#part"); }, kTimeout));
    Load(server.Url("/second"));
    EXPECT_EQ(untitled, (std::vector<std::string>{server.Url("/first"), server.Url("/first"), server.Url("/second")}));
}

TEST_F(WebBrowserTest, TitleSetByScriptIsRaised)
{
    test::HttpServer server({{"/page", HttpResponse::Html("<title>first</title>")}});
    Load(server.Url("/page"));
    RunScript(browser->Application(), "document.title = 'second'");
    ASSERT_TRUE(WaitUntil([&] { return !events.titles.empty() && events.titles.back() == "second"; }, kTimeout));
    EXPECT_EQ(browser->LocationName(), "second");
}

TEST_F(WebBrowserTest, NavigateCompleteGivesTheUrlAfterARedirect)
{
    test::HttpServer server({{"/final", HttpResponse::Html("<title>final</title>")}});
    test::HttpServer redirecting({{"/moved", HttpResponse::Redirect(server.Url("/final"))}});
    Load(redirecting.Url("/moved"));
    // One completion only, with the final address: the address that redirected is not reported on
    // its own.
    EXPECT_EQ(events.completed, std::vector<std::string>{server.Url("/final")});
    EXPECT_EQ(browser->LocationURL(), server.Url("/final"));
    EXPECT_EQ(redirecting.Hits("/moved"), 1);
}

TEST_F(WebBrowserTest, CommandStateFollowsTheHistoryAndIsRaisedOnlyOnChange)
{
    test::HttpServer server({
        {"/a", HttpResponse::Html("<title>a</title>")},
        {"/b", HttpResponse::Html("<title>b</title>")},
        {"/c", HttpResponse::Html("<title>c</title>")},
    });
    using Command = std::pair<int, bool>;
    constexpr int kForward = TWebBrowser::CSC_NAVIGATEFORWARD;
    constexpr int kBack = TWebBrowser::CSC_NAVIGATEBACK;

    Load(server.Url("/a"));
    // On the first page neither direction is available, which is the state a new browser starts
    // in, so no event is due.
    EXPECT_EQ(events.commands, std::vector<Command>{});
    Load(server.Url("/b"));
    EXPECT_EQ(events.commands, (std::vector<Command>{{kBack, true}}));
    Load(server.Url("/c"));  // back stays available: nothing new
    EXPECT_EQ(events.commands, (std::vector<Command>{{kBack, true}}));

    events.commands.clear();
    browser->GoBack();
    ASSERT_TRUE(WaitUntil([&] { return browser->LocationURL() == server.Url("/b") && !Loading(*browser); }, kTimeout));
    // From `/c` back to `/b` only forward changes. Back stays available because `/a` is still
    // behind, and so it is not raised again.
    EXPECT_EQ(events.commands, (std::vector<Command>{{kForward, true}}));
    browser->GoBack();
    ASSERT_TRUE(WaitUntil([&] { return browser->LocationURL() == server.Url("/a") && !Loading(*browser); }, kTimeout));
    // At `/a` nothing is left behind, so back goes off. Forward was on already and adds no second
    // event.
    EXPECT_EQ(events.commands, (std::vector<Command>{{kForward, true}, {kBack, false}}));

    events.commands.clear();
    browser->GoForward();
    ASSERT_TRUE(WaitUntil([&] { return browser->LocationURL() == server.Url("/b") && !Loading(*browser); }, kTimeout));
    // One step forward from `/a` turns back on again. Forward stays on, since `/c` is still ahead,
    // and so only one command is raised.
    EXPECT_EQ(events.commands, (std::vector<Command>{{kBack, true}}));
    EXPECT_EQ(events.completed.back(), server.Url("/b"));
}

TEST_F(WebBrowserTest, HistoryFollowsAnchorsAndPushState)
{
    test::HttpServer server({
        {"/first", HttpResponse::Html("<title>first</title>")},
        {"/page", HttpResponse::Html("<title>page</title><p id='a'>a")},
        {"/pushed", HttpResponse::Html("<title>pushed</title>")},
    });
    const std::string first = server.Url("/first"), page = server.Url("/page"), anchor = server.Url("/page#a"),
                      pushed = server.Url("/pushed");
    // Waits for both the event and the property: the last completed address and LocationURL must
    // agree, so a step that updates only one of them runs into the timeout.
    auto waitAt = [&](const std::string& url) {
        return WaitUntil(
            [&] { return !events.completed.empty() && events.completed.back() == url && browser->LocationURL() == url; },
            kTimeout);
    };
    Load(first);
    Load(page);
    RunScript(browser->Application(), "location.hash = 'a'; 0");
    ASSERT_TRUE(waitAt(anchor));
    RunScript(browser->Application(), "history.pushState(null, '', '/pushed'); 0");
    ASSERT_TRUE(waitAt(pushed));
    EXPECT_EQ(events.completed, (std::vector<std::string>{first, page, anchor, pushed}));

    // Step by step back over the entries of one document to the first page.
    for (const std::string& url : {anchor, page, first}) {
        SCOPED_TRACE(url);
        browser->GoBack();
        ASSERT_TRUE(waitAt(url)) << browser->LocationURL();
    }
    ASSERT_TRUE(WaitUntil([&] { return !Loading(*browser); }, kTimeout));
    // Quick steps add up, also across the entries of one document.
    for (int i = 0; i < 3; ++i) browser->GoForward();
    ASSERT_TRUE(waitAt(pushed));
    ASSERT_TRUE(WaitUntil([&] { return !Loading(*browser); }, kTimeout));
    // One step back from here lands on the anchor only if the position was kept right through the
    // quick steps.
    browser->GoBack();
    ASSERT_TRUE(waitAt(anchor));
}

TEST_F(WebBrowserTest, HistoryAndReloadDoNothingBeforeTheFirstNavigate)
{
    // With no page there is nothing to go to or load again; the calls must leave address and
    // command state untouched.
    browser->GoBack();
    browser->GoForward();
    browser->Refresh();
    EXPECT_EQ(browser->LocationURL(), "");
    EXPECT_TRUE(events.commands.empty());
}

// Moves the pointer over the engine view, as the window system reports it.
void MovePointer(TWebBrowser& b, double x, double y)
{
    GtkWidget* view = GTK_WIDGET(b.Application());
    GdkWindow* window = gtk_widget_get_window(view);
    GdkEvent* event = gdk_event_new(GDK_MOTION_NOTIFY);
    // The event owns a reference to its window and gdk_event_free gives it back, so one is taken
    // here. Without it the free would drop a reference that belongs to the view.
    event->motion.window = GDK_WINDOW(g_object_ref(window));
    event->motion.send_event = TRUE;
    event->motion.time = GDK_CURRENT_TIME;
    event->motion.x = x;
    event->motion.y = y;
    // An event made by hand has no device; the seat's pointer is filled in so that it looks like
    // one from a real mouse.
    gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window))));
    // Delivered straight to the widget, so the place of the real pointer on the screen doesn't
    // matter.
    gtk_widget_event(view, event);
    gdk_event_free(event);
}

TEST_F(WebBrowserTest, StatusTextIsTheLinkUnderThePointerAndEmptyOffIt)
{
    constexpr const char* kDot = "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";
    test::HttpServer server({{"/links", HttpResponse::Html(
        "<title>links</title><body style='margin:0'>"
        "<a href='/one' style='display:block;height:100px'>one</a>"
        "<a href='/two' style='display:block;height:100px'>"
        "<img src='" + std::string(kDot) + "' style='display:block;width:50px;height:50px'></a>"
        "<div style='height:100px'>text</div>")}});
    Load(server.Url("/links"));
    // The page stacks three rows of 100 pixels: link one from 0, link two from 100, plain text
    // from 200. At y 120 and x 20 the pointer is over the image, which fills 50 by 50 pixels at
    // the top of the second link. The last step returns to the first link, to show that its text
    // is raised again after the empty one.
    const struct {
        double y;
        std::string status;
    } steps[] = {
        {50, server.Url("/one")},
        {120, server.Url("/two")},  // an image in a link
        {250, ""},
        {40, server.Url("/one")},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.y);
        // The wait is for one more report, not for the expected text, so a wrong text shows up at
        // once as a failed comparison and not as a timeout.
        const size_t before = events.status.size();
        MovePointer(*browser, 20, step.y);
        ASSERT_TRUE(WaitUntil([&] { return events.status.size() > before; }, kTimeout));
        EXPECT_EQ(events.status.back(), step.status);
    }
}

// A page that opens a new window with a script or a link to target _blank.
const std::map<std::string, HttpResponse> kOpenerPages = {
    {"/opener", HttpResponse::Html("<title>opener</title><a id='blank' href='/popup' target='_blank'>popup</a>")},
    {"/popup", HttpResponse::Html("<title>popup</title><script>document.title += ' ' + !!window.opener</script>")},
};

TEST_F(WebBrowserTest, NewWindowGoesToTheBrowserTheHandlerGivesAndLoadsThere)
{
    test::HttpServer server(kOpenerPages);
    const struct {
        const char* name;
        const char* script;
        // The popup page writes `!!window.opener` into its own title, which is how the test reads
        // it. In current HTML a link to `_blank` gives the new page no opener, hence `popup false`
        // for the second case.
        const char* title;  // the popup knows its opener unless the link denies it
    } cases[] = {
        {"window.open", "window.open('/popup'); 0", "popup true"},
        {"target _blank", "document.getElementById('blank').click(); 0", "popup false"},
    };
    // Windows that scripts open on their own: the user's press is no part of this.
    browser->PopupsAllowed = [](const std::string&) { return true; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(server.Url("/opener"));
        std::unique_ptr<TWebBrowser> popup;
        Events popupEvents;
        // The browser is made only when the engine asks for a window, and its view is handed over
        // through `ppDisp`. From there the engine loads the address into it; the test never calls
        // Navigate on the popup.
        browser->OnNewWindow2 = [&](WebKitWebView*& ppDisp, bool& cancel) {
            popup = std::make_unique<TWebBrowser>();
            popupEvents.Bind(*popup);
            ppDisp = popup->Application();
        };
        // The `; 0` at the end of the scripts gives them a plain number as their result, in place
        // of whatever the last call returns, such as a window.
        RunScript(browser->Application(), c.script);
        ASSERT_TRUE(WaitUntil([&] { return popup && !popupEvents.titles.empty(); }, kTimeout));
        EXPECT_EQ(popupEvents.titles.back(), c.title);
        EXPECT_EQ(popupEvents.completed, std::vector<std::string>{server.Url("/popup")});
        EXPECT_EQ(popup->LocationURL(), server.Url("/popup"));
        // The opener must stay where it was: the popup's address belongs to the new browser alone.
        EXPECT_EQ(browser->LocationURL(), server.Url("/opener"));
    }
}

TEST_F(WebBrowserTest, NoWindowOpensWhenTheHandlerCancelsOrGivesNoBrowser)
{
    test::HttpServer server(kOpenerPages);
    std::unique_ptr<TWebBrowser> made;
    // Each case ends with `window.open` giving null to the page. A handler may refuse by setting
    // `cancel`, by leaving the view unset, by returning the view that asked, or by throwing.
    const struct {
        const char* name;
        std::function<void(WebKitWebView*&, bool&)> handler;
    } cases[] = {
        {"no handler", nullptr},
        {"no browser", [](WebKitWebView*&, bool&) {}},
        {"cancel", [](WebKitWebView*&, bool& cancel) { cancel = true; }},
        {"browser and cancel",
         [&](WebKitWebView*& ppDisp, bool& cancel) {
             // Kept outside the handler, so that the test can look afterwards whether anything was
             // loaded into a browser that was made and then cancelled.
             made = std::make_unique<TWebBrowser>();
             ppDisp = made->Application();
             cancel = true;
         }},
        {"the requesting browser itself", [&](WebKitWebView*& ppDisp, bool&) { ppDisp = browser->Application(); }},
        {"a handler that throws", [](WebKitWebView*&, bool&) { throw std::runtime_error("no window"); }},
    };
    browser->PopupsAllowed = [](const std::string&) { return true; };
    int thrown = 0;
    // Glib calls this while the exception is active: the bare `throw` raises it again so that its
    // type can be caught. Other types leave the handler and pass on to the next one.
    auto handlerId = Glib::add_exception_handler([&] {
        try {
            throw;
        } catch (const std::runtime_error&) {
            ++thrown;
        }
    });
    Load(server.Url("/opener"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        browser->OnNewWindow2 = c.handler;
        EXPECT_EQ(RunScript(browser->Application(), "String(window.open('/popup') === null)"), "true");
    }
    // Removed before the test ends, because the handler writes to the local `thrown`. One
    // exception is expected, from the last case alone.
    handlerId.disconnect();
    EXPECT_EQ(thrown, 1);
    // No request reached the server in any case, so a refused window is never loaded and then
    // thrown away.
    EXPECT_EQ(server.Hits("/popup"), 0);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->LocationURL(), "");
    EXPECT_EQ(browser->LocationURL(), server.Url("/opener"));
}

TEST_F(WebBrowserTest, AWindowAScriptOpensUnaskedIsBlockedAndToldUnlessItsSiteIsAllowed)
{
    test::HttpServer server(kOpenerPages);
    Load(server.Url("/opener"));
    std::vector<std::string> blocked, asked;
    std::unique_ptr<TWebBrowser> popup;
    browser->OnPopupBlocked = [&](const std::string& url) { blocked.push_back(url); };
    browser->OnNewWindow2 = [&](WebKitWebView*& ppDisp, bool&) {
        popup = std::make_unique<TWebBrowser>();
        ppDisp = popup->Application();
    };
    // No PopupsAllowed is set and no user input came first, so the window is refused. The blocked
    // address is told in full, and OnNewWindow2 is not called at all: `popup` stays empty.
    EXPECT_EQ(RunScript(browser->Application(), "String(window.open('/popup') === null)"), "true");
    EXPECT_EQ(blocked, std::vector<std::string>{server.Url("/popup")});
    EXPECT_FALSE(popup);

    browser->PopupsAllowed = [&](const std::string& origin) {
        asked.push_back(origin);
        return true;
    };
    EXPECT_EQ(RunScript(browser->Application(), "String(window.open('/popup') === null)"), "false");
    // The question names an origin, not a full address, so one answer can hold for a whole site.
    // The path `/opener` must not appear in it.
    EXPECT_EQ(asked, std::vector<std::string>{TWebBrowser::OriginOf(server.Url("/"))});
    EXPECT_TRUE(popup);
    // Still the one entry from the first attempt: an allowed window is not reported as blocked.
    EXPECT_EQ(blocked.size(), 1u);
}

TEST(WebBrowserOrigin, IsTheSchemeHostAndPortOfAnAddress)
{
    const struct {
        const char* url;
        const char* origin;
    } cases[] = {
        {"http://127.0.0.1:8080/a?b#c", "http://127.0.0.1:8080"},
        {"https://example.test/", "https://example.test"},
        {"https://user:pw@example.test:8443/x", "https://example.test:8443"},
        {"about:blank", ""},
        {"file:///tmp/a.html", ""},
        {"not an address", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TWebBrowser::OriginOf(c.url), c.origin) << c.url;
}

// The script dialogs any view asks for while it lives.
class DialogLog {
public:
    // The class must be referenced before the lookup: a signal has no id until its class is
    // initialised. The initialisers run in the order the members are declared, so moving `class_`
    // below `signal_` would break this. An emission hook sees the signal on any view, without a
    // connection to each.
    DialogLog()
        : class_(g_type_class_ref(WEBKIT_TYPE_WEB_VIEW)),
          signal_(g_signal_lookup("script-dialog", WEBKIT_TYPE_WEB_VIEW)),
          hook_(g_signal_add_emission_hook(signal_, 0, Seen, this, nullptr))
    {
    }
    ~DialogLog()
    {
        // The hook holds a pointer to this object, so it has to be removed before the object goes;
        // only then is the class reference given back.
        g_signal_remove_emission_hook(signal_, hook_);
        g_type_class_unref(class_);
    }
    std::vector<WebKitScriptDialogType> types;

private:
    static gboolean Seen(GSignalInvocationHint*, guint, const GValue* params, gpointer self)
    {
        // The first parameter is the view that emitted the signal, so the dialog is the second.
        auto* dialog = static_cast<WebKitScriptDialog*>(g_value_get_boxed(&params[1]));
        static_cast<DialogLog*>(self)->types.push_back(webkit_script_dialog_get_dialog_type(dialog));
        // TRUE keeps the hook installed. FALSE would remove it after the first dialog.
        return TRUE;
    }
    gpointer class_;
    guint signal_;
    gulong hook_;
};

TEST_F(WebBrowserTest, SilentAnswersScriptDialogsAndDeniesPermissions)
{
    // Each script writes the answer it got into the title, where the test can read it: a silent
    // browser answers confirm with false and prompt with null, not with the offered default.
    // Geolocation is a permission request and no script dialog, so its list is empty.
    const struct {
        const char* name;
        std::string script;
        std::string title;
        std::vector<WebKitScriptDialogType> dialogs;
    } cases[] = {
        {"alert", "alert('x'); document.title = 'after alert'", "after alert", {WEBKIT_SCRIPT_DIALOG_ALERT}},
        {"confirm", "document.title = 'confirm ' + confirm('x')", "confirm false", {WEBKIT_SCRIPT_DIALOG_CONFIRM}},
        {"prompt", "document.title = 'prompt ' + prompt('x', 'given')", "prompt null", {WEBKIT_SCRIPT_DIALOG_PROMPT}},
        {"geolocation",
         "navigator.geolocation.getCurrentPosition(p => document.title = 'located',"
         " e => document.title = 'geolocation ' + (e.code == e.PERMISSION_DENIED ? 'denied' : e.code))",
         "geolocation denied",
         {}},
    };
    browser->SetSilent(true);
    EXPECT_TRUE(browser->Silent());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::HttpServer server({{"/page", HttpResponse::Html("<script>" + c.script + "</script>")}});
        // Made anew for each case, so its list starts empty. The engine still raises the dialog in
        // silent mode; what is tested is that it gets its answer without a user.
        DialogLog dialogs;
        events.titles.clear();
        Load(server.Url("/page"));
        EXPECT_TRUE(WaitUntil([&] { return !events.titles.empty() && events.titles.back() == c.title; }, kTimeout));
        EXPECT_EQ(dialogs.types, c.dialogs);
    }
}

TEST_F(WebBrowserTest, SilentLetsAPageThatAsksBeforeUnloadBeLeft)
{
    test::HttpServer server({
        {"/holding", HttpResponse::Html("<title>holding</title>"
                                        "<script>onbeforeunload = e => { e.preventDefault(); return 'stay'; }</script>")},
        {"/next", HttpResponse::Html("<title>next</title>")},
    });
    browser->SetSilent(true);
    Load(server.Url("/holding"));
    // The engine asks only on pages the user has used.
    MovePointer(*browser, 20, 20);
    GtkWidget* view = GTK_WIDGET(browser->Application());
    // One press and one release at the same point make a click. As in MovePointer, each event
    // needs its own reference to the view's window, because each is freed on its own.
    for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
        GdkEvent* click = gdk_event_new(type);
        click->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view)));
        click->button.x = click->button.y = 20;
        click->button.button = 1;
        gdk_event_set_device(click, gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(view))));
        gtk_widget_event(view, click);
        gdk_event_free(click);
    }
    // The result has to come back from the page, which gives it the chance to handle the click
    // before it is left.
    RunScript(browser->Application(), "0");
    DialogLog dialogs;
    Load(server.Url("/next"));
    EXPECT_EQ(browser->LocationURL(), server.Url("/next"));
    // The dialog must have been raised: otherwise the load would succeed simply because the page
    // never asked, and the silent answer would go untested.
    EXPECT_EQ(dialogs.types, std::vector<WebKitScriptDialogType>{WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM});
}


TEST_F(WebBrowserTest, AnEndedWebProcessShowsAFailedPageAndTheBrowserGoesOn)
{
    test::HttpServer server({
        {"/a", HttpResponse::Html("<title>a</title>")},
        {"/b", HttpResponse::Html("<title>b</title>")},
    });
    const std::string failed = "ページを表示できません";
    // Clears the titles first, so that the title of an earlier failed page can't end the wait. The
    // address must still be that of the lost page, since Refresh depends on it.
    auto endWebProcess = [&] {
        events.titles.clear();
        webkit_web_view_terminate_web_process(browser->Application());
        ASSERT_TRUE(WaitUntil([&] { return !events.titles.empty() && events.titles.back() == failed; }, kTimeout));
        EXPECT_EQ(browser->LocationURL(), server.Url("/a"));
    };

    Load(server.Url("/a"));
    endWebProcess();
    // Refresh loads the page that was lost; it can be lost again.
    browser->Refresh();
    ASSERT_TRUE(WaitUntil([&] { return events.titles.back() == "a"; }, kTimeout));
    // One request from Load and one from Refresh. A third would mean that the page was loaded
    // again on its own when its process ended.
    EXPECT_EQ(server.Hits("/a"), 2);
    endWebProcess();

    // A new address must also work from the failed page, without a Refresh in between.
    Load(server.Url("/b"));
    ASSERT_TRUE(WaitUntil([&] { return events.titles.back() == "b"; }, kTimeout));
    EXPECT_EQ(browser->LocationURL(), server.Url("/b"));
}

// The web processes' memory is limited: low here, looked at every second.
class MemoryLimitTest : public WebBrowserTest {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, so that the limits are in place when the browser is made.
        SetWebMemoryLimits({kLimitMiB, 1});
        WebBrowserTest::SetUp();
    }
    // The greedy page gets past this with its 19th piece: 19 times 8 MiB is 152 MiB, before
    // counting what the process needs for itself. Its script fills the arrays because memory that
    // is never written may not count as used.
    static constexpr unsigned kLimitMiB = 150;
};

// A page that takes memory without end is ended by the engine once past the
// limit, and says so; the page of another tab goes on. Its address loads
// again only when asked: a page that takes it all again at once is never
// reloaded in a loop.
TEST_F(MemoryLimitTest, APageTakingTooMuchMemoryIsEndedAndSaysSoWhileOtherPagesGoOn)
{
    // 8 MiB more every 25 ms, 320 MiB at the most: never far past the limit.
    test::HttpServer server({
        {"/greedy", HttpResponse::Html("<title>greedy</title><script>const kept = []; const grow = () => { "
                                       "kept.push(new Uint8Array(8 << 20).fill(1)); "
                                       "if (kept.length < 40) setTimeout(grow, 25); }; grow();</script>")},
        {"/calm", HttpResponse::Html("<title>calm</title>")},
    });
    TWebBrowser other;
    Gtk::Window otherWindow;
    otherWindow.add(other.Widget());
    otherWindow.show_all();
    other.Navigate("http://localhost:" + std::to_string(server.Port()) + "/calm");
    ASSERT_TRUE(WaitUntil([&] { return other.LocationName() == "calm" && !Loading(other); }, kTimeout));

    const std::string ended = "メモリを使いすぎたため、このページを終了しました。";
    // The first round loads the page by Navigate, the second by Refresh from the page that
    // replaced it. Each must end in the same way.
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        // Without this the message of the first round would satisfy the wait of the second.
        events.status.clear();
        if (load == 1)
            browser->Navigate(server.Url("/greedy"));
        else
            browser->Refresh();
        EXPECT_TRUE(WaitUntil(
            [&] { return std::find(events.status.begin(), events.status.end(), ended) != events.status.end(); }, 20000));
        EXPECT_TRUE(WaitUntil([&] { return BodyText().find(ended) != std::string::npos; }, kTimeout)) << BodyText();
        EXPECT_EQ(browser->LocationURL(), server.Url("/greedy"));
        // Nothing loads it again unasked.
        Pump();
        Pump();
        // The count must equal the number of the round: one request after the Navigate, two after
        // the Refresh. The two Pumps before it leave 0.4 seconds in which an unasked reload would
        // show.
        EXPECT_EQ(server.Hits("/greedy"), load);
        // The other tab's page answers, in its own process.
        EXPECT_EQ(RunScript(other.Application(), "document.title"), "calm");
    }
}

// Offers a key to the browser as the window system would report it.
bool Press(TWebBrowser& b, guint keyval, guint state, GdkEventType type = GDK_KEY_PRESS)
{
    // The key goes straight to TranslateAccelerator and not through the widget, so the result
    // tells only whether the browser took it, not what the page would do with it.
    GdkEvent* event = gdk_event_new(type);
    // Without a view there is no window to refer to, and the event is offered without one.
    if (GtkWidget* view = GTK_WIDGET(b.Application())) event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view)));
    event->key.keyval = keyval;
    event->key.state = state;
    event->key.time = GDK_CURRENT_TIME;
    const bool taken = b.TranslateAccelerator(&event->key);
    gdk_event_free(event);
    return taken;
}

TEST_F(WebBrowserTest, KeysOutsideTheAcceleratorTableAreNotTaken)
{
    test::HttpServer server({{"/page", HttpResponse::Html("<title>page</title>")}});
    Load(server.Url("/page"));
    // Modifiers must match exactly: F5 is taken, but Shift+F5 is not; Alt+Left is taken, but
    // Ctrl+Alt+Left is not. Releases never count, or each key would act twice.
    const struct {
        const char* name;
        guint keyval;
        guint state;
        GdkEventType type;
    } cases[] = {
        {"a", GDK_KEY_a, 0, GDK_KEY_PRESS},
        {"Ctrl+B", GDK_KEY_b, GDK_CONTROL_MASK, GDK_KEY_PRESS},
        {"Shift+F5", GDK_KEY_F5, GDK_SHIFT_MASK, GDK_KEY_PRESS},
        {"Ctrl+Shift+C", GDK_KEY_C, GDK_CONTROL_MASK | GDK_SHIFT_MASK, GDK_KEY_PRESS},
        {"Left", GDK_KEY_Left, 0, GDK_KEY_PRESS},
        {"Ctrl+Alt+Left", GDK_KEY_Left, GDK_CONTROL_MASK | GDK_MOD1_MASK, GDK_KEY_PRESS},
        {"F5 released", GDK_KEY_F5, 0, GDK_KEY_RELEASE},
        // Editing keys are the page's: its scripts see them, the engine edits.
        {"Ctrl+A", GDK_KEY_a, GDK_CONTROL_MASK, GDK_KEY_PRESS},
        {"Ctrl+C", GDK_KEY_c, GDK_CONTROL_MASK, GDK_KEY_PRESS},
        {"Ctrl+X", GDK_KEY_x, GDK_CONTROL_MASK, GDK_KEY_PRESS},
        {"Ctrl+V", GDK_KEY_v, GDK_CONTROL_MASK, GDK_KEY_PRESS},
        {"Esc while nothing loads", GDK_KEY_Escape, 0, GDK_KEY_PRESS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Press(*browser, c.keyval, c.state, c.type));
    }
    EXPECT_FALSE(browser->TranslateAccelerator(nullptr));
    ASSERT_TRUE(WaitUntil([&] { return !Loading(*browser); }, kTimeout));
    // Still the single request from Load, so none of the refused keys started a reload on the
    // side.
    EXPECT_EQ(server.Hits("/page"), 1);
}

TEST_F(WebBrowserTest, NothingIsTakenBeforeTheEngineViewExists)
{
    TWebBrowser unused;
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    // F5 is taken once a page is loaded, as the test of the reload keys shows, so a refusal here
    // can't come from the key itself.
    event->key.keyval = GDK_KEY_F5;
    EXPECT_FALSE(unused.TranslateAccelerator(&event->key));
    gdk_event_free(event);
}

TEST_F(WebBrowserTest, ReloadAndHistoryKeysActOnThePage)
{
    test::HttpServer server({
        {"/a", HttpResponse::Html("<title>a</title>")},
        {"/b", HttpResponse::Html("<title>b</title>")},
    });
    Load(server.Url("/a"));
    Load(server.Url("/b"));
    // The steps build on each other: three reloads stay on `/b`, then the history goes to `/a` and
    // forward again. With caps lock the key arrives as a capital R with the lock bit set, and
    // neither may stop it from matching Ctrl+R.
    const struct {
        const char* name;
        guint keyval;
        guint state;
        std::string url;  // where the browser is afterwards
        bool reload;      // the page came from the server again
    } steps[] = {
        {"F5", GDK_KEY_F5, 0, server.Url("/b"), true},
        {"Ctrl+R", GDK_KEY_r, GDK_CONTROL_MASK, server.Url("/b"), true},
        {"Ctrl+R with caps lock", GDK_KEY_R, GDK_CONTROL_MASK | GDK_LOCK_MASK, server.Url("/b"), true},
        {"Alt+Left", GDK_KEY_Left, GDK_MOD1_MASK, server.Url("/a"), false},
        {"Alt+Right", GDK_KEY_Right, GDK_MOD1_MASK, server.Url("/b"), false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const size_t before = events.completed.size();
        const int hits = server.Hits("/b");
        EXPECT_TRUE(Press(*browser, step.keyval, step.state));
        ASSERT_TRUE(WaitUntil([&] { return events.completed.size() > before && !Loading(*browser); }, kTimeout));
        EXPECT_EQ(browser->LocationURL(), step.url);
        // Only for reloads is the request count checked. Steps through the history may be served
        // without the server, so for them the address is enough.
        if (step.reload) {
            EXPECT_EQ(server.Hits("/b"), hits + 1);
        }
    }
}

TEST_F(WebBrowserTest, ContainsWindowCountsWhatIsInsideTheBrowserWidgetOnly)
{
    Gtk::Button elsewhere("elsewhere");
    GtkWidget* box = GTK_WIDGET(browser->Widget().gobj());
    EXPECT_FALSE(browser->ContainsWindow(nullptr));
    // The browser's own box doesn't count as inside itself; only what lies below it does.
    EXPECT_FALSE(browser->ContainsWindow(box));
    EXPECT_FALSE(browser->ContainsWindow(GTK_WIDGET(window->gobj())));
    EXPECT_FALSE(browser->ContainsWindow(GTK_WIDGET(elsewhere.gobj())));
    EXPECT_TRUE(browser->ContainsWindow(GTK_WIDGET(browser->Application())));
    TWebBrowser other;
    // The view lies in a browser, but not in this one: the answer is about the one that is asked.
    EXPECT_FALSE(other.ContainsWindow(GTK_WIDGET(browser->Application())));
}

TEST_F(WebBrowserTest, CookiesAreKeptInTheUsersDataFolder)
{
    test::HttpServer server({{"/cookie", HttpResponse::Html(
        "<title>cookie</title><script>document.cookie = 'browsertestcookie=kept; max-age=3600'</script>")}});
    Load(server.Url("/cookie"));
    // The cookie has a max-age, since one without it lasts only for the session and need not be
    // stored on disk. The file is written some time after the page sets the cookie, hence the
    // wait, and it is searched as raw bytes for the name.
    const test::fs::path store = DataHome().Path() / "vornix" / "cookies.sqlite";
    EXPECT_TRUE(WaitUntil([&] { return test::ReadFile(store).find("browsertestcookie") != std::string::npos; },
                          kTimeout));
}

TEST_F(WebBrowserTest, ABrowserDestroyedWhileItsPageLoadsLeavesTheOthersWorking)
{
    test::HttpServer server({
        {"/slow", HttpResponse::Html("<title>slow</title><p>" + std::string(1 << 20, 'x'))},
        {"/untitled", HttpResponse::Html("<p>no title")},
    });
    // Gone while its page loads, or while it asks the page for its title.
    for (const char* path : {"/slow", "/untitled"}) {
        auto doomed = std::make_unique<TWebBrowser>();
        doomed->OnTitleChange = [](const std::string&) { ADD_FAILURE() << "raised by a browser that is gone"; };
        doomed->Navigate(server.Url(path));
        // For `/slow` the condition is true at once, so the browser is destroyed in the middle of
        // its load, with a body of 1 MiB still coming. For `/untitled` the load is waited for, and
        // the browser goes right after it.
        WaitUntil([&] { return path == std::string("/slow") || !Loading(*doomed); }, kTimeout);
        doomed.reset();
    }
    Load(server.Url("/untitled"));
    EXPECT_TRUE(WaitUntil([&] { return !events.titles.empty(); }, kTimeout));
    // Exactly one title, from the fixture's own browser: the shared engine still works and nothing
    // was left over from the two that are gone.
    EXPECT_EQ(events.titles, std::vector<std::string>{server.Url("/untitled")});
}


// A page of another site runs in a web process of its own: the one the
// tab's page of the site before ran in never sees it. A page of the same
// site stays where it is. Back and forward, the history as the session
// keeps it, the zoom, find and the choice of encoding go on across the
// change.
TEST_F(WebBrowserTest, AnotherSiteGoesToAnotherWebProcessAndTheSameSiteStays)
{
    std::map<std::string, HttpResponse> pages;
    for (const char* name : {"a", "b", "c", "d"})
        pages[std::string("/") + name] = HttpResponse{
            "text/html", std::string("<title>") + name + "</title><p>word " + name + "</p><p>word</p>", 200, {}};
    test::HttpServer server(pages);
    const std::string other = "http://localhost:" + std::to_string(server.Port());
    const struct {
        std::string url;
        bool sameSite;  // as the page before
    } steps[] = {
        {server.Url("/b"), true},
        {other + "/c", false},
        {server.Url("/d"), false},
    };
    Load(server.Url("/a"));
    int process = test::ProcessOfPage(browser->Application());
    ASSERT_NE(process, 0);
    browser->ZoomIn();
    browser->ZoomIn();
    const double zoom = browser->ZoomLevel();
    ASSERT_GT(zoom, 1.0);
    const std::string width = "String(innerWidth)";
    // Zoom makes the page's inner width smaller in CSS pixels. Comparing the width as the page
    // sees it shows that the new process really draws at the zoom; ZoomLevel alone could be a
    // number the wrapper remembers.
    const std::string zoomedWidth = RunScript(browser->Application(), width);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.url);
        Load(step.url);
        const int now = test::ProcessOfPage(browser->Application());
        ASSERT_NE(now, 0);
        EXPECT_EQ(now == process, step.sameSite);
        // Each step is compared with the one just before it, not with the first page.
        process = now;
        // The new process draws the page at the tab's zoom.
        EXPECT_EQ(browser->ZoomLevel(), zoom);
        EXPECT_EQ(RunScript(browser->Application(), width), zoomedWidth);
    }

    // Find, and a choice of encoding that holds over a reload.
    browser->FindBar().Open();
    browser->FindBar().Text().set_text("word");
    // The page shown is `/d`, with the paragraphs `word d` and `word`: two matches.
    EXPECT_TRUE(WaitUntil([&] { return browser->FindBar().MatchText() == "2 件"; }, kTimeout))
        << browser->FindBar().MatchText();
    browser->FindBar().Close();
    browser->SetEncoding("EUC-JP");
    EXPECT_TRUE(WaitUntil([&] { return browser->Encoding() == "EUC-JP" && !Loading(*browser); }, kTimeout));
    browser->Refresh();
    EXPECT_TRUE(WaitUntil([&] { return !Loading(*browser); }, kTimeout));
    EXPECT_EQ(RunScript(browser->Application(), "document.characterSet"), "EUC-JP");

    // Back over both changes of site, and forward again.
    for (const char* title : {"c", "b"}) {
        browser->GoBack();
        EXPECT_TRUE(WaitUntil([&] { return browser->LocationName() == title && !Loading(*browser); }, kTimeout))
            << browser->LocationName();
    }
    browser->GoForward();
    EXPECT_TRUE(WaitUntil([&] { return browser->LocationURL() == other + "/c" && !Loading(*browser); }, kTimeout));

    // The history as a session keeps it, with its way back.
    const std::string state = browser->SessionState();
    TWebBrowser restored;
    // A window holds one child. The first browser's widget has to leave before the restored one's
    // can be shown in its place.
    window->remove();
    window->add(restored.Widget());
    window->show_all();
    restored.HoldSession(state, other + "/c", "c");
    restored.LoadSession();
    EXPECT_TRUE(WaitUntil([&] { return restored.LocationName() == "c" && !Loading(restored); }, kTimeout));
    restored.GoBack();
    EXPECT_TRUE(WaitUntil([&] { return restored.LocationName() == "b" && !Loading(restored); }, kTimeout));
    // Two steps at once from b, past c to d: quick steps must add up in a restored history as
    // well.
    restored.GoForward();
    restored.GoForward();
    EXPECT_TRUE(WaitUntil([&] { return restored.LocationName() == "d" && !Loading(restored); }, kTimeout));
    // `restored` is destroyed when the test returns, but the window lives on in the fixture, so
    // the widget is taken out first.
    window->remove();
}

TEST_F(WebBrowserTest, ACertificateErrorEndsTheLoadWithOurErrorPageAndNeverAsks)
{
    test::HttpsServer server;
    browser->SetSilent(true);
    DialogLog dialogs;
    Load(server.Url());
    ASSERT_TRUE(WaitUntil([&] { return !events.titles.empty() && events.titles.back() == "この接続は安全ではありません"; },
                          kTimeout))
        << (events.titles.empty() ? "" : events.titles.back());
    // The certificate is checked before any request is sent, so the server must not have seen one.
    EXPECT_EQ(server.requests, 0);
    EXPECT_NE(BodyText().find("証明書は自己署名"), std::string::npos) << BodyText();
    // The address stays the one that was asked for, although the page shown is the browser's own.
    EXPECT_EQ(browser->LocationURL(), server.Url());
    EXPECT_TRUE(dialogs.types.empty());
}

TEST_F(WebBrowserTest, ADownloadIsSavedWholeWhereTheUserChoosesAndNeverOverAFileUnasked)
{
    std::string data(300 * 1024, '\0');
    // The pattern repeats every 251 bytes, which fits no block size that is a power of two: a
    // block lost, doubled or swapped changes the bytes that follow. It also contains zero bytes,
    // so a copy that treats the data as text would be cut short.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 % 251);
    test::HttpServer server({
        {"/links", HttpResponse::Html("<title>links</title><a id='attachment' href='/attachment'>a</a>"
                                      "<a id='unknown' href='/unknown'>u</a>")},
        {"/attachment",
         HttpResponse{"text/plain", data, 200, {{"Content-Disposition", "attachment; filename=\"../report.txt\""}}}},
        {"/unknown", HttpResponse{"application/x-vornix-unknown", data, 200, {}}},
    });
    test::TempDir chosen;
    test::WriteFile(chosen.Path() / "kept.bin", "kept");
    struct Asked {
        std::string folder, name;
    };
    std::vector<Asked> asked;
    std::vector<std::string> answers;
    // Stands in for the file chooser and hands out the prepared answers in order. A case must list
    // as many answers as it expects questions, because the list is not checked for being empty
    // here.
    TWebBrowserDownload::SaveAsSink = [&](const std::string& folder, const std::string& name) {
        asked.push_back({folder, name});
        const std::string answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    };
    std::vector<std::string> questions;
    // Says no to every question. In the second case this refuses to replace `kept.bin`, and the
    // chooser has to come back for the second answer.
    Application().ConfirmSink = [&](const std::string&, const std::string& text) {
        questions.push_back(text);
        return false;
    };
    std::vector<std::string> status, notified;
    TWebBrowserDownload::OnStatusTextChange = [&](const std::string& text) { status.push_back(text); };
    Application().NotificationSink = [&](const std::string& title, const std::string& body) {
        notified.push_back(title + ": " + body);
    };
    Load(server.Url("/links"));

    // The server names the attachment `../report.txt`, but only `report.txt` may be offered,
    // without the way out of the folder. The second download has no name from the server and takes
    // the last part of its address.
    const struct {
        const char* link;
        std::vector<std::string> answers;
        std::string name;   // offered to the user
        std::string saved;  // where it lands
        size_t questions;   // whether to replace a file
    } cases[] = {
        {"attachment", {chosen / "report.txt"}, "report.txt", chosen / "report.txt", 0},
        {"unknown", {chosen / "kept.bin", chosen / "other.bin"}, "unknown", chosen / "other.bin", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        asked.clear();
        questions.clear();
        status.clear();
        notified.clear();
        answers = c.answers;
        RunScript(browser->Application(), std::string("document.getElementById('") + c.link + "').click(); 0");
        const std::string done = "ダウンロードが完了しました: " + c.saved;
        ASSERT_TRUE(WaitUntil([&] { return !status.empty() && status.back() == done; }, kTimeout))
            << (status.empty() ? "" : status.back());
        EXPECT_EQ(notified, std::vector<std::string>{"ダウンロードが完了しました: " + c.saved});
        EXPECT_EQ(test::ReadFile(c.saved), data);
        // One call of the chooser per answer: one for the attachment, two for the download whose
        // first choice was refused.
        ASSERT_EQ(asked.size(), c.answers.size());
        EXPECT_EQ(asked[0].name, c.name);
        EXPECT_FALSE(asked[0].folder.empty());
        EXPECT_EQ(questions.size(), c.questions);
        EXPECT_NE(std::find_if(status.begin(), status.end(),
                               [](const std::string& t) { return t.rfind("ダウンロード中: ", 0) == 0; }),
                  status.end());
    }
    // The refused file still has its old content, and the page with the links was never left for a
    // download.
    EXPECT_EQ(test::ReadFile(chosen.Path() / "kept.bin"), "kept");
    EXPECT_EQ(browser->LocationURL(), server.Url("/links"));

    // Cancelled in the chooser: nothing is saved.
    answers = {""};
    status.clear();
    notified.clear();
    RunScript(browser->Application(), "document.getElementById('unknown').click(); 0");
    ASSERT_TRUE(WaitUntil([&] { return !status.empty() && status.back() == "ダウンロードを中止しました: unknown"; },
                          kTimeout));
    EXPECT_TRUE(notified.empty());
    // The sinks are shared by the process and their lambdas hold references to locals of this
    // test, so a later download would call into variables that are gone.
    TWebBrowserDownload::SaveAsSink = nullptr;
    TWebBrowserDownload::OnStatusTextChange = nullptr;
    Application().ConfirmSink = nullptr;
    Application().NotificationSink = nullptr;
    // `kept.bin`, `report.txt` and `other.bin`. A fourth entry would be something left behind by
    // the cancelled download.
    EXPECT_EQ(std::distance(test::fs::directory_iterator(chosen.Path()), test::fs::directory_iterator()), 3);
}

}  // namespace

// The status texts in order, without the empty ones of a pointer that
// leaves a link.
std::vector<std::string> StatusTexts(const Events& events)
{
    std::vector<std::string> texts;
    for (const std::string& t : events.status)
        if (!t.empty()) texts.push_back(t);
    return texts;
}

TEST_F(WebBrowserTest, TheStatusLineFollowsALoadFromOpeningToDone)
{
    test::HttpServer server({{"/slow", HttpResponse::Html("<title>遅いページ</title>")}});
    const std::string url = server.Url("/slow");
    // The server takes the request but holds back the answer, which keeps the load in its waiting
    // state for as long as the test needs to look at it.
    server.Hold("/slow");
    browser->Navigate(url);
    ASSERT_TRUE(WaitUntil([&] { return server.Hits("/slow") == 1 && events.status.size() >= 2; }, kTimeout));
    Pump();
    // The server keeps the browser waiting.
    EXPECT_EQ(StatusTexts(events), (std::vector<std::string>{"サイト " + url + " を開いています...",
                                                              "サイト " + url + " からの応答を待っています..."}));
    server.Release("/slow");
    ASSERT_TRUE(WaitUntil([&] { return !Loading(*browser) && !events.status.empty() &&
                                       events.status.back() == "ページが表示されました"; },
                          kTimeout));
    const std::vector<std::string> texts = StatusTexts(events);
    // Opening, waiting, loading, done: one text each. A text raised twice would make the count
    // wrong, even if the last one is right.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[2], "ページ " + url + " を読み込んでいます...");
}

TEST_F(WebBrowserTest, AStoppedLoadLeavesThePageShownAndSaysSo)
{
    test::HttpServer server({
        {"/page", HttpResponse::Html("<title>page</title>")},
        {"/slow", HttpResponse::Html("<title>slow</title>")},
    });
    Load(server.Url("/page"));
    server.Hold("/slow");
    browser->Navigate(server.Url("/slow"));
    // Stop is called only once the request has arrived, so there really is a load under way to
    // stop.
    ASSERT_TRUE(WaitUntil([&] { return server.Hits("/slow") == 1; }, kTimeout));
    EXPECT_TRUE(browser->Busy());
    browser->Stop();
    ASSERT_TRUE(WaitUntil([&] { return !browser->Busy(); }, kTimeout));
    // The answer is let go after the stop. The Pump that follows gives a late one the time to show
    // up, and it must change neither the address nor the title.
    server.Release("/slow");
    Pump();
    EXPECT_EQ(events.status.back(), "読み込みを中止しました");
    EXPECT_EQ(browser->LocationURL(), server.Url("/page"));
    EXPECT_EQ(browser->LocationName(), "page");
    EXPECT_EQ(events.titles.back(), "page");
}

// An address on 127.0.0.1 where nothing listens: a server's port, free
// again once it is gone.
int FreePort()
{
    // The port is read into the result before the server is destroyed at the end of the function.
    // Callers may start a server of their own on it later.
    test::HttpServer gone({});
    return gone.Port();
}

TEST_F(WebBrowserTest, AFailedLoadShowsOurPageWhoseRetryLoadsTheAddressOnceTheServerIsThere)
{
    const int port = FreePort();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/page";
    // Load works for a failing address as well, because completion is reported for it too, with
    // the address that failed.
    Load(url);
    ASSERT_TRUE(WaitUntil([&] { return !events.titles.empty() && events.titles.back() == kCannotShow; }, kTimeout));
    ASSERT_TRUE(WaitUntil([&] { return !Loading(*browser); }, kTimeout));
    const std::string text = BodyText();
    EXPECT_NE(text.find(url), std::string::npos) << text;
    EXPECT_NE(text.find("サーバーが接続を拒否しました"), std::string::npos) << text;
    // The address stays the one that failed, as the address box shows it.
    EXPECT_EQ(browser->LocationURL(), url);
    EXPECT_EQ(events.completed.back(), url);
    EXPECT_EQ(events.status.back(), kCannotShow);

    // On the same port as before, so the retry link finds at the unchanged address what was
    // missing the first time.
    test::HttpServer server({{"/page", HttpResponse::Html("<title>back again</title>")}}, port);
    RunScript(browser->Application(), "document.getElementById('retry').click(); 0");
    ASSERT_TRUE(WaitUntil([&] { return events.titles.back() == "back again"; }, kTimeout));
    EXPECT_EQ(server.Hits("/page"), 1);
    EXPECT_EQ(browser->LocationURL(), url);
}

// The engine refuses ports it blocks by showing an empty page, not a failure.
TEST_F(WebBrowserTest, ABlockedPortShowsOurPageNotAnEmptyOne)
{
    // The engine refuses this port by itself, so it doesn't matter whether something listens
    // there.
    const std::string url = "http://127.0.0.1:9/page";
    Load(url);
    ASSERT_TRUE(WaitUntil([&] { return !events.titles.empty() && events.titles.back() == kCannotShow; }, kTimeout));
    ASSERT_TRUE(WaitUntil([&] { return !Loading(*browser); }, kTimeout));
    const std::string text = BodyText();
    EXPECT_NE(text.find("このポート番号への接続は、安全のため許可されていません。"), std::string::npos) << text;
    EXPECT_EQ(browser->LocationURL(), url);
    EXPECT_EQ(events.status.back(), kCannotShow);
}

TEST_F(WebBrowserTest, AnAddressShownOnOurErrorPageIsTextNeverMarkup)
{
    // Holds a script, entities already written out and both quote marks. Shown unescaped, the
    // script would run; unescaped once too often, `&lt;b&gt;` would turn into a real `b` element.
    const std::string url = "http://127.0.0.1:" + std::to_string(FreePort()) +
                            "/<script>document.title='injected'</script>?a=&lt;b&gt;x&amp;'\"";
    Load(url);
    ASSERT_TRUE(WaitUntil([&] { return !events.titles.empty() && events.titles.back() == kCannotShow; }, kTimeout));
    ASSERT_TRUE(WaitUntil([&] { return !Loading(*browser); }, kTimeout));
    // The engine's form of the address, with whatever it left as it was.
    const std::string shown = browser->LocationURL();
    EXPECT_NE(shown.find("&lt;b&gt;"), std::string::npos) << shown;
    // Counts scripts and `b` elements together. Zero means that no part of the address became
    // markup.
    EXPECT_EQ(RunScript(browser->Application(), "document.scripts.length + document.querySelectorAll('b').length"),
              "0");
    // Text and href are read back from the finished page, after the parser has undone the
    // escaping, so both must equal the address exactly.
    EXPECT_EQ(RunScript(browser->Application(), "document.querySelector('.address').textContent"), shown);
    EXPECT_EQ(RunScript(browser->Application(), "document.getElementById('retry').getAttribute('href')"), shown);
    EXPECT_EQ(RunScript(browser->Application(), "document.title"), kCannotShow);
}

// A page whose script never ends once it has loaded.
const std::map<std::string, HttpResponse> kBusyPages = {
    {"/busy", HttpResponse::Html("<title>busy</title><script>onload = () => setTimeout(() => { for (;;) {} }, 0)</script>")},
    {"/calm", HttpResponse::Html("<title>calm</title>")},
    {"/opener", HttpResponse::Html("<title>opener</title>")},
};

TEST_F(WebBrowserTest, AClosedBrowsersWebProcessEndsAtOnceWhileOtherPagesGoOn)
{
    test::HttpServer server(kBusyPages);
    Load(server.Url("/calm"));
    auto busy = std::make_unique<TWebBrowser>();
    busy->Navigate(server.Url("/busy"));
    // Waits until the endless script is really running. Such a page can't answer a request to
    // close, so its process has to be ended from outside.
    const int pid = test::WaitForBusyWebProcess();
    ASSERT_NE(pid, 0);
    busy.reset();
    EXPECT_TRUE(WaitUntil([&] { return !test::ProcessAlive(pid); }, 3000));
    // The remaining page is from the same site as the closed one. That it still answers shows it
    // was not in the process that ended.
    EXPECT_EQ(RunScript(browser->Application(), "document.title"), "calm");
}

TEST_F(WebBrowserTest, AClosedWindowLeavesTheProcessItSharesWithItsOpener)
{
    test::HttpServer server(kBusyPages);
    browser->PopupsAllowed = [](const std::string&) { return true; };
    Load(server.Url("/opener"));
    std::unique_ptr<TWebBrowser> popup;
    Events popupEvents;
    // A window opened by script keeps its tie to the opener, and the two pages share a process.
    // Ending it with the popup, as is done for a tab on its own, would take the opener down too.
    browser->OnNewWindow2 = [&](WebKitWebView*& ppDisp, bool&) {
        popup = std::make_unique<TWebBrowser>();
        popupEvents.Bind(*popup);
        ppDisp = popup->Application();
    };
    RunScript(browser->Application(), "window.open('/calm'); 0");
    ASSERT_TRUE(WaitUntil([&] { return popup && !popupEvents.titles.empty() && popupEvents.titles.back() == "calm"; },
                          kTimeout));
    // Cleared so that the check below sees only what comes after the popup is closed. A title here
    // would be that of the failed page.
    events.titles.clear();
    popup.reset();
    EXPECT_EQ(RunScript(browser->Application(), "document.title"), "opener");
    Pump();
    EXPECT_TRUE(events.titles.empty()) << events.titles.front();
    EXPECT_EQ(browser->LocationName(), "opener");
}

namespace {

// A second browser in a window of its own, reporting to `events`.
struct OtherBrowser {
    // The Events object is the caller's and has to be declared before this one, so that it is
    // destroyed after the browser that reports to it.
    explicit OtherBrowser(Events& events)
    {
        events.Bind(browser);
        window.set_default_size(640, 480);
        window.add(browser.Widget());
        window.show_all();
    }
    TWebBrowser browser;
    Gtk::Window window;
};

}  // namespace

TEST_F(WebBrowserTest, AHeldHistoryStartsNoProcessUntilItLoadsThenGoesBackAndForward)
{
    test::HttpServer server({
        {"/a", HttpResponse::Html("<title>a</title>")},
        {"/b", HttpResponse::Html("<title>b</title>")},
        {"/c", HttpResponse::Html("<title>c</title>")},
    });
    EXPECT_EQ(browser->SessionState(), "");
    for (const char* path : {"/a", "/b", "/c"}) Load(server.Url(path));
    browser->GoBack();
    ASSERT_TRUE(WaitUntil([&] { return events.titles.back() == "b" && !Loading(*browser); }, kTimeout));
    // Navigation makes the saved state stale, and reading it makes it current again, so a caller
    // can ask first and skip the work when nothing has changed.
    EXPECT_TRUE(browser->SessionStateStale());
    const std::string state = browser->SessionState();
    EXPECT_FALSE(browser->SessionStateStale());
    ASSERT_FALSE(state.empty());

    Events restoredEvents;
    OtherBrowser other(restoredEvents);
    TWebBrowser& restored = other.browser;
    // Processes and requests are noted before the history is held. Equal values after the Pump
    // show that holding it only remembers: address, title and state are answered without any
    // engine process.
    const std::set<int> processes = test::WebProcessIds();
    const int hits = server.Hits("/b");
    restored.HoldSession(state, server.Url("/b"), "b");
    EXPECT_TRUE(restored.SessionHeld());
    EXPECT_EQ(restored.LocationURL(), server.Url("/b"));
    EXPECT_EQ(restored.LocationName(), "b");
    EXPECT_EQ(restored.SessionState(), state);
    EXPECT_FALSE(restored.SessionStateStale());
    Pump();
    EXPECT_EQ(test::WebProcessIds(), processes);
    EXPECT_EQ(server.Hits("/b"), hits);

    restored.LoadSession();
    EXPECT_FALSE(restored.SessionHeld());
    ASSERT_TRUE(WaitUntil([&] { return !restoredEvents.titles.empty() && restoredEvents.titles.back() == "b"; }, kTimeout));
    // Just the current entry is fetched, once. The other entries are loaded when the history moves
    // to them.
    EXPECT_EQ(server.Hits("/b"), hits + 1);
    EXPECT_EQ(restored.LocationURL(), server.Url("/b"));
    // Both ways of the history came along.
    for (const auto& [step, title] : {std::pair{-1, "a"}, std::pair{+1, "b"}, std::pair{+1, "c"}}) {
        if (step < 0)
            restored.GoBack();
        else
            restored.GoForward();
        ASSERT_TRUE(WaitUntil([&] { return restoredEvents.titles.back() == title; }, kTimeout)) << title;
    }
    EXPECT_EQ(restored.LocationURL(), server.Url("/c"));
}

// Our own pages are kept as the address they stood for: a restored tab
// loads that address anew, never the page we made for it.
TEST_F(WebBrowserTest, AHistoryOfOurOwnPageRestoresTheAddressItStoodFor)
{
    const int port = FreePort();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/page";
    const struct {
        const char* what;
        std::function<void()> show;
    } cases[] = {
        {"a failed load", [&] { Load(url); }},
        {"a page whose process ended",
         [&] {
             // This server ends with the lambda, which frees the port for the one started below.
             // The page is thus first loaded properly and then lost with its process.
             test::HttpServer server({{"/page", HttpResponse::Html("<title>first</title>")}}, port);
             Load(url);
             webkit_web_view_terminate_web_process(browser->Application());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        events.titles.clear();
        c.show();
        ASSERT_TRUE(WaitUntil([&] { return !events.titles.empty() && events.titles.back() == kCannotShow; }, kTimeout));
        ASSERT_TRUE(WaitUntil([&] { return !Loading(*browser); }, kTimeout));
        ASSERT_EQ(browser->LocationURL(), url);
        const std::string state = browser->SessionState();

        test::HttpServer server({{"/page", HttpResponse::Html("<title>the page</title>")}}, port);
        Events restoredEvents;
        OtherBrowser other(restoredEvents);
        // The held title is that of the browser's own page. It must give way to `the page` once
        // the address has been loaded anew.
        other.browser.HoldSession(state, url, kCannotShow);
        other.browser.LoadSession();
        ASSERT_TRUE(WaitUntil([&] { return !restoredEvents.titles.empty() && restoredEvents.titles.back() == "the page"; }, kTimeout));
        EXPECT_EQ(server.Hits("/page"), 1);
        EXPECT_EQ(other.browser.LocationURL(), url);
    }
}

TEST_F(WebBrowserTest, AHistoryTheEngineCannotReadLoadsTheHeldAddress)
{
    test::HttpServer server({{"/a", HttpResponse::Html("<title>a</title>")}});
    // A state that can't be read and an empty one are treated alike: the held address is loaded as
    // a single page. Each round makes one request, two in all.
    for (const std::string state : {std::string("not a history"), std::string()}) {
        Events restoredEvents;
        OtherBrowser other(restoredEvents);
        other.browser.HoldSession(state, server.Url("/a"), "a");
        other.browser.LoadSession();
        ASSERT_TRUE(WaitUntil([&] { return !restoredEvents.titles.empty() && restoredEvents.titles.back() == "a"; }, kTimeout));
        EXPECT_EQ(other.browser.LocationURL(), server.Url("/a"));
    }
    EXPECT_EQ(server.Hits("/a"), 2);
}

// Two downloads of one name, started together: the user gives both the
// same file, the second before the first has begun to write it, replacing
// nothing. Both files are kept whole, one beside the other under a free
// name, and the end says so. A replacement the user agreed to replaces.
TEST_F(WebBrowserTest, TwoDownloadsOfOneNameBothSurviveAndOnlyAnAgreedReplacementReplaces)
{
    // Each body consists of one letter, so a file that mixed both downloads or lost a part would
    // equal neither.
    const std::string first(200 * 1024, 'a'), second(200 * 1024, 'b');
    const auto attachment = [](const std::string& body) {
        return HttpResponse{"text/plain", body, 200, {{"Content-Disposition", "attachment; filename=\"same.txt\""}}};
    };
    test::HttpServer server({
        {"/links", HttpResponse::Html("<title>links</title><a id='three' href='/three' download>3</a>")},
        {"/one", attachment(first)},
        {"/two", attachment(second)},
        {"/three", attachment("third")},
    });
    test::TempDir chosen;
    const std::string same = chosen / "same.txt", beside = chosen / "same (2).txt";
    int asked = 0;
    TWebBrowserDownload::SaveAsSink = [&](const std::string&, const std::string&) {
        // Asked again (a replacement refused): cancelled.
        return ++asked <= 2 ? same : std::string();
    };
    std::vector<std::string> questions;
    bool agree = false;
    Application().ConfirmSink = [&](const std::string&, const std::string& text) {
        questions.push_back(text);
        return agree;
    };
    std::vector<std::string> status;
    TWebBrowserDownload::OnStatusTextChange = [&](const std::string& text) { status.push_back(text); };
    Load(server.Url("/links"));
    // Two frames of the page, each loading one of them.
    RunScript(browser->Application(), "for (const path of ['/one', '/two']) {"
                                      "  const frame = document.createElement('iframe');"
                                      "  frame.src = path; document.body.appendChild(frame); } 0");
    // Exactly one, so a download that reported its end twice would fail the wait as well.
    const auto ended = [&](const std::string& text) {
        return std::count(status.begin(), status.end(), text) == 1;
    };
    const std::string renamedEnd = "ダウンロードが完了しました: " + beside + " (同じ名前のファイルがあるため、この名前で保存しました)";
    ASSERT_TRUE(WaitUntil([&] { return ended("ダウンロードが完了しました: " + same) && ended(renamedEnd); }, kTimeout))
        << "asked " << asked << "; " << (status.empty() ? "" : status.back());
    EXPECT_EQ(asked, 2);
    // No question, because the file did not exist when either path was chosen. The clash is
    // settled at the end by a free name, not by asking.
    EXPECT_TRUE(questions.empty());
    // Which download got which name is the engine's order: both are whole.
    const std::set<std::string> saved = {test::ReadFile(same), test::ReadFile(beside)};
    EXPECT_EQ(saved, (std::set<std::string>{first, second}));
    // Just the two finished files: no partial file may stay beside them.
    EXPECT_EQ(std::distance(test::fs::directory_iterator(chosen.Path()), test::fs::directory_iterator()), 2);

    // The same name again, the user agreeing to replace the file there.
    TWebBrowserDownload::SaveAsSink = [&](const std::string&, const std::string&) { return same; };
    agree = true;
    // The end text for this path was already reported once above. Without clearing, the count
    // would be satisfied before the third download had even begun.
    status.clear();
    RunScript(browser->Application(), "document.getElementById('three').click(); 0");
    ASSERT_TRUE(WaitUntil([&] { return ended("ダウンロードが完了しました: " + same); }, kTimeout))
        << (status.empty() ? "" : status.back());
    // This time the file is there when the path is chosen, so the user is asked, once, and the
    // agreed answer puts `third` in its place.
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(test::ReadFile(same), "third");
    TWebBrowserDownload::SaveAsSink = nullptr;
    TWebBrowserDownload::OnStatusTextChange = nullptr;
    Application().ConfirmSink = nullptr;
}
