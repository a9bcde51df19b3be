// The page stays whole on the screen after a menu that covered it closes,
// with and without a window manager: a menu opened by a real right click,
// closed by Esc or by a click elsewhere, and the screen's pixels read back
// from the X server.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "platform/Application.h"
#include "support/BrowsingFixture.h"
#include "support/HttpServer.h"
#include "support/RealInput.h"
#include "support/Screen.h"
#include "support/WaitUntil.h"
#include "support/WindowManager.h"

using namespace test;

namespace {

constexpr TColor kPageColor = RGBColor(0x30, 0x80, 0xC0);

class PageRedraw : public BrowsingTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        if (GetParam()) wm = std::make_unique<WindowManager>();
        BrowsingTest::SetUp();
        // The program's message hook, which sees the window system's events.
        gdk_event_handler_set([](GdkEvent* event, gpointer) { Application().HandleEvent(event); }, nullptr, nullptr);
    }
    std::unique_ptr<WindowManager> wm;
};

// The pixels of the page's area that are not the page's colour.
int Stains(TIEWindow& view)
{
    int stains = 0;
    for (const auto& [color, count] : ScreenColors(view, {0, 0, view.Width(), view.Height()}))
        if (color != kPageColor) stains += count;
    return stains;
}

TEST_P(PageRedraw, ThePageIsWholeAfterAMenuCloses)
{
    if (wm) REQUIRE_WINDOW_MANAGER(*wm);
    HttpServer server({{"/page", HttpResponse::Html(
        "<title>page</title><style>html, body { margin: 0; height: 100%; background: #3080C0 }</style>")}});
    OpenForm(true);
    TIEWindow* view = NewTab(server.Url("/page"));
    ASSERT_TRUE(WaitPage(view, server.Url("/page"), "page"));
    ASSERT_TRUE(WaitUntil([&] { return Pump(10), Stains(*view) == 0; }, kPageTimeout)) << Stains(*view);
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

INSTANTIATE_TEST_SUITE_P(WindowManagers, PageRedraw, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Openbox" : "NoWindowManager";
                         });

}  // namespace
