// Pages that found no room are kept as a folder of favorites, and the
// message says where.
#include <gtest/gtest.h>

#include "browsing/UnopenedTabs.h"
#include "platform/store/InternetShortcut.h"
#include "support/Fixtures.h"

using namespace test;

namespace {

class UnopenedTabs : public testing::Test {
protected:
    // Home is moved to the temporary directory before the test body runs, so Fav() lies inside it.
    void SetUp() override { UseHome(home_.Path()); }
    // Uses FolderName() itself. The test below pins the words and the date format.
    static std::string Today() { return TUnopenedTabs::FolderName(std::time(nullptr)); }
    TempDir home_;
};

TEST(UnopenedTabsName, IsTheWordsAndTheLocalDate)
{
    // tm counts years from 1900 and months from 0, so these fields mean 3 January 2027. At 23:00 a
    // zone five hours behind UTC is already at the 4th in UTC, so only the local date gives 01-03.
    // The -1 leaves daylight saving to mktime.
    std::tm day{};
    day.tm_year = 2027 - 1900;
    day.tm_mon = 0;
    day.tm_mday = 3;
    day.tm_hour = 23;
    day.tm_isdst = -1;
    EXPECT_EQ(TUnopenedTabs::FolderName(std::mktime(&day)), "開けなかったタブ 2027-01-03");
}

TEST_F(UnopenedTabs, EachPageBecomesAShortcutNamedByItsTitleInANewFolder)
{
    const std::vector<TSessionTab> pages = {
        {"http://127.0.0.1/a", "ニュース", "state"},
        {"http://127.0.0.1/b", "ニュース", ""},
        {"http://127.0.0.1/c?q=1", "", ""},
        {"http://127.0.0.1/d", "a/b: c", ""},
    };
    const std::string message = TUnopenedTabs::Keep(pages);
    EXPECT_EQ(message, "開けなかった 4 個のタブは、お気に入りのフォルダ「" + Today() + "」に入れました。");
    const fs::path folder = Fav() / Today();
    // A repeated title gets " (2)", an empty one is replaced by the address, and the characters :
    // / ? become underscores.
    const struct {
        const char* file;
        const char* url;
    } expected[] = {
        {"ニュース.url", "http://127.0.0.1/a"},
        {"ニュース (2).url", "http://127.0.0.1/b"},
        {"http___127.0.0.1_c_q=1.url", "http://127.0.0.1/c?q=1"},
        {"a_b_ c.url", "http://127.0.0.1/d"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.file);
        ASSERT_TRUE(fs::is_regular_file(folder / e.file));
        EXPECT_EQ(ReadShortcutURL((folder / e.file).string()), e.url);
    }
    // Four entries and no more: nothing was overwritten or left beside the shortcuts.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 4);
}

TEST_F(UnopenedTabs, ASecondKeepOfTheDayTakesTheNextFreeName)
{
    // The plain name is taken by a folder and " (2)" by a file. Both count as used, so the pages
    // go to " (3)".
    fs::create_directories(Fav() / Today());
    WriteFile(Fav() / (Today() + " (2)"), "a file of the user's");
    EXPECT_EQ(TUnopenedTabs::Keep({{"http://127.0.0.1/a", "a", ""}}),
              "開けなかった 1 個のタブは、お気に入りのフォルダ「" + Today() + " (3)」に入れました。");
    EXPECT_TRUE(fs::is_empty(Fav() / Today()));
    EXPECT_EQ(ReadFile(Fav() / (Today() + " (2)")), "a file of the user's");
    EXPECT_TRUE(fs::is_regular_file(Fav() / (Today() + " (3)") / "a.url"));
}

TEST_F(UnopenedTabs, AFavoritesFolderThatIsGoneIsSaidInTheMessage)
{
    fs::remove_all(Fav());
    const std::string message = TUnopenedTabs::Keep({{"http://127.0.0.1/a", "a", ""}});
    // rfind with position 0 can match only at the start, so the message has to begin with these
    // words.
    EXPECT_EQ(message.rfind("開けなかった 1 個のタブをお気に入りに入れられませんでした。", 0), 0u) << message;
    EXPECT_NE(message.find(Fav().string()), std::string::npos) << message;
}


}  // namespace
