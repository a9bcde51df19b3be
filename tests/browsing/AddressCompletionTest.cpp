// Completion in the address box, as a user types: pages visited in real
// tabs served over HTTP, keys and clicks through the X server, a window
// manager and the toolkit's input method.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browsing/AddressCompletion.h"
#include "browsing/History.h"
#include "support/HistoryFixture.h"
#include "support/IconBytes.h"
#include "support/RealInput.h"
#include "support/Screen.h"

using namespace test;

namespace {

class Completion : public HistoryInput {
protected:
    // Clicks row `i` of the list.
    void ClickRow(int i)
    {
        const TRect r = List().RowRect(i);
        const TPoint at = ScreenPos(List().Area(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        MovePointer(at.X, at.Y);
        PressButton(1);
        ReleaseButton(1);
    }
};

const std::map<std::string, HttpResponse> kAlphaPages = {
    {"/alpha-one", HttpResponse::Html("<title>Alpha One</title>")},
    {"/alpha-two", HttpResponse::Html("<title>Alpha Two</title>")},
    {"/alpha-three", HttpResponse::Html("<title>Alpha Three</title>")},
    {"/beta", HttpResponse::Html("<title>Beta</title>")},
};

}  // namespace

TEST_F(Completion, ThreeVisitedPagesAreListedFromPartOfATitle)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server(kAlphaPages);
    OpenWithVisits(server, {{"/alpha-one", "Alpha One"}, {"/beta", "Beta"}, {"/alpha-two", "Alpha Two"}});

    FocusBox(Box());
    TypeText("alp");
    // The latest visit first. A title is never completed inline: Enter
    // would open a page that was not typed.
    EXPECT_TRUE(WaitListed({server.Url("/alpha-two"), server.Url("/alpha-one")}));
    EXPECT_EQ(BoxState(), std::make_pair(std::string("alp"), std::string()));
    EXPECT_EQ(List().Chosen(), -1);

    TypeText("ha on");
    EXPECT_TRUE(WaitListed({server.Url("/alpha-one")}));
    EXPECT_EQ(BoxState(), std::make_pair(std::string("alpha on"), std::string()));

    // Down chooses the row, and Enter opens it.
    PressKeys("Down");
    EXPECT_EQ(List().Chosen(), 0);
    const int tabs = form->TabCount;
    PressKeys("Return");
    EXPECT_TRUE(WaitNewTab(tabs, server.Url("/alpha-one"), "Alpha One"));
    EXPECT_FALSE(List().Visible());
}

// With /ja/1 to /ja/19 visited, the address of /ja/1 typed whole opens
// /ja/1: the page whose address it is comes first, and nothing is added
// to it; what is completed ends with a host name or a path segment.
TEST_F(Completion, AnExactAddressOpensWhatWasTypedAndCompletionStopsAtAPart)
{
    REQUIRE_WINDOW_MANAGER(wm);
    std::map<std::string, HttpResponse> pages;
    std::vector<std::pair<std::string, std::string>> visits;
    // /ja/1 first: the latest visits, which the list prefers, are the others.
    for (int i = 1; i <= 19; ++i) {
        const std::string path = "/ja/" + std::to_string(i);
        pages[path] = HttpResponse::Html("<title>記事 " + std::to_string(i) + "</title>");
        visits.push_back({path, "記事 " + std::to_string(i)});
    }
    HttpServer server(pages);
    OpenWithVisits(server, visits);
    const std::string hostAndPort = server.Url("").substr(std::string("http://").size());

    const struct {
        std::string typed;
        std::string shown;  // the box's text, the completed part selected
        std::string selected;
    } cases[] = {
        {server.Url("/ja/1"), server.Url("/ja/1"), ""},
        {hostAndPort + "/ja/1", hostAndPort + "/ja/1", ""},
        {hostAndPort.substr(0, hostAndPort.size() - 2), hostAndPort, hostAndPort.substr(hostAndPort.size() - 2)},
        {hostAndPort + "/j", hostAndPort + "/ja", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        FocusBox(Box());
        TypeText(c.typed);
        EXPECT_TRUE(WaitUntil([&] { return List().Visible() && BoxState().first == c.shown; }, kPageTimeout))
            << BoxState().first;
        EXPECT_EQ(BoxState(), std::make_pair(c.shown, c.selected));
        PressKeys("Escape");
        PressKeys("Escape");
    }
    FocusBox(Box());
    TypeText(server.Url("/ja/1"));
    EXPECT_TRUE(WaitUntil([&] { return !Listed().empty() && Listed().front() == server.Url("/ja/1"); }, kPageTimeout));
    const int tabs = form->TabCount;
    PressKeys("Return");
    EXPECT_TRUE(WaitNewTab(tabs, server.Url("/ja/1"), "記事 1"));
    EXPECT_EQ(server.Hits("/ja/19"), 1);
}

TEST_F(Completion, AnAddressCompletesInlineWithoutItsScheme)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server(kAlphaPages);
    OpenWithVisits(server, {{"/beta", "Beta"}});
    const std::string hostAndPort = server.Url("").substr(std::string("http://").size());

    FocusBox(Box());
    TypeText(hostAndPort + "/b");
    EXPECT_TRUE(WaitListed({server.Url("/beta")}));
    EXPECT_EQ(BoxState(), std::make_pair(hostAndPort + "/beta", std::string("eta")));
    // A deletion leaves what is left as it is: the list stays, nothing is
    // completed, and Enter opens what was typed.
    PressKeys("BackSpace");
    EXPECT_TRUE(WaitUntil([&] { return BoxState().first == hostAndPort + "/b"; }, kPageTimeout)) << BoxState().first;
    Pump(100);
    EXPECT_EQ(BoxState(), std::make_pair(hostAndPort + "/b", std::string()));
    EXPECT_EQ(Listed(), std::vector<std::string>{server.Url("/beta")});
    EXPECT_EQ(List().Chosen(), -1);
}

TEST_F(Completion, AJapaneseWordCompletesOnlyOnceTheInputMethodCommitsIt)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({{"/tokyo", HttpResponse::Html("<meta charset=utf-8><title>東京の天気</title>")},
                       {"/osaka", HttpResponse::Html("<meta charset=utf-8><title>大阪の天気</title>")}});
    OpenWithVisits(server, {{"/tokyo", "東京の天気"}, {"/osaka", "大阪の天気"}});

    FocusBox(Box());
    PressKeys("ctrl+shift+u");
    TypeText("6771");  // 東, still being composed
    Pump(300);
    EXPECT_TRUE(Box().Composing());
    EXPECT_FALSE(List().Visible()) << "completed from a text still being composed";
    PressKeys("space");
    // Listed by its title, which is never completed inline.
    EXPECT_TRUE(WaitListed({server.Url("/tokyo")}));
    EXPECT_EQ(BoxState(), std::make_pair(std::string("東"), std::string()));

    // A word within the titles lists both, and completes none.
    PressKeys("ctrl+a");
    PressKeys("ctrl+shift+u");
    TypeText("5929");  // 天
    PressKeys("space");
    EXPECT_TRUE(WaitListed({server.Url("/osaka"), server.Url("/tokyo")}));
    EXPECT_EQ(BoxState(), std::make_pair(std::string("天"), std::string()));
    EXPECT_EQ(List().Chosen(), -1);
}

TEST_F(Completion, UpDownAndEscMoveThroughTheRowsAndBack)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server(kAlphaPages);
    OpenWithVisits(server,
                   {{"/alpha-one", "Alpha One"}, {"/alpha-two", "Alpha Two"}, {"/alpha-three", "Alpha Three"}});
    const std::string page = server.Url("/alpha-three");

    FocusBox(Box());
    TypeText("alpha");
    ASSERT_TRUE(WaitListed({server.Url("/alpha-three"), server.Url("/alpha-two"), server.Url("/alpha-one")}));
    EXPECT_EQ(BoxState().first, "alpha");
    EXPECT_EQ(List().Chosen(), -1);
    const struct {
        const char* key;
        int chosen;
        std::string box;
        bool listed;
    } steps[] = {
        {"Down", 0, server.Url("/alpha-three"), true},
        {"Down", 1, server.Url("/alpha-two"), true},
        {"Down", 2, server.Url("/alpha-one"), true},
        {"Down", -1, "alpha", true},  // past the last row: what was typed
        {"Up", 2, server.Url("/alpha-one"), true},
        {"Up", 1, server.Url("/alpha-two"), true},
        {"Escape", -1, "alpha", false},  // the list closes, what was typed is back
        {"Escape", -1, page, false},     // then the page's address
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.key) + " to " + step.box);
        PressKeys(step.key);
        EXPECT_TRUE(WaitUntil([&] { return Box().Text() == step.box; }, kPageTimeout)) << Box().Text();
        EXPECT_EQ(List().Visible(), step.listed);
        if (step.listed) {
            EXPECT_EQ(List().Chosen(), step.chosen);
        }
        EXPECT_EQ(form->TabCount, 3);
    }

    // Enter opens the row chosen.
    TypeText("alpha");
    ASSERT_TRUE(WaitListed({server.Url("/alpha-three"), server.Url("/alpha-two"), server.Url("/alpha-one")}));
    PressKeys("Down");
    PressKeys("Down");
    PressKeys("Down");
    PressKeys("Return");
    EXPECT_TRUE(WaitNewTab(3, server.Url("/alpha-one"), "Alpha One"));
}

TEST_F(Completion, AClickOnARowOpensIt)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server(kAlphaPages);
    OpenWithVisits(server, {{"/alpha-one", "Alpha One"}, {"/alpha-two", "Alpha Two"}});

    FocusBox(Box());
    TypeText("alpha");
    ASSERT_TRUE(WaitListed({server.Url("/alpha-two"), server.Url("/alpha-one")}));
    ClickRow(1);
    EXPECT_TRUE(WaitNewTab(2, server.Url("/alpha-one"), "Alpha One"));
    EXPECT_FALSE(List().Visible());
    EXPECT_EQ(Box().Text(), server.Url("/alpha-one"));
}

TEST_F(Completion, FavoritesComeFirst)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server(kAlphaPages);
    WriteFile(Fav() / "Alpha Favorite.url", Shortcut(server.Url("/alpha-three")));
    WriteFile(Fav() / "Other.url", Shortcut(server.Url("/beta")));
    // The favorite's page visited too: it is listed once.
    OpenWithVisits(server, {{"/alpha-one", "Alpha One"}, {"/alpha-three", "Alpha Three"}});

    FocusBox(Box());
    TypeText("alpha");
    ASSERT_TRUE(WaitListed({server.Url("/alpha-three"), server.Url("/alpha-one")}));
    EXPECT_TRUE(List().Rows()[0].favorite);
    EXPECT_EQ(List().Rows()[0].title, "Alpha Favorite");
    EXPECT_FALSE(List().Rows()[1].favorite);
    EXPECT_EQ(BoxState(), std::make_pair(std::string("alpha"), std::string()));
}

// The list is drawn in the address box's colours, and stays on the screen
// where the window lies at its bottom right: above the box, and left of the
// screen's edge.
TEST_F(Completion, TheListHasTheBoxsColoursAndFitsOnTheScreen)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server(kAlphaPages);
    OpenWithVisits(server, {{"/alpha-one", "Alpha One"}, {"/alpha-two", "Alpha Two"}});
    const Gdk::Rectangle screen(0, 0, form->Window().get_screen()->get_width(), form->Window().get_screen()->get_height());
    for (const bool atBottomRight : {false, true}) {
        SCOPED_TRACE(atBottomRight ? "at the bottom right" : "where it was");
        if (atBottomRight) {
            form->SetBounds(screen.get_width() - 500, screen.get_height() - 70, 800, 600);
            ASSERT_TRUE(WaitUntil([&] { return GeometryOf(form->Window()).y > screen.get_height() - 200; }, kPageTimeout));
        }
        FocusBox(Box());
        PressKeys("ctrl+a");
        TypeText("alpha");
        ASSERT_TRUE(WaitListed({server.Url("/alpha-two"), server.Url("/alpha-one")}));
        ASSERT_TRUE(WaitUntil([&] { return Viewable(List().Window()); }, kPageTimeout));
        PressKeys("Down");
        Pump(100);
        const ScreenGeometry list = GeometryOf(List().Window());
        const TPoint field = ScreenPos(*form->AddressBack, 0, 0);
        EXPECT_GE(list.x, 0);
        EXPECT_LE(list.x + list.width, screen.get_width());
        EXPECT_LE(list.y + list.height, screen.get_height());
        if (atBottomRight) {
            EXPECT_LE(list.y + list.height, field.Y) << "not above the field";
        } else {
            EXPECT_GE(list.y, field.Y + form->AddressBack->Height()) << "not under the field";
        }
        // Row 0 is chosen (by Down) in the selection's colours; the others
        // lie on the box's colour. Their right ends hold no text.
        const TRect chosen = List().RowRect(0), other = List().RowRect(1);
        EXPECT_EQ(ScreenPixel(List().Area(), chosen.Right - 3, chosen.Bottom - 2), Box().SelectionColor());
        EXPECT_EQ(ScreenPixel(List().Area(), other.Right - 3, other.Bottom - 2), Box().Color());
        PressKeys("Escape");
        EXPECT_TRUE(WaitUntil([&] { return !List().Visible(); }, kPageTimeout));
    }
}

// A history of 100,000 pages: what fits the words is found among them, the
// best first.
TEST_F(Completion, AHundredThousandPages)
{
    REQUIRE_WINDOW_MANAGER(wm);
    constexpr std::int64_t kDay = 86400000;
    // Written before the window opens, in a store of the test's own.
    const std::int64_t now = g_get_real_time() / 1000;
    THistoryStore store(HistoryFile());
    for (int i = 0; i < 100000; ++i) {
        const std::string url = "https://site" + std::to_string(i % 500) + ".example.com/article/" + std::to_string(i);
        store.RecordVisit(url, now - (i % 300) * kDay);
        store.SetTitle(url, (i % 3 ? "ニュース記事 " : "Weather report ") + std::to_string(i));
    }
    // Three pages with a word of their own, visited more or less often.
    for (const auto& [page, visits] : std::vector<std::pair<std::string, int>>{{"rare-a", 1}, {"rare-b", 5}, {"rare-c", 2}})
        for (int v = 0; v < visits; ++v) store.RecordVisit("https://unusual.example.org/" + page, now - kDay);
    store.Flush();

    OpenForm(true);
    FocusBox(Box());
    TypeText("unusual");
    // Reading 100,000 pages takes the store's thread a while on a loaded
    // machine; the list follows once they are there.
    ASSERT_TRUE(WaitUntil([this] { return form->History.Loaded(); }, 60000));
    EXPECT_TRUE(WaitListed({"https://unusual.example.org/rare-b", "https://unusual.example.org/rare-c",
                            "https://unusual.example.org/rare-a"}));
    EXPECT_EQ(form->History.Index().Size(), 100003u);
    // A word in a third of the titles: eight rows, the latest visits first
    // (each page was visited once).
    PressKeys("ctrl+a");
    TypeText("weather 99");
    ASSERT_TRUE(WaitUntil([&] { return Listed().size() == TAddressCompletion::kMaxRows; }, kPageTimeout));
    for (const TCompletionRow& row : List().Rows()) {
        EXPECT_NE(row.title.find("Weather report"), std::string::npos) << row.title;
        EXPECT_NE(row.title.find("99"), std::string::npos) << row.title;
    }
    const THistoryRow* first = form->History.Index().Find(List().Rows()[0].url);
    const THistoryRow* last = form->History.Index().Find(List().Rows().back().url);
    ASSERT_TRUE(first && last);
    EXPECT_GE(first->lastVisit, last->lastVisit);
}

TEST_F(Completion, ARowShowsItsPagesIcon)
{
    REQUIRE_WINDOW_MANAGER(wm);
    const TColor green = RGBColor(20, 200, 40);
    HttpServer server(PageWithIcon("/alpha-icon", "Alpha Icon", green));
    OpenWithVisits(server, {{"/alpha-icon", "Alpha Icon"}});
    FocusBox(Box());
    TypeText("alp");
    ASSERT_TRUE(WaitListed({server.Url("/alpha-icon")}));
    // Left of the row's text, whole.
    const TRect row = List().RowRect(0);
    const int middle = (row.Top + row.Bottom) / 2;
    EXPECT_TRUE(WaitUntil([&] { return ScreenPixel(List().Area(), row.Left + 6 + 8, middle) == green; }, kPageTimeout));
    EXPECT_EQ(ScreenPixel(List().Area(), row.Left + 6 + 1, middle - 6), green);
    EXPECT_EQ(ScreenPixel(List().Area(), row.Left + 6 + 14, middle + 6), green);
}
