// What a page asks permission for, with the real engine, pages from a
// server in this process and the real pointer: asked in a bar of its tab,
// answered, kept per site, and what the page's own questions then learn.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/store/SitePermissions.h"
#include "platform/vcl/Application.h"
#include "support/PageQuestionFixture.h"
#include "support/HttpServer.h"
#include "support/RealInput.h"
#include "support/WaitUntil.h"

using namespace test;

namespace {

class PagePermissions : public PageQuestionTest {
protected:
    std::vector<std::string> Captions(TIEWindow* view)
    {
        std::vector<std::string> captions;
        for (Gtk::Button* b : view->Notices().Buttons()) captions.push_back(b->get_label());
        return captions;
    }
};

const char* kAskNotifications = "Notification.requestPermission().then(p => document.title = p)";
const char* kQueryNotifications =
    "navigator.permissions.query({name: 'notifications'}).then(s => document.title = 'query ' + s.state); 0";

TEST_F(PagePermissions, AnAllowedPermissionIsKeptPerSiteAndThePagesAndLaterPagesLearnIt)
{
    OpenForm(true);
    std::vector<std::pair<std::string, std::string>> shown;
    Application().NotificationSink = [&](const std::string& title, const std::string& body) {
        shown.emplace_back(title, body);
    };
    HttpServer server({
        {"/ask", ButtonPage("ask", "Notification.permission == 'granted' ? (new Notification('お知らせ', {body: '届きました'}),"
                                   " document.title = 'sent') : Notification.requestPermission().then(p => document.title = p)")},
        {"/later", ButtonPage("later", "")},
    });
    const std::string origin = TWebBrowser::OriginOf(server.Url("/"));
    TIEWindow* view = NewTab(server.Url("/ask"));
    ASSERT_TRUE(WaitPage(view, server.Url("/ask"), "ask"));
    RunScript(view->WebBrowser1.Application(), kQueryNotifications);
    EXPECT_TRUE(WaitTitle(view, "query prompt"));

    ClickAt(*view, 50, 50);
    ASSERT_TRUE(WaitUntil([&] { return view->Notices().Shown() != nullptr; }, kPageTimeout));
    EXPECT_EQ(view->Notices().Shown()->text, origin + " が通知の表示を求めています");
    EXPECT_EQ(Captions(view), (std::vector<std::string>{"許可", "拒否", "×"}));
    ClickWidget(*view->Notices().Buttons()[0]);
    EXPECT_TRUE(WaitTitle(view, "granted"));
    EXPECT_EQ(SitePermissions().Answer(origin, "notifications"), true);
    RunScript(view->WebBrowser1.Application(), kQueryNotifications);
    EXPECT_TRUE(WaitTitle(view, "query granted"));

    // The page's notification reaches the desktop with the site named.
    ClickAt(*view, 50, 50);
    EXPECT_TRUE(WaitTitle(view, "sent"));
    EXPECT_TRUE(WaitUntil([&] { return !shown.empty(); }, kPageTimeout));
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{{"お知らせ", "届きました\n" + origin}}));

    // A later page of the site, in a web process of its own, learns the
    // answer from the program and is not asked.
    TIEWindow* later = NewTab(server.Url("/later"));
    ASSERT_TRUE(WaitPage(later, server.Url("/later"), "later"));
    RunScript(later->WebBrowser1.Application(), kQueryNotifications);
    EXPECT_TRUE(WaitTitle(later, "query granted"));
    EXPECT_EQ(later->Notices().Shown(), nullptr);
}

TEST_F(PagePermissions, ARefusalIsKeptAndAClosedBarRefusesThisTimeOnly)
{
    OpenForm(true);
    HttpServer server({{"/ask", ButtonPage("ask", kAskNotifications)}});
    const std::string origin = TWebBrowser::OriginOf(server.Url("/"));
    TIEWindow* view = NewTab(server.Url("/ask"));
    ASSERT_TRUE(WaitPage(view, server.Url("/ask"), "ask"));

    // Closed: refused now, asked again next time.
    ClickAt(*view, 50, 50);
    ASSERT_TRUE(WaitUntil([&] { return view->Notices().Shown() != nullptr; }, kPageTimeout));
    ClickWidget(*view->Notices().Buttons().back());
    EXPECT_TRUE(WaitTitle(view, "denied"));
    EXPECT_EQ(SitePermissions().Answer(origin, "notifications"), std::nullopt);

    view->WebBrowser1.Refresh();
    ASSERT_TRUE(WaitPage(view, server.Url("/ask"), "ask"));
    ClickAt(*view, 50, 50);
    ASSERT_TRUE(WaitUntil([&] { return view->Notices().Shown() != nullptr; }, kPageTimeout));
    ClickWidget(*view->Notices().Buttons()[1]);
    EXPECT_TRUE(WaitTitle(view, "denied"));
    EXPECT_EQ(SitePermissions().Answer(origin, "notifications"), false);
    RunScript(view->WebBrowser1.Application(), kQueryNotifications);
    EXPECT_TRUE(WaitTitle(view, "query denied"));
}

}  // namespace
