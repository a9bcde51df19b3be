// The tab's menu: when it offers to add the page to the favorites, and what
// adding leaves in the Favorites folder and the side panel.
#include <gtest/gtest.h>

#include <gtkmm/dialog.h>

#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/store/Registry.h"
#include "platform/store/ShellUIHelper.h"
#include "support/BrowsingFixture.h"
#include "support/HttpServer.h"

using namespace test;

namespace {

// The menu is driven without a pointer: a test calls OnPopup to bring the items up to date,
// activates an item through its widget, and lets the hook answer the dialog that follows.
// `dialogs` then tells how many were shown and under which titles.
class TabMenu : public BrowsingTest {
protected:
    void SetUp() override
    {
        BrowsingTest::SetUp();
        // The dialog is answered OK with the name it offers.
        TShellUIHelper::DialogHook = [this](Gtk::Dialog& dialog) {
            dialogs.push_back(dialog.get_title());
            dialog.response(Gtk::RESPONSE_OK);
        };
    }
    void TearDown() override
    {
        // The hook is static and captures this fixture. Left in place, it would be called with a
        // dead object by a later test's dialog.
        TShellUIHelper::DialogHook = nullptr;
        BrowsingTest::TearDown();
    }

    // The side panel's entries below its root, as "text -> URL".
    std::vector<std::string> SidePanel() const
    {
        std::vector<std::string> entries;
        // A tree without exactly one root gives a marker entry. A test that expects an empty list
        // thus cannot pass on a tree that was not filled.
        if (form->TreeView1->Items().TopCount() != 1) return {"not one root"};
        const TTreeNode* root = form->TreeView1->Items().Top(0);
        // Only the root's direct children are listed. An entry without data ends in "-> " and
        // nothing more.
        for (int i = 0; i < root->Count(); ++i)
            entries.push_back(root->Item(i)->Text() + " -> " + root->Item(i)->Data().value_or(""));
        return entries;
    }

    std::vector<std::string> dialogs;
};

TEST_F(TabMenu, AddingToTheFavoritesIsOfferedForEveryPageButAboutBlank)
{
    OpenForm();
    HttpServer server({{"/page", HttpResponse::Html("<title>page</title>")}});
    TIEWindow* view = NewBlankTab();
    TTab& tab = *TabOf(view);
    const std::vector<TMenuItem*>& items = tab.TabMenu->Items();
    // The item is addressed by its position from here on, so its caption is pinned first.
    ASSERT_EQ(items[3]->Caption(), "お気に入りに追加(&A)");
    // The steps return to about:blank, so the item has to be disabled again after it was enabled,
    // not merely start that way.
    const struct {
        std::string url;
        std::string title;
        bool offered;
    } steps[] = {
        {"about:blank", "about:blank", false},
        {server.Url("/page"), "page", true},
        {"about:blank", "about:blank", false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.url);
        // A tab that is already at the step's address is not sent there a second time.
        if (view->CurrentURL != step.url) view->WebBrowser1.Navigate(step.url);
        ASSERT_TRUE(WaitPage(view, step.url, step.title));
        // Run anew for each page, since the enabled states are read straight after it.
        tab.TabMenu->OnPopup(tab.TabMenu);
        EXPECT_EQ(items[3]->Enabled(), step.offered);
        EXPECT_TRUE(items[0]->Enabled());
        EXPECT_TRUE(items[1]->Enabled());
    }
}

TEST_F(TabMenu, AddingWritesAShortcutThatTheRebuiltSidePanelShows)
{
    OpenForm();
    HttpServer server({
        {"/page", HttpResponse::Html("<title>A page: worth keeping</title>")},
        {"/active", HttpResponse::Html("<title>active</title>")},
    });
    TIEWindow* view = NewTab(server.Url("/page"));
    ASSERT_TRUE(WaitPage(view, server.Url("/page"), "A page: worth keeping"));
    // The tab's own page is added, not the active one's.
    TIEWindow* active = NewTab(server.Url("/active"));
    ASSERT_TRUE(WaitPage(active, server.Url("/active"), "active"));
    // An empty list here also confirms that the panel has its single root.
    ASSERT_EQ(SidePanel(), std::vector<std::string>{});
    ASSERT_FALSE(form->Favorites.FavoritesChanged);

    TTab& tab = *TabOf(view);
    tab.TabMenu->OnPopup(tab.TabMenu);
    tab.TabMenu->Items()[3]->Widget().activate();

    EXPECT_EQ(dialogs, std::vector<std::string>{"お気に入りの追加"});
    // The colon of the title becomes an underscore: "A page: worth keeping" is stored as "A page_
    // worth keeping.url".
    const fs::path shortcut = fs::path(DefaultFavoritesDir()) / "A page_ worth keeping.url";
    EXPECT_EQ(ReadFile(shortcut), "[InternetShortcut]\r\nURL=" + server.Url("/page") + "\r\n");
    EXPECT_TRUE(form->Favorites.FavoritesChanged);
    // There is no wait: the panel must already be rebuilt when activate() returns. It shows the
    // file's name, underscore included, and not the page's title.
    EXPECT_EQ(SidePanel(), std::vector<std::string>{"A page_ worth keeping -> " + server.Url("/page")});
    EXPECT_TRUE(messages.empty());
}

TEST_F(TabMenu, AFailedAddIsReportedAndChangesNothingElse)
{
    OpenForm();
    HttpServer server({{"/page", HttpResponse::Html("<title>page</title>")}});
    TIEWindow* view = NewTab(server.Url("/page"));
    ASSERT_TRUE(WaitPage(view, server.Url("/page"), "page"));
    const std::string favorites = DefaultFavoritesDir();
    WriteFile(favorites + "/kept.url", "[InternetShortcut]\r\nURL=http://kept.example/\r\n");
    // The panel is emptied and filled from the folder, so it holds one known entry that the failed
    // add must leave alone.
    form->TreeView1->Items().Clear();
    form->Favorites.LoadFavorites();
    ASSERT_EQ(SidePanel(), std::vector<std::string>{"kept -> http://kept.example/"});
    // The folder goes away after it was loaded. The panel still shows the entry, while the add
    // finds nowhere to write.
    fs::rename(favorites, favorites + ".moved");

    TTab& tab = *TabOf(view);
    tab.TabMenu->OnPopup(tab.TabMenu);
    tab.TabMenu->Items()[3]->Widget().activate();

    // The missing folder is found out before the name is asked for, so no dialog comes up.
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(messages, std::vector<std::string>{PlatformMessages::FavoritesNotFound(favorites)});
    EXPECT_FALSE(form->Favorites.FavoritesChanged);
    EXPECT_EQ(SidePanel(), std::vector<std::string>{"kept -> http://kept.example/"});
}

}  // namespace
