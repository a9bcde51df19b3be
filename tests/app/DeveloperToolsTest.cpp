// The page's context menu offers the engine's developer tools once the
// Internet options turn them on, in a running window too; never before.
#include <gtest/gtest.h>

#include "app/DeveloperTools.h"
#include "support/HttpServer.h"
#include "support/PageInputFixture.h"

using namespace test;

namespace {

class DeveloperTools : public PageInput {};

// Whether the engine's menu for a right click in the page holds its
// inspector; the menu itself is not shown.
bool MenuOffersInspector(TIEWindow* view)
{
    int menus = 0;
    bool inspector = false;
    struct Seen {
        int* menus;
        bool* inspector;
    } seen{&menus, &inspector};
    const gulong handler = g_signal_connect(
        view->WebBrowser1.Application(), "context-menu",
        G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, Seen* s) {
            ++*s->menus;
            for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next)
                if (webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(item->data)) ==
                    WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT)
                    *s->inspector = true;
            return TRUE;
        }),
        &seen);
    ClickAt(*view, 300, 200, 3);
    EXPECT_TRUE(WaitUntil([&] { return menus > 0; }, kPageTimeout));
    g_signal_handler_disconnect(view->WebBrowser1.Application(), handler);
    return inspector;
}

TEST_F(DeveloperTools, TheInspectorIsOfferedOnlyOnceTheOptionsTurnItOn)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({{"/page", HttpResponse::Html("<title>page</title><body style='height:100%'>text")}});
    TIEWindow* view = PageWithFocus(server.Url("/page"), "page");
    EXPECT_FALSE(MenuOffersInspector(view));

    // As the options program writes it, while the window runs.
    WriteDeveloperTools(true);
    ASSERT_TRUE(WaitUntil([] { return TWebBrowser::DeveloperTools; }, kPageTimeout));
    EXPECT_TRUE(MenuOffersInspector(view));
    TIEWindow* another = NewTab(server.Url("/page"));
    ASSERT_TRUE(WaitPage(another, server.Url("/page"), "page"));
    EXPECT_TRUE(MenuOffersInspector(another));

    WriteDeveloperTools(false);
    ASSERT_TRUE(WaitUntil([] { return !TWebBrowser::DeveloperTools; }, kPageTimeout));
    EXPECT_FALSE(MenuOffersInspector(another));
}

}  // namespace
