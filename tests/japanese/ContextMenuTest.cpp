// The page's menu under the Japanese locale, opened by a real right click:
// every item is Japanese, the engine's own ones included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/Application.h"
#include "support/BrowsingFixture.h"
#include "support/HttpServer.h"
#include "support/RealInput.h"
#include "support/WaitUntil.h"
#include "support/WindowManager.h"

using namespace test;

namespace {

// The items of the menu on the screen, if one is.
std::vector<std::string> ShownMenuItems()
{
    std::vector<std::string> items;
    // GTK hands out the list for the caller to free, but not the windows in it. A popup menu sits
    // in a toplevel window of its own, so it is found here without asking the page's view.
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(w->data));
        // A closed menu may stay in the list unmapped, and counting it would keep the wait for an
        // empty screen from ending. A toplevel without a child fails the menu check, which takes
        // null.
        if (!gtk_widget_get_mapped(GTK_WIDGET(w->data)) || !GTK_IS_MENU(child)) continue;
        GList* children = gtk_container_get_children(GTK_CONTAINER(child));
        for (GList* c = children; c; c = c->next)
            if (GTK_IS_MENU_ITEM(c->data) && !GTK_IS_SEPARATOR_MENU_ITEM(c->data) && gtk_widget_get_visible(GTK_WIDGET(c->data)))
                if (const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(c->data))) items.push_back(label);
        g_list_free(children);
    }
    g_list_free(windows);
    return items;
}

bool Japanese(const std::string& text)
{
    // Every byte of a non-ASCII character in UTF-8 is 0x80 or more, so one such character is
    // enough: "戻る" starts with 0xE6. As a signed char that byte would be negative and never match.
    for (const unsigned char c : text)
        if (c >= 0x80) return true;
    return false;
}

class ContextMenu : public BrowsingTest {
protected:
    void SetUp() override
    {
        BrowsingTest::SetUp();
        // GDK has a single event handler: this one takes the place of GTK's, so the clicks and
        // keys below pass through HandleEvent.
        gdk_event_handler_set([](GdkEvent* event, gpointer) { Application().HandleEvent(event); }, nullptr, nullptr);
    }
    WindowManager wm;
    HttpServer server{{
        {"/a", HttpResponse::Html("<meta charset=utf-8><title>a</title><a href=/b>次へ</a>")},
        {"/b", HttpResponse::Html("<meta charset=utf-8><title>b</title><style>a { font-size: 40px }</style>"
                                  "<a href=/a>前へ</a>")},
    }};
};

TEST_F(ContextMenu, EveryItemOfThePagesMenuIsJapanese)
{
    ASSERT_TRUE(std::string(setlocale(LC_MESSAGES, nullptr)).rfind("ja_JP", 0) == 0) << "not under ja_JP.UTF-8";
    OpenForm(true);
    TIEWindow* view = NewTab(server.Url("/a"));
    ASSERT_TRUE(WaitPage(view, server.Url("/a"), "a"));
    // The second page gives the tab a history, for the item 戻る that the first place expects.
    view->WebBrowser1.Navigate(server.Url("/b"));
    ASSERT_TRUE(WaitPage(view, server.Url("/b"), "b"));
    const struct {
        const char* where;
        int x, y;
        const char* expected;  // one item the menu must have
    } places[] = {
        {"the page", 300, 200, "戻る"},
        {"a link", 20, 25, "リンクを新しいタブで開く"},
    };
    for (const auto& place : places) {
        ClickAt(*view, place.x, place.y, 3);
        std::vector<std::string> items;
        // The condition also stores what it polled, so `items` holds the menu that ended the wait.
        EXPECT_TRUE(WaitUntil([&] { return !(items = ShownMenuItems()).empty(); }, kPageTimeout)) << place.where;
        std::string all;
        for (const std::string& item : items) {
            all += item + " | ";
            EXPECT_TRUE(Japanese(item)) << place.where << ": " << item;
        }
        EXPECT_NE(all.find(place.expected), std::string::npos) << place.where << ": " << all;
        PressKeys("Escape");
        // The next place must not find this menu still open and take its items for its own.
        EXPECT_TRUE(WaitUntil([&] { return ShownMenuItems().empty(); }, kPageTimeout));
    }
}

// Sites are asked for Japanese first.
TEST_F(ContextMenu, PagesAreAskedForInJapaneseFirst)
{
    OpenForm(true);
    TIEWindow* view = NewTab(server.Url("/a"));
    ASSERT_TRUE(WaitPage(view, server.Url("/a"), "a"));
    EXPECT_EQ(server.LastHeader("/a", "Accept-Language"), "ja,en;q=0.90");
}

}  // namespace
