// Keys and the wheel as a user gives them, to a page and to the address and
// search boxes: through the X server, a window manager, the toolkit, its
// input method and the application's message hook.
#include <gtest/gtest.h>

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

// New tabs opened from the address box while the main window's drawing is
// held back, so that a tab's first frame comes when the test lets it.
class NewTabDrawing : public PageInput {
protected:
    void TearDown() override
    {
        LetDraw();
        PageInput::TearDown();
    }
    void OpenWithDrawingHeld(const std::string& url)
    {
        FocusBox(*form->Addressbar);
        form->Addressbar->SetText("");
        TypeText(url);
        held_ = form->Window().get_window()->gobj();
        gdk_window_freeze_updates(held_);
        PressKeys("Return");
    }
    void LetDraw()
    {
        if (held_) gdk_window_thaw_updates(held_);
        held_ = nullptr;
    }

private:
    GdkWindow* held_ = nullptr;
};

// The engine stalls the whole program for half a second when a view is
// drawn for the first time after its first load has gone out. A new tab
// on screen therefore asks for its page only once its view has been drawn.
// Here the first frame waits until the page has been asked for (or for
// half a second), so without that the request comes first.
TEST_F(NewTabDrawing, ANewTabOnScreenAsksForItsPageOnlyOnceItsViewHasBeenDrawn)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({{"/a", HttpResponse::Html("<title>a</title>")}, {"/b", HttpResponse::Html("<title>b</title>")}});
    TMainForm& f = OpenForm(true);
    ASSERT_TRUE(WaitPage(NewTab(server.Url("/a")), server.Url("/a"), "a"));
    // The next tab takes the spare view, whose process is ready: its
    // request goes out at once.
    ASSERT_TRUE(WaitUntil([] { return WebProcessIds().size() == 2; }, kPageTimeout * 2));

    // How often /b had been asked for when each web view began to draw for
    // the first time.
    struct FirstDraws {
        HttpServer* server;
        std::map<GObject*, int> hits;
    } draws{&server, {}};
    const guint drawSignal = g_signal_lookup("draw", GTK_TYPE_WIDGET);
    const gulong hook = g_signal_add_emission_hook(
        drawSignal, 0,
        [](GSignalInvocationHint*, guint, const GValue* params, gpointer data) -> gboolean {
            auto* draws = static_cast<FirstDraws*>(data);
            GObject* widget = G_OBJECT(g_value_get_object(&params[0]));
            if (WEBKIT_IS_WEB_VIEW(widget)) draws->hits.emplace(widget, draws->server->Hits("/b"));
            return TRUE;
        },
        &draws, nullptr);

    OpenWithDrawingHeld(server.Url("/b"));
    ASSERT_EQ(f.TabCount, 2);
    WaitUntil([&] { return server.Hits("/b") > 0; }, 500);
    LetDraw();
    TIEWindow* opened = f.ViewList[1];
    GObject* view = G_OBJECT(opened->WebBrowser1.Application());
    EXPECT_TRUE(WaitPage(opened, server.Url("/b"), "b"));
    EXPECT_TRUE(WaitUntil([&] { return draws.hits.count(view) > 0; }, kPageTimeout));
    g_signal_remove_emission_hook(drawSignal, hook);

    ASSERT_TRUE(draws.hits.count(view));
    EXPECT_EQ(draws.hits.at(view), 0) << "the page was asked for before the tab's first frame";
    EXPECT_EQ(server.Hits("/b"), 1);
}

// Where no frame comes (here the window's drawing is held back throughout),
// the page still loads, a moment later.
TEST_F(NewTabDrawing, ANewTabWhoseViewIsNeverDrawnStillLoadsItsPage)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({{"/b", HttpResponse::Html("<title>b</title>")}});
    TMainForm& f = OpenForm(true);
    OpenWithDrawingHeld(server.Url("/b"));
    ASSERT_EQ(f.TabCount, 1);
    EXPECT_TRUE(WaitPage(f.ViewList[0], server.Url("/b"), "b"));
}
