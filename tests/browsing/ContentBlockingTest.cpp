// Content blocking through the real engine, with pages from local servers:
// a page on 127.0.0.1 loads from 127.0.0.2 and 127.0.0.3, other sites
// without any name to look up, under a list of the test's own in the
// user's filters folder. The servers' logs show what was never requested;
// the page shows what has no box. The command menu is used with the real
// pointer. The Debian lists themselves convert and compile.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "browsing/ContentBlocking.h"
#include "platform/store/Registry.h"
#include "platform/web/ContentFilters.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Menus.h"
#include "platform/web/WebBrowser.h"
#include "support/BrowsingFixture.h"
#include "support/Fixtures.h"
#include "support/HttpServer.h"
#include "support/RunScript.h"
#include "support/WaitUntil.h"

using namespace test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kSettings = "設定(&S)";
constexpr const char* kBlockAds = "広告をブロック(&A)";
constexpr const char* kNotOnThisSite = "このサイトではブロックしない";

// The test's own list: the three lines, a block of all of
// 127.0.0.3 for its exception to cut a path out of, and two rules whose
// expressions the engine refuses, which must not take the rest with them.
constexpr const char* kTestList =
    "! the test's own list\n"
    "||127.0.0.2^\n"
    "127.0.0.1##.ad\n"
    "||127.0.0.3^\n"
    "@@||127.0.0.3^*/ok/\n"
    "/ads|tracker/\n"
    "/pic\\d{2}/$image\n";

// The requests of the page's listed parts: its script and image on
// 127.0.0.2, the image on 127.0.0.3 its exception lets through, and the
// one there it does not.
struct Hits {
    int script, image, allowed, blocked;
    bool operator==(const Hits&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Hits& h)
{
    return out << h.script << " " << h.image << " " << h.allowed << " " << h.blocked;
}
constexpr Hits kFiltered{0, 0, 1, 0};
constexpr Hits kUnfiltered{1, 1, 1, 1};

// A picture of one pixel.
HttpResponse Gif()
{
    static const unsigned char kPixel[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0,
                                           0xFF, 0xFF, 0xFF, 0x21, 0xF9, 0x04, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0,
                                           1, 0, 1, 0, 0, 0x02, 0x02, 0x44, 0x01, 0};
    return {"image/gif", std::string(reinterpret_cast<const char*>(kPixel), sizeof kPixel)};
}

class ContentBlocking : public BrowsingTest {
protected:
    void SetUp() override
    {
        BrowsingTest::SetUp();
        if (IsSkipped()) return;
        // The other loopback addresses are sites of their own.
        TWebBrowser::NavigationFilter = [](const std::string& url) {
            return url.rfind("http://127.0.0.", 0) == 0 || url.rfind("about:", 0) == 0;
        };
        TContentBlocking::PackageListFolders = {};
        fs::create_directories(TContentBlocking::UserListFolder());
        std::ofstream(TContentBlocking::UserListFolder() + "/test.txt") << kTestList;
        ads = std::make_unique<HttpServer>(
            std::map<std::string, HttpResponse>{{"/ad.js", {"text/javascript", "window.adRan = true;"}},
                                                {"/ad.png", Gif()}},
            0, "127.0.0.2");
        images = std::make_unique<HttpServer>(
            std::map<std::string, HttpResponse>{{"/x/ok/pic.png", Gif()}, {"/x/no/pic.png", Gif()}},
            0, "127.0.0.3");
        const std::string page = "<title>page</title>"
                                 "<script src='" + ads->Url("/ad.js") + "'></script>"
                                 "<img src='" + ads->Url("/ad.png") + "'>"
                                 "<img src='" + images->Url("/x/ok/pic.png") + "'>"
                                 "<img src='" + images->Url("/x/no/pic.png") + "'>"
                                 "<div class=ad>ad</div><div class=text>text</div>";
        site = std::make_unique<HttpServer>(std::map<std::string, HttpResponse>{{"/page", HttpResponse::Html(page)}});
        other = std::make_unique<HttpServer>(std::map<std::string, HttpResponse>{{"/page", HttpResponse::Html(page)}}, 0,
                                             "127.0.0.4");
        OpenForm(true);
    }

    // Starts content blocking and waits until its filters are ready.
    void StartBlocking()
    {
        TContentBlocking::Start();
        ASSERT_TRUE(WaitUntil(ContentFiltersReady, 60000));
    }
    // Loads `url` in `view` (a new tab when null) and waits for it.
    TIEWindow* Load(const std::string& url, TIEWindow* view = nullptr)
    {
        if (view)
            view->WebBrowser1.Navigate(url);
        else
            view = NewTab(url);
        EXPECT_TRUE(WaitPage(view, url, "page"));
        return view;
    }
    // Loads the page again with the toolbar's refresh button.
    void Refresh(TIEWindow* view)
    {
        const int before = site->Hits("/page") + other->Hits("/page");
        view->WebBrowser1.Refresh();
        EXPECT_TRUE(WaitUntil([&] { return site->Hits("/page") + other->Hits("/page") > before; }, kPageTimeout));
        EXPECT_TRUE(WaitUntil([&] { return !view->WebBrowser1.Busy(); }, kPageTimeout));
    }
    // How many boxes the page's first element of `selector` has.
    std::string Boxes(TIEWindow* view, const std::string& selector)
    {
        return RunScript(view->WebBrowser1.Application(),
                         "String(document.querySelector('" + selector + "').getClientRects().length)");
    }
    Hits Now() const
    {
        return {ads->Hits("/ad.js"), ads->Hits("/ad.png"), images->Hits("/x/ok/pic.png"), images->Hits("/x/no/pic.png")};
    }
    static Hits Since(const Hits& before, const Hits& after)
    {
        return {after.script - before.script, after.image - before.image, after.allowed - before.allowed,
                after.blocked - before.blocked};
    }
    TMenuItem* Item(const std::string& name) const { return static_cast<TMenuItem*>(form->FindComponent(name)); }

    std::unique_ptr<HttpServer> ads, images, site, other;
};

}  // namespace

TEST_F(ContentBlocking, ListedRequestsNeverComeAndAHiddenElementHasNoBox)
{
    // Until the filters are ready, pages load as they are.
    Hits before = Now();
    TIEWindow* view = Load(site->Url("/page"));
    EXPECT_EQ(Since(before, Now()), kUnfiltered);
    StartBlocking();

    before = Now();
    Refresh(view);
    EXPECT_EQ(Since(before, Now()), kFiltered);
    EXPECT_EQ(RunScript(view->WebBrowser1.Application(), "String(window.adRan)"), "undefined");
    EXPECT_EQ(Boxes(view, ".ad"), "0");
    EXPECT_EQ(Boxes(view, ".text"), "1");

    // The hiding rule is 127.0.0.1's alone; the blocks hold on every site.
    before = Now();
    TIEWindow* elsewhere = Load(other->Url("/page"));
    EXPECT_EQ(Since(before, Now()), kFiltered);
    EXPECT_EQ(Boxes(elsewhere, ".ad"), "1");
}

TEST_F(ContentBlocking, ThePerSiteSwitchLetsEverythingThroughOnThatSiteOnlyAndSurvivesARestart)
{
    StartBlocking();
    TIEWindow* elsewhere = Load(other->Url("/page"));
    TIEWindow* view = Load(site->Url("/page"));
    EXPECT_FALSE(Item("N30")->Checked());

    Hits before = Now();
    ASSERT_TRUE(ChooseCommand({kSettings, kNotOnThisSite}));
    ASSERT_TRUE(WaitUntil([&] { return Since(before, Now()) == kUnfiltered; }, kPageTimeout));
    EXPECT_TRUE(WaitUntil([&] { return !view->WebBrowser1.Busy(); }, kPageTimeout));
    EXPECT_EQ(Boxes(view, ".ad"), "1");
    EXPECT_EQ(TContentBlocking::UnblockedSites(), std::vector<std::string>{TWebBrowser::OriginOf(site->Url("/"))});
    // Kept with the user's other answers for sites.
    struct stat file{};
    ASSERT_EQ(stat((UserDataDir() + "/site-permissions").c_str(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);

    // Another site is blocked as before.
    before = Now();
    Refresh(elsewhere);
    EXPECT_EQ(Since(before, Now()), kFiltered);

    // A new start remembers the site.
    Close();
    OpenForm(true);
    before = Now();
    view = Load(site->Url("/page"));
    EXPECT_EQ(Since(before, Now()), kUnfiltered);
    form->ShowContentBlockingChecks();
    EXPECT_TRUE(Item("N30")->Checked());

    // Chosen again, the site is blocked again.
    before = Now();
    ASSERT_TRUE(ChooseCommand({kSettings, kNotOnThisSite}));
    ASSERT_TRUE(WaitUntil([&] { return site->Hits("/page") >= 2; }, kPageTimeout));
    EXPECT_TRUE(WaitUntil([&] { return !view->WebBrowser1.Busy(); }, kPageTimeout));
    EXPECT_EQ(Since(before, Now()), kFiltered);
    EXPECT_TRUE(TContentBlocking::UnblockedSites().empty());
}

TEST_F(ContentBlocking, BlockingOffRestoresAllAndOnAgainBlocks)
{
    StartBlocking();
    TIEWindow* view = Load(site->Url("/page"));
    EXPECT_TRUE(Item("A1")->Checked());

    Hits before = Now();
    ASSERT_TRUE(ChooseCommand({kSettings, kBlockAds}));
    ASSERT_TRUE(WaitUntil([&] { return Since(before, Now()) == kUnfiltered; }, kPageTimeout));
    EXPECT_TRUE(WaitUntil([&] { return !view->WebBrowser1.Busy(); }, kPageTimeout));
    EXPECT_EQ(Boxes(view, ".ad"), "1");
    EXPECT_FALSE(Item("A1")->Checked());
    EXPECT_FALSE(TContentBlocking::Enabled());
    // Another page too.
    before = Now();
    Load(other->Url("/page"), view);
    EXPECT_EQ(Since(before, Now()), kUnfiltered);

    before = Now();
    ASSERT_TRUE(ChooseCommand({kSettings, kBlockAds}));
    ASSERT_TRUE(WaitUntil([&] { return other->Hits("/page") >= 2; }, kPageTimeout));
    EXPECT_TRUE(WaitUntil([&] { return !view->WebBrowser1.Busy(); }, kPageTimeout));
    EXPECT_EQ(Since(before, Now()), kFiltered);
    EXPECT_TRUE(Item("A1")->Checked());
    EXPECT_TRUE(TContentBlocking::Enabled());
}

TEST_F(ContentBlocking, AListedPageIsBlockedForOurOwnPageWhichIsNeverFiltered)
{
    StartBlocking();
    TIEWindow* view = Load(site->Url("/page"));
    EXPECT_TRUE(view->WebBrowser1.Filtered());
    view->WebBrowser1.Navigate(ads->Url("/ad.js"));
    ASSERT_TRUE(WaitUntil([&] { return view->WebBrowser1.ShowsOwnPage() && !view->WebBrowser1.Busy(); }, kPageTimeout));
    EXPECT_EQ(ads->Hits("/ad.js"), 0);
    EXPECT_EQ(form->Label2->Caption(), "このページへのリクエストをブロックしました");
    EXPECT_FALSE(view->WebBrowser1.Filtered());
    // The site of the page in its place may be unblocked from there.
    form->ShowContentBlockingChecks();
    EXPECT_TRUE(Item("N30")->Enabled());
    ASSERT_TRUE(ChooseCommand({kSettings, kNotOnThisSite}));
    EXPECT_TRUE(WaitUntil([&] { return ads->Hits("/ad.js") == 1; }, kPageTimeout));
}

TEST(ContentBlockingLists, TheDebianListsConvertAndCompile)
{
    REQUIRE_DISPLAY();
    const std::vector<TContentBlocking::List> lists =
        TContentBlocking::FindLists(TContentBlocking::kPackageListFolders, "/nonexistent");
    if (lists.empty()) GTEST_SKIP() << "webext-ublock-origin-chromium (or -firefox) is not installed";
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].name, "easylist");
    EXPECT_EQ(lists[1].name, "easyprivacy");
    TempDir store;
    std::vector<TContentFilterOutcome> outcomes;
    bool done = false;
    PrepareContentFilters(
        store.Path().string(),
        [&lists] {
            for (const TContentBlocking::List& list : lists) {
                // Most of each list is what the engine can do.
                const TContentFilterRules::Converted converted = TContentBlocking::ConvertList(list, {});
                EXPECT_GT(converted.made, 10 * converted.skipped) << list.name;
            }
            return TContentBlocking::MakeFilters(lists);
        },
        [&](const std::vector<TContentFilterOutcome>& made) {
            outcomes = made;
            done = true;
        });
    ASSERT_TRUE(WaitUntil([&] { return done; }, 100000));
    ASSERT_GE(outcomes.size(), 2u);
    for (const TContentFilterOutcome& outcome : outcomes) {
        EXPECT_TRUE(outcome.loaded) << outcome.name << ": " << outcome.error;
        EXPECT_TRUE(outcome.compiled) << outcome.name;
    }
}
