// Keys and the wheel as a user gives them, to a page and to the address and
// search boxes: through the X server, a window manager, the toolkit, its
// input method and the application's message hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "support/HttpServer.h"
#include "support/PageInputFixture.h"
#include "support/RealInput.h"
#include "support/WebProcesses.h"

using namespace test;

TEST_F(PageInput, APagesKeyHandlerSeesEditingKeysAndTheEngineEdits)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({{"/page", HttpResponse::Html(
        "<title>page</title><body style='height:100%'><p>some text</p><script>"
        "addEventListener('keydown', e => { if (e.ctrlKey) document.title = 'saw ctrl+' + e.key })</script>")}});
    TIEWindow* view = PageWithFocus(server.Url("/page"), "page");
    PressKeys("ctrl+a");
    EXPECT_TRUE(WaitUntil([&] { return view->Caption() == "saw ctrl+a"; }, kPageTimeout)) << view->Caption();
    EXPECT_EQ(Script(view, "String(getSelection()).trim()"), "some text");
    PressKeys("ctrl+c");
    EXPECT_TRUE(WaitUntil([&] { return view->Caption() == "saw ctrl+c"; }, kPageTimeout)) << view->Caption();
}

TEST_F(PageInput, FindBarCountsTheMatchesAndClosesWithEsc)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({{"/page", HttpResponse::Html("<title>page</title><p>apple banana Apple pineapple</p>")}});
    TIEWindow* view = PageWithFocus(server.Url("/page"), "page");
    TWebBrowserFindBar& bar = view->WebBrowser1.FindBar();
    EXPECT_FALSE(bar.IsOpen());
    PressKeys("ctrl+f");
    ASSERT_TRUE(WaitUntil([&] { return bar.IsOpen() && bar.Text().has_focus(); }, kPageTimeout));
    const struct {
        const char* typed;
        std::string matches;
    } steps[] = {
        {"apple", "3 件"},
        {"zz", "見つかりません"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.typed);
        PressKeys("ctrl+a");
        TypeText(step.typed);
        EXPECT_TRUE(WaitUntil([&] { return bar.MatchText() == step.matches; }, kPageTimeout)) << bar.MatchText();
    }
    PressKeys("Escape");
    EXPECT_TRUE(WaitUntil([&] { return !bar.IsOpen(); }, kPageTimeout));
    EXPECT_TRUE(gtk_widget_has_focus(GTK_WIDGET(view->WebBrowser1.Application())));
}

TEST_F(PageInput, ZoomKeysAndTheCtrlWheelZoomThePage)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({{"/page", HttpResponse::Html("<title>page</title><p>text")}});
    TIEWindow* view = PageWithFocus(server.Url("/page"), "page");
    auto zoom = [&] { return view->WebBrowser1.ZoomLevel(); };
    const struct {
        const char* keys;
        double zoom;
    } steps[] = {
        {"ctrl+plus", 1.1}, {"ctrl+plus", 1.2}, {"ctrl+minus", 1.1}, {"ctrl+0", 1.0}, {"ctrl+minus", 0.9},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.keys);
        PressKeys(step.keys);
        EXPECT_TRUE(WaitUntil([&] { return std::abs(zoom() - step.zoom) < 0.001; }, kPageTimeout)) << zoom();
    }
    HoldKey("Control_L");
    PressButton(4);  // the wheel turned up
    ReleaseButton(4);
    LetGoKey("Control_L");
    EXPECT_TRUE(WaitUntil([&] { return std::abs(zoom() - 1.0) < 0.001; }, kPageTimeout)) << zoom();
}

TEST_F(PageInput, AnAddressTypedWithoutSchemeLoadsThePage)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({{"/x", HttpResponse::Html("<title>x</title>")}});
    TWebBrowser::NavigationFilter = [](const std::string& url) {
        return url.rfind("http://localhost:", 0) == 0 || url.rfind("about:", 0) == 0;
    };
    TMainForm& f = OpenForm(true);
    const std::string port = server.Url("").substr(std::string("http://127.0.0.1:").size());
    FocusBox(*f.Addressbar);
    TypeText("localhost:" + port + "/x");
    PressKeys("Return");
    ASSERT_EQ(f.TabCount, 1);
    EXPECT_TRUE(WaitPage(f.ViewList[0], "http://localhost:" + port + "/x", "x"));
    EXPECT_EQ(f.Addressbar->Text(), "http://localhost:" + port + "/x");
}

TEST_F(PageInput, TheEnterThatCommitsAConversionOpensNothing)
{
    REQUIRE_WINDOW_MANAGER(wm);
    const std::string hiragana = "\xE3\x81\x82";  // あ, U+3042
    HttpServer server({{"/%E3%81%82", HttpResponse::Html("<title>a</title>")}});
    TMainForm& f = OpenForm(true);
    const std::string typedAddress = server.Url("/").substr(std::string("http://").size());
    const std::string search = "http://www.google.co.jp/search?lr=lang_ja&ie=Shift_JIS&q=%82%A0";
    const struct {
        TEdit* box;
        std::string before;  // typed first
        std::string commit;  // the key that commits
        std::string opened;  // the search the next Enter opens, in the address box
    } cases[] = {
        {f.Addressbar, typedAddress, "Return", ""},  // the page it opens is waited for below
        {f.SearchBar, "", "Return", search},
        {f.SearchBar, "", "space", search},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box->Name() + " " + c.commit);
        const int tabs = f.TabCount;
        c.box->SetText("");
        FocusBox(*c.box);
        TypeText(c.before);
        PressKeys("ctrl+shift+u");
        TypeText("3042");
        PressKeys(c.commit);
        EXPECT_TRUE(WaitUntil([&] { return c.box->Text() == c.before + hiragana; }, kPageTimeout)) << c.box->Text();
        Pump(200);
        EXPECT_EQ(f.TabCount, tabs) << "the committing key opened a tab";
        PressKeys("Return");
        ASSERT_EQ(f.TabCount, tabs + 1);
        if (!c.opened.empty()) {
            EXPECT_EQ(f.Addressbar->Text(), c.opened);
        }
    }
    EXPECT_TRUE(WaitPage(f.ViewList[0], server.Url("/%E3%81%82"), "a"));
}

// Tabs whose first page is held at the server, so that it stays on its way
// while the tabs are drawn.
class FirstPageOnItsWay : public PageInput {
protected:
    void SetUp() override
    {
        PageInput::SetUp();
        drawSignal_ = g_signal_lookup("draw", GTK_TYPE_WIDGET);
        drawHook_ = g_signal_add_emission_hook(
            drawSignal_, 0,
            [](GSignalInvocationHint*, guint, const GValue* params, gpointer data) -> gboolean {
                ++(*static_cast<std::map<GObject*, int>*>(data))[G_OBJECT(g_value_get_object(&params[0]))];
                return TRUE;
            },
            &draws_, nullptr);
    }
    void TearDown() override
    {
        g_signal_remove_emission_hook(drawSignal_, drawHook_);
        PageInput::TearDown();
    }
    // How often `view`'s page area has been drawn.
    int Draws(TIEWindow* view) { return draws_[G_OBJECT(view->WebBrowser1.Application())]; }

    // The longest the main loop stood still from its making on.
    class StillWatch {
    public:
        StillWatch() : last_(Clock::now()), source_(g_timeout_add(5, Tick, this)) {}
        ~StillWatch() { g_source_remove(source_); }
        double LongestMs() const { return std::max(longest_, Ms(Clock::now() - last_)); }

    private:
        using Clock = std::chrono::steady_clock;
        static double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
        static gboolean Tick(gpointer data)
        {
            auto* self = static_cast<StillWatch*>(data);
            const auto now = Clock::now();
            self->longest_ = std::max(self->longest_, Ms(now - self->last_));
            self->last_ = now;
            return G_SOURCE_CONTINUE;
        }
        Clock::time_point last_;
        double longest_ = 0;
        guint source_;
    };
    // The engine's draw of a view on its way to its first page stood still
    // for half a second each time; a frame takes a few milliseconds.
    static constexpr double kStandingStillMs = 250;

private:
    guint drawSignal_ = 0;
    gulong drawHook_ = 0;
    std::map<GObject*, int> draws_;
};

// A new tab from the address box whose page has been asked for before the
// tab's first frame (the window's drawing is held back until then).
TEST_F(FirstPageOnItsWay, ANewTabIsDrawnWithoutHoldingUpTheProgram)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({{"/a", HttpResponse::Html("<title>a</title>")}, {"/b", HttpResponse::Html("<title>b</title>")}});
    TMainForm& f = OpenForm(true);
    ASSERT_TRUE(WaitPage(NewTab(server.Url("/a")), server.Url("/a"), "a"));
    // The next tab takes the spare view, whose process is ready: its
    // request goes out at once.
    ASSERT_TRUE(WaitUntil([] { return WebProcessIds().size() == 2; }, kPageTimeout * 2));
    server.Hold("/b");
    FocusBox(*f.Addressbar);
    f.Addressbar->SetText("");
    TypeText(server.Url("/b"));
    GdkWindow* window = f.Window().get_window()->gobj();
    gdk_window_freeze_updates(window);
    PressKeys("Return");
    ASSERT_EQ(f.TabCount, 2);
    TIEWindow* opened = f.ViewList[1];
    EXPECT_TRUE(WaitUntil([&] { return server.Hits("/b") > 0; }, kPageTimeout));
    EXPECT_EQ(Draws(opened), 0);

    StillWatch watch;
    gdk_window_thaw_updates(window);
    Pump(1000);
    EXPECT_GT(Draws(opened), 0);
    EXPECT_LT(watch.LongestMs(), kStandingStillMs);
    server.Release("/b");
    EXPECT_TRUE(WaitPage(opened, server.Url("/b"), "b"));
}

// A tab opened behind another, as each address but the last of several is,
// and chosen with the pointer while its page is still on its way.
TEST_F(FirstPageOnItsWay, ATabOpenedBehindAnotherIsChosenWithoutHoldingUpTheProgram)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({{"/slow", HttpResponse::Html("<title>slow</title>")}, {"/a", HttpResponse::Html("<title>a</title>")}});
    TMainForm& f = OpenForm(true);
    server.Hold("/slow");
    TIEWindow* behind = NewTab(server.Url("/slow"));
    TIEWindow* front = NewTab(server.Url("/a"));
    ASSERT_TRUE(WaitPage(front, server.Url("/a"), "a"));
    ASSERT_TRUE(WaitUntil([&] { return server.Hits("/slow") > 0; }, kPageTimeout));
    EXPECT_EQ(Draws(behind), 0);

    StillWatch watch;
    ClickAt(*TabOf(behind), 20, 8);
    EXPECT_TRUE(WaitUntil([&] { return f.ActiveView() == behind; }, kPageTimeout));
    Pump(500);
    EXPECT_GT(Draws(behind), 0);
    EXPECT_LT(watch.LongestMs(), kStandingStillMs);
    server.Release("/slow");
    EXPECT_TRUE(WaitPage(behind, server.Url("/slow"), "slow"));
}
