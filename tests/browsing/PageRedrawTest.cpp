// The page stays whole on the screen after a menu that covered it closes,
// with and without a window manager, drawn by the engine with GL (as on a
// machine with a GPU) and without: a menu opened by a real right click,
// closed by Esc or by a click elsewhere, and the screen's pixels read back
// from the X server. A still window is not drawn over and over.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <tuple>

#include <webkit2/webkit2.h>

#include "platform/vcl/Application.h"
#include "support/BrowsingFixture.h"
#include "support/HttpServer.h"
#include "support/RealInput.h"
#include "support/Screen.h"
#include "support/WaitUntil.h"
#include "support/WindowManager.h"

using namespace test;

namespace {

constexpr TColor kPageColor = RGBColor(0x30, 0x80, 0xC0);

// The pixels of the page's area that are not the page's colour.
int Stains(TIEWindow& view)
{
    int stains = 0;
    for (const auto& [color, count] : ScreenColors(view, {0, 0, view.Width(), view.Height()}))
        if (color != kPageColor) stains += count;
    return stains;
}

// Parameters: with a window manager; drawn with GL.
class PageRedraw : public BrowsingTest, public testing::WithParamInterface<std::tuple<bool, bool>> {
protected:
    void SetUp() override
    {
        if (std::get<0>(GetParam())) wm = std::make_unique<WindowManager>();
        BrowsingTest::SetUp();
        // The program's message hook, which sees the window system's events.
        gdk_event_handler_set([](GdkEvent* event, gpointer) { Application().HandleEvent(event); }, nullptr, nullptr);
    }

    // A tab on a page of one colour, the page on the screen.
    TIEWindow* OpenStillPage()
    {
        OpenForm(true);
        TIEWindow* view = NewTab(server.Url("/page"));
        EXPECT_TRUE(WaitPage(view, server.Url("/page"), "page"));
        if (std::get<1>(GetParam()))
            webkit_settings_set_hardware_acceleration_policy(
                webkit_web_view_get_settings(view->WebBrowser1.Application()), WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
        EXPECT_TRUE(WaitUntil([&] { return Pump(10), Stains(*view) == 0; }, kPageTimeout)) << Stains(*view);
        return view;
    }

    std::unique_ptr<WindowManager> wm;
    HttpServer server{{{"/page", HttpResponse::Html("<title>page</title><style>html, body { margin: 0; height: "
                                                    "100%; background: #3080C0 }</style>")}}};
};

TEST_P(PageRedraw, ThePageIsWholeAfterAMenuCloses)
{
    if (wm) REQUIRE_WINDOW_MANAGER(*wm);
    TIEWindow* view = OpenStillPage();
    ASSERT_FALSE(HasFailure());
    TTab& tab = *TabOf(view);
    const struct {
        const char* menu;
        TControl* opener;
        TPopupMenu* popup;
        std::function<void()> close;
    } menus[] = {
        {"the command menu, closed by Esc", form->ToolBarPanel, form->PopupMenu2, [] { PressKeys("Escape"); }},
        {"the tab's menu, closed by a click on the page", &tab, tab.TabMenu,
         [&] { ClickAt(*view, view->Width() - 20, view->Height() - 20); }},
    };
    for (const auto& m : menus) {
        SCOPED_TRACE(m.menu);
        // Opened over the page: from the toolbar's foot, or from the tab.
        ClickAt(*m.opener, m.opener == &tab ? 40 : 300, m.opener == &tab ? 10 : m.opener->Height() - 3, 3);
        Gtk::Menu& menu = m.popup->Widget();
        ASSERT_TRUE(WaitUntil([&] { return menu.get_mapped(); }, kPageTimeout));
        ASSERT_TRUE(WaitUntil([&] { return Pump(10), Stains(*view) > 1000; }, kPageTimeout))
            << "the menu does not cover the page";
        m.close();
        EXPECT_TRUE(WaitUntil([&] { return !menu.get_mapped(); }, kPageTimeout));
        EXPECT_TRUE(WaitUntil([&] { return Pump(10), Stains(*view) == 0; }, 3000)) << Stains(*view);
    }
}

// A still page is drawn once: the window does not go on drawing frame
// after frame, each frame's drawing asking for the next.
TEST_P(PageRedraw, AStillWindowIsNotDrawnAgainAndAgain)
{
    if (wm) REQUIRE_WINDOW_MANAGER(*wm);
    OpenStillPage();
    ASSERT_FALSE(HasFailure());
    // Uncovered once by a real menu, too.
    ClickAt(*form->ToolBarPanel, 300, form->ToolBarPanel->Height() - 3, 3);
    Gtk::Menu& menu = form->PopupMenu2->Widget();
    ASSERT_TRUE(WaitUntil([&] { return menu.get_mapped(); }, kPageTimeout));
    PressKeys("Escape");
    ASSERT_TRUE(WaitUntil([&] { return !menu.get_mapped(); }, kPageTimeout));
    SettleInput(500);
    int frames = 0;
    sigc::connection counting = form->Window().signal_draw().connect(
        [&](const Cairo::RefPtr<Cairo::Context>&) {
            ++frames;
            return false;
        },
        false);
    SettleInput(1000);
    counting.disconnect();
    EXPECT_LE(frames, 2);
}

INSTANTIATE_TEST_SUITE_P(WindowManagersAndDrawing, PageRedraw, testing::Combine(testing::Bool(), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<bool, bool>>& info) {
                             return std::string(std::get<0>(info.param) ? "Openbox" : "NoWindowManager") +
                                    (std::get<1>(info.param) ? "GL" : "NoGL");
                         });

}  // namespace
