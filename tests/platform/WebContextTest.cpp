// The shared web context's data folder: cookies and cache are the user's
// alone. The context is made once per process, as each test here runs. (A
// folder that was there before keeps its mode and all in it: see
// tests/desktop/DataFolderTest.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

#include <gtkmm/box.h>
#include <gtkmm/window.h>
#include <sys/stat.h>
#include <webkit2/webkit2.h>

#include "platform/web/WebBrowser.h"
#include "platform/web/WebContext.h"
#include "support/Fixtures.h"
#include "support/HttpServer.h"
#include "support/RunScript.h"
#include "support/WaitUntil.h"
#include "support/WebProcesses.h"

using namespace test;

namespace {
mode_t ModeOf(const fs::path& path)
{
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}
}  // namespace

TEST(WebContext, TheDataFolderIsTheUsersAloneFromItsMakingAndSoIsWhatTheEngineWritesThere)
{
    REQUIRE_DISPLAY();
    TempDir home;
    setenv("XDG_DATA_HOME", (home.Path() / "share").c_str(), 1);
    const fs::path data = home.Path() / "share" / "vornix";

    SharedWebContext();
    EXPECT_EQ(ModeOf(home.Path() / "share"), 0700u);
    EXPECT_EQ(ModeOf(data), 0700u);
    EXPECT_EQ(ModeOf(data / "cookies.sqlite"), 0600u);

    // What the engine writes later stays private too.
    HttpServer server({{"/cookie", HttpResponse::Html("<script>document.cookie = 'privatecookie=1; max-age=3600'</script>")}});
    auto browser = std::make_unique<TWebBrowser>();
    Gtk::Window window;
    window.add(browser->Widget());
    window.show_all();
    browser->Navigate(server.Url("/cookie"));
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(data / "cookies.sqlite").find("privatecookie") != std::string::npos; },
                          20000));
    // The engine makes its own folders under its umask; the data folder
    // keeps everyone else out of them.
    EXPECT_EQ(ModeOf(data), 0700u);
    for (const char* name : {"cookies.sqlite", "cookies.sqlite-wal", "cookies.sqlite-journal"}) {
        if (fs::exists(data / name)) {
            EXPECT_EQ(ModeOf(data / name), 0600u) << name;
        }
    }
}

// Browsers made one after another, each from the spare made ready after the
// one before had loaded: each starts with its own page alone in its
// history, its own settings and a process of its own, which it keeps after
// the spare it came from is gone.
TEST(WebContext, ViewsDrawWithGLOnlyWhereTheMachineHasAGpuRenderNode)
{
    struct Case {
        const char* what;
        std::vector<const char*> files;
        bool gpu;
    };
    const Case cases[] = {
        {"no folder", {}, false},
        {"only a display card", {"card0"}, false},
        {"a render node", {"card0", "renderD128"}, true},
        {"a second GPU's node alone", {"renderD129"}, true},
    };
    for (const Case& c : cases) {
        TempDir dri;
        for (const char* file : c.files) WriteFile(dri.Path() / file, "");
        const fs::path folder = c.files.empty() ? dri.Path() / "missing" : dri.Path();
        EXPECT_EQ(HasGpuRenderNode(folder.string()), c.gpu) << c.what;
    }

    // This machine's choice, for a browser's view and for a window one of
    // its pages opens.
    REQUIRE_DISPLAY();
    TempDir home;
    setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
    // With a GPU, the engine's own default.
    WebKitSettings* defaults = webkit_settings_new();
    const auto expected = HasGpuRenderNode() ? webkit_settings_get_hardware_acceleration_policy(defaults)
                                             : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
    g_object_unref(defaults);
    TWebBrowser browser;
    WebKitWebView* view = browser.Application();
    EXPECT_EQ(webkit_settings_get_hardware_acceleration_policy(webkit_web_view_get_settings(view)), expected);
    WebKitWebView* opened = NewRelatedWebView(view);
    g_object_ref_sink(opened);
    EXPECT_EQ(webkit_settings_get_hardware_acceleration_policy(webkit_web_view_get_settings(opened)), expected);
    gtk_widget_destroy(GTK_WIDGET(opened));
    g_object_unref(opened);
}

TEST(WebContext, WithoutAGpuPagesComeInSharedMemoryUnlessTheUserSaysOtherwise)
{
    const char* kVariable = "WEBKIT_DISABLE_DMABUF_RENDERER";
    const char* before = g_getenv(kVariable);
    const std::string saved = before ? before : "";
    const struct {
        const char* set;  // nullptr: unset
        const char* expected;
    } cases[] = {
        {nullptr, HasGpuRenderNode() ? nullptr : "1"},
        {"0", "0"},
        {"1", "1"},
    };
    for (const auto& c : cases) {
        if (c.set)
            g_setenv(kVariable, c.set, TRUE);
        else
            g_unsetenv(kVariable);
        ChooseEngineDrawing();
        const char* now = g_getenv(kVariable);
        EXPECT_EQ(now ? std::string(now) : "(unset)", c.expected ? std::string(c.expected) : "(unset)")
            << (c.set ? c.set : "(unset)");
    }
    if (before)
        g_setenv(kVariable, saved.c_str(), TRUE);
    else
        g_unsetenv(kVariable);
}

TEST(WebContext, EachBrowserMadeFromTheSpareIsABrowserOfItsOwn)
{
    REQUIRE_DISPLAY();
    TempDir home;
    setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
    HttpServer server({{"/a", HttpResponse::Html("<title>a</title>")}, {"/b", HttpResponse::Html("<title>b</title>")}});
    const std::string ended = "ページを表示できません";
    Gtk::Window window;
    Gtk::Box box;
    window.add(box);
    window.show_all();
    struct Browser {
        std::unique_ptr<TWebBrowser> browser = std::make_unique<TWebBrowser>();
        std::vector<std::string> titles;
        std::vector<std::pair<int, bool>> commands;
    };
    std::vector<std::unique_ptr<Browser>> browsers;
    auto open = [&](const std::string& url, const std::string& title) {
        auto b = std::make_unique<Browser>();
        Browser& made = *b;
        made.browser->OnTitleChange = [&made](const std::string& t) { made.titles.push_back(t); };
        made.browser->OnCommandStateChange = [&made](int c, bool e) { made.commands.emplace_back(c, e); };
        box.pack_start(made.browser->Widget());
        made.browser->Widget().show_all();
        made.browser->Navigate(url);
        browsers.push_back(std::move(b));
        return WaitUntil([&] { return !made.titles.empty() && made.titles.back() == title &&
                                      !webkit_web_view_is_loading(made.browser->Application()); },
                         20000);
    };

    PrepareSpareWebView();
    ASSERT_TRUE(WaitUntil([] { return WebProcessIds().size() == 1; }, 20000));
    // The spare's process, for each browser in turn.
    std::vector<int> spares = {*WebProcessIds().begin()};
    for (const char* path : {"/a", "/b"}) {
        ASSERT_TRUE(open(server.Url(path), path + 1)) << path;
        // The next spare comes once the page has loaded, with a process of
        // its own beside each browser's.
        std::set<int> now;
        ASSERT_TRUE(WaitUntil([&] { return (now = WebProcessIds()).size() == spares.size() + 1; }, 20000)) << path;
        for (int pid : spares) now.erase(pid);
        spares.push_back(*now.begin());
        WebKitWebView* view = browsers.back()->browser->Application();
        EXPECT_FALSE(webkit_web_view_can_go_back(view)) << path;
        EXPECT_EQ(webkit_back_forward_list_get_length(webkit_web_view_get_back_forward_list(view)), 1u) << path;
        EXPECT_TRUE(browsers.back()->commands.empty()) << path;
        EXPECT_EQ(browsers.back()->browser->LocationURL(), server.Url(path));
    }
    WebKitWebView* first = browsers[0]->browser->Application();
    WebKitWebView* second = browsers[1]->browser->Application();
    EXPECT_NE(webkit_web_view_get_settings(first), webkit_web_view_get_settings(second));

    // The second browser's process ends: the one its spare started. The
    // first's page is not in it.
    webkit_web_view_terminate_web_process(second);
    ASSERT_TRUE(WaitUntil([&] { return browsers[1]->titles.back() == ended; }, 20000));
    EXPECT_TRUE(WaitUntil([&] { return !WebProcessIds().count(spares[1]); }, 20000));
    EXPECT_TRUE(WebProcessIds().count(spares[0]));
    EXPECT_EQ(RunScript(first, "document.title"), "a");
    EXPECT_EQ(std::count(browsers[0]->titles.begin(), browsers[0]->titles.end(), ended), 0);
    // And the spare still serves the next one.
    ASSERT_TRUE(open(server.Url("/a?again"), "a"));
}

// A browser whose first load never ends (a javascript: address runs in no
// page of its own and never finishes; a page may stream for good) keeps no
// later browser from a spare: one web process runs for each browser and
// one for the spare, and the last browser runs in the spare's process,
// made ready before it.
TEST(WebContext, AFirstLoadThatNeverEndsKeepsNoLaterBrowserFromASpare)
{
    REQUIRE_DISPLAY();
    TempDir home;
    setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
    HttpServer server({{"/page", HttpResponse::Html("<title>page</title>")},
                       {"/streams", HttpResponse::Html("<title>streams</title><img src='/held'>")},
                       {"/held", HttpResponse::Html("")}});
    server.Hold("/held");
    Gtk::Window window;
    Gtk::Box box;
    window.add(box);
    window.show_all();
    std::vector<std::unique_ptr<TWebBrowser>> browsers;
    const auto open = [&](const std::string& url) {
        browsers.push_back(std::make_unique<TWebBrowser>());
        TWebBrowser& made = *browsers.back();
        box.pack_start(made.Widget());
        made.Widget().show_all();
        made.Navigate(url);
        return made.Application();
    };
    const auto oneEachAndASpare = [&] {
        return WaitUntil([&] { return WebProcessIds().size() == browsers.size() + 1; }, 20000);
    };

    PrepareSpareWebView();
    ASSERT_TRUE(WaitUntil([] { return WebProcessIds().size() == 1; }, 20000));
    WebKitWebView* script = open("javascript:void(0)");
    EXPECT_TRUE(oneEachAndASpare()) << WebProcessIds().size() << " web processes";
    EXPECT_TRUE(webkit_web_view_is_loading(script));
    std::set<int> before;
    WebKitWebView* last = nullptr;
    for (const char* path : {"/page", "/streams", "/page"}) {
        SCOPED_TRACE(path);
        before = WebProcessIds();
        last = open(server.Url(path));
        ASSERT_TRUE(WaitUntil([&] { const char* t = webkit_web_view_get_title(last); return t && t == std::string(path + 1); },
                              20000));
        EXPECT_TRUE(oneEachAndASpare()) << WebProcessIds().size() << " web processes";
    }
    EXPECT_TRUE(webkit_web_view_is_loading(browsers[2]->Application())) << "the streaming page is still loading";
    // The last browser's process ends: it is one that ran before it was made.
    const std::set<int> running = WebProcessIds();
    webkit_web_view_terminate_web_process(last);
    std::set<int> gone;
    ASSERT_TRUE(WaitUntil([&] {
        gone.clear();
        const std::set<int> now = WebProcessIds();
        for (int pid : running)
            if (!now.count(pid)) gone.insert(pid);
        return !gone.empty();
    }, 20000));
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_TRUE(before.count(*gone.begin())) << "the last browser started a process of its own";
    server.Release("/held");
}
