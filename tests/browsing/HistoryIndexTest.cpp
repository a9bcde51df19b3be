// Searching the history in memory: the words, what they match, the order
// of the best entries, and that changes to entries show in later searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "browsing/HistoryIndex.h"

namespace {

constexpr std::int64_t kDay = 86400000;
constexpr std::int64_t kNow = 1700000000000;

THistoryRow Row(const std::string& url, const std::string& title, int visits = 1, std::int64_t lastVisit = kNow)
{
    return THistoryRow{url, title, lastVisit, lastVisit, visits};
}

std::vector<std::string> Urls(const std::vector<const THistoryRow*>& rows)
{
    std::vector<std::string> urls;
    for (const THistoryRow* row : rows) urls.push_back(row->url);
    return urls;
}

std::vector<std::string> Found(const THistoryIndex& index, const std::string& typed)
{
    std::vector<std::string> urls = Urls(index.Newest(THistoryIndex::Words(typed)));
    std::sort(urls.begin(), urls.end());
    return urls;
}

}  // namespace

TEST(HistoryIndex, WordsSplitAtBlanksTheIdeographicOneTooAndFoldAsciiOnly)
{
    using V = std::vector<std::string>;
    const struct {
        std::string typed;
        V words;
    } cases[] = {
        {"", V{}},
        {"   ", V{}},
        {"News  Today", V{"news", "today"}},
        {"\t東京\xE3\x80\x80天気 ", V{"東京", "天気"}},
        {"ＡＢＣ abc", V{"ＡＢＣ", "abc"}},  // full-width letters are no ASCII
    };
    for (const auto& c : cases) EXPECT_EQ(THistoryIndex::Words(c.typed), c.words) << c.typed;
}

TEST(HistoryIndex, EveryWordMustBeInTheTitleOrTheAddress)
{
    THistoryIndex index;
    std::vector<THistoryRow> rows = {
        Row("https://news.example.com/today", "Morning News"),
        Row("http://weather.example.jp/tokyo", "東京の天気"),
        Row("https://ja.example.org/wiki/%E5%A4%A7%E9%98%AA", "wiki"),  // .../大阪
        Row("https://example.com/a%2Fb%20c", "slash"),
        Row("file:///home/me/notes.html", ""),
    };
    index.Assign(std::move(rows), kNow);
    using V = std::vector<std::string>;
    const struct {
        std::string typed;
        V found;
    } cases[] = {
        {"news", V{"https://news.example.com/today"}},
        {"MORNING news", V{"https://news.example.com/today"}},  // ASCII in either case
        {"morning weather", V{}},                                // the words of two entries
        {"東京 TOKYO", V{"http://weather.example.jp/tokyo"}},
        {"天気予報", V{}},
        {"大阪", V{"https://ja.example.org/wiki/%E5%A4%A7%E9%98%AA"}},  // escaped UTF-8 as characters
        {"a/b", V{}},                                                   // an escaped "/" stays escaped
        {"a%2fb", V{"https://example.com/a%2Fb%20c"}},
        {"today morning", V{"https://news.example.com/today"}},
        {"todaymorning", V{}},  // no word spans the address and the title
        {"notes", V{"file:///home/me/notes.html"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Found(index, c.typed), c.found) << c.typed;
}

TEST(HistoryIndex, TheBestAreVisitedMoreOftenAndMoreLately)
{
    THistoryIndex index;
    std::vector<THistoryRow> rows = {
        Row("http://a/once-today", "page", 1, kNow),
        Row("http://a/often-today", "page", 20, kNow),
        Row("http://a/often-long-ago", "page", 20, kNow - 400 * kDay),
        Row("http://a/twice-yesterday", "page", 2, kNow - kDay),
        Row("http://a/other", "other", 50, kNow),
    };
    index.Assign(std::move(rows), kNow);
    EXPECT_EQ(Urls(index.Best({"page"}, 3, kNow)),
              (std::vector<std::string>{"http://a/often-today", "http://a/twice-yesterday", "http://a/once-today"}));
    EXPECT_EQ(Urls(index.Best({"page"}, 10, kNow)).back(), "http://a/often-long-ago");
    EXPECT_TRUE(index.Best({"page"}, 0, kNow).empty());
}

TEST(HistoryIndex, NewestListsEveryMatchLatestFirst)
{
    THistoryIndex index;
    std::vector<THistoryRow> rows = {Row("http://a/1", "x", 9, kNow - 2 * kDay), Row("http://a/2", "x", 1, kNow),
                                     Row("http://a/3", "y", 1, kNow - kDay)};
    index.Assign(std::move(rows), kNow);
    EXPECT_EQ(Urls(index.Newest({})), (std::vector<std::string>{"http://a/2", "http://a/3", "http://a/1"}));
    EXPECT_EQ(Urls(index.Newest({"x"})), (std::vector<std::string>{"http://a/2", "http://a/1"}));
}

// Each step changes the index; the searches after it see the change, also
// once the texts of changed entries have piled up and been swept away.
TEST(HistoryIndex, ChangesShowInTheSearchesAfterThem)
{
    THistoryIndex index;
    index.Visit("http://a/page", kNow);
    index.Visit("http://a/page", kNow + 5);
    ASSERT_NE(index.Find("http://a/page"), nullptr);
    EXPECT_EQ(index.Find("http://a/page")->visitCount, 2);
    EXPECT_EQ(index.Find("http://a/page")->firstVisit, kNow);
    EXPECT_EQ(index.Find("http://a/page")->lastVisit, kNow + 5);

    index.SetTitle("http://a/page", "Old Title");
    index.SetTitle("http://a/page", "New Title");
    EXPECT_EQ(Found(index, "old"), std::vector<std::string>{});
    EXPECT_EQ(Found(index, "new title"), std::vector<std::string>{"http://a/page"});

    // Enough renamed titles to make the dead text most of the buffer.
    const std::string filler(200, 'f');
    for (int i = 0; i < 20000; ++i) index.SetTitle("http://a/page", filler + std::to_string(i));
    EXPECT_EQ(Found(index, filler + "19999"), std::vector<std::string>{"http://a/page"});
    EXPECT_EQ(Found(index, filler + "19998"), std::vector<std::string>{});
    EXPECT_EQ(index.Size(), 1u);

    index.Remove("http://a/page");
    EXPECT_EQ(index.Find("http://a/page"), nullptr);
    EXPECT_EQ(Found(index, "fff"), std::vector<std::string>{});
    EXPECT_EQ(index.Size(), 0u);
    index.Visit("http://a/page", kNow);
    EXPECT_EQ(index.Find("http://a/page")->visitCount, 1);
}

// The search for the best stops early, where the layout says nothing further
// on can beat what it found: it must find what a look at every entry finds,
// also after visits and titles moved entries, and at a later time.
TEST(HistoryIndex, TheBestAreThoseALookAtEveryEntryFinds)
{
    std::mt19937 random(7);
    const char* const words[] = {"news", "wiki", "天気", "東京", "docs", "a", "ne"};
    std::vector<THistoryRow> rows;
    for (int i = 0; i < 3000; ++i) {
        const std::string word = words[random() % std::size(words)];
        rows.push_back(Row("https://site" + std::to_string(random() % 50) + ".example/" + word + "/" + std::to_string(i),
                           std::string(words[random() % std::size(words)]) + " page " + std::to_string(i),
                           1 + static_cast<int>(random() % 30), kNow - static_cast<std::int64_t>(random() % 400) * kDay));
    }
    THistoryIndex index;
    index.Assign(std::move(rows), kNow);
    for (int i = 0; i < 300; ++i) {
        // Some of them visited before; every tenth often, to be among the best.
        const std::string url = "https://site" + std::to_string(random() % 50) + ".example/news/" + std::to_string(i);
        for (int v = 0; v < (i % 10 ? 1 : 40); ++v) index.Visit(url, kNow + i * 1000);
        if (i % 3 == 0) index.SetTitle(url, "renamed 東京 " + std::to_string(i));
    }
    for (const std::int64_t later : {kNow, kNow + kDay, kNow + 90 * kDay}) {
        for (const std::string typed : {"news", "天気", "a", "ne page", "site1", "docs 東京", "zzz"}) {
            SCOPED_TRACE(typed + " at +" + std::to_string((later - kNow) / kDay) + " days");
            const std::vector<std::string> w = THistoryIndex::Words(typed);
            std::vector<const THistoryRow*> every = index.Newest(w);
            std::stable_sort(every.begin(), every.end(), [&](const THistoryRow* a, const THistoryRow* b) {
                const double sa = THistoryIndex::Score(*a, later), sb = THistoryIndex::Score(*b, later);
                return sa != sb ? sa > sb : a->lastVisit > b->lastVisit;
            });
            std::vector<double> expected, found;
            for (std::size_t i = 0; i < std::min<std::size_t>(8, every.size()); ++i)
                expected.push_back(THistoryIndex::Score(*every[i], later));
            for (const THistoryRow* row : index.Best(w, 8, later)) found.push_back(THistoryIndex::Score(*row, later));
            // The same scores: entries of equal score may come either way.
            EXPECT_EQ(found, expected);
        }
    }
}
