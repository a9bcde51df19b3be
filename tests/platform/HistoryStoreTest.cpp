// The history's database: what it keeps and how, what it caps, a damaged
// file, clearing, and changes made by another program.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/store/HistoryStore.h"
#include "support/Fixtures.h"
#include "support/WaitUntil.h"

using namespace test;

namespace {

// In milliseconds, and only an upper limit: a wait ends as soon as its condition holds, so a
// generous value slows nothing but failures.
constexpr int kTimeout = 10000;

class HistoryStoreTest : public testing::Test {
protected:
    std::string File() const { return dir / "data/history.sqlite"; }

    // The store's rows, once everything asked before has been done.
    static std::vector<THistoryRow> Rows(THistoryStore& store)
    {
        // The callback fills a local variable by reference, so Flush must have it run before this
        // function returns. Sorting by address gives the tests fixed positions whatever order the
        // store reads in.
        std::vector<THistoryRow> rows;
        store.ReadAll([&](std::vector<THistoryRow>&& read) { rows = std::move(read); }, nullptr);
        store.Flush();
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.url < b.url; });
        return rows;
    }

    // One value of a query on the file, through a connection of the test's own.
    std::string Query(const std::string& sql) const
    {
        // The value stays "(failed)" when the file cannot be opened, the query fails or no row
        // comes back, so none of these can pass for a real answer. With several rows the first
        // column of the last one is kept, and NULL becomes an empty string.
        sqlite3* db = nullptr;
        std::string value = "(failed)";
        if (sqlite3_open_v2(File().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_exec(
                db, sql.c_str(),
                [](void* out, int, char** values, char**) {
                    *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                    return 0;
                },
                &value, nullptr);
        }
        // SQLite can hand out a connection even when opening fails, so it is closed on both paths.
        // Closing a null handle does nothing.
        sqlite3_close(db);
        return value;
    }

    void Tell(THistoryStore& store)
    {
        // The callback adds to a member of the fixture, which outlives a store created inside a
        // test body. It has to be set before the work whose message is expected.
        store.OnMessage = [this](const std::string& m) { messages.push_back(m); };
    }

    TempDir dir;
    std::vector<std::string> messages;
};

}  // namespace

TEST_F(HistoryStoreTest, KeepsEachAddressOnceWithItsVisitsAndTitle)
{
    {
        THistoryStore store(File());
        EXPECT_FALSE(fs::exists(File())) << "made before it was needed";
        store.RecordVisit("http://a/", 1000);
        store.RecordVisit("http://b/", 1500);
        store.RecordVisit("http://a/", 3000);
        store.SetTitle("http://a/", "A page");
        store.RecordVisit("http://a/", 2000);  // a visit reported late keeps the last one
        // The three visits to the first address came as 1000, 3000 and 2000. The row must
        // therefore hold 1000 as the first, 3000 as the last and a count of 3: the late visit adds
        // to the count but does not move the last time back.
        const std::vector<THistoryRow> rows = Rows(store);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].url, "http://a/");
        EXPECT_EQ(rows[0].title, "A page");
        EXPECT_EQ(rows[0].firstVisit, 1000);
        EXPECT_EQ(rows[0].lastVisit, 3000);
        EXPECT_EQ(rows[0].visitCount, 3);
        EXPECT_EQ(rows[1].title, "");
        // An address that was never stored must not disturb the removal of the other. No Flush
        // follows, so the store opened below also shows that work still waiting when a store is
        // destroyed reaches the file.
        store.Remove({"http://b/", "http://never/"});
    }
    // Written to the file, private, in WAL mode.
    THistoryStore again(File());
    const std::vector<THistoryRow> rows = Rows(again);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].visitCount, 3);
    struct stat st {};
    // The mode is compared exactly: read and write for the owner, nothing for group or others.
    ASSERT_EQ(stat(File().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Query("PRAGMA journal_mode"), "wal");
}

TEST_F(HistoryStoreTest, AddressesAndTitlesAreCapped)
{
    THistoryStore store(File());
    // The prefix makes this nine bytes longer than the limit. Such an address is dropped whole,
    // not cut, since a shortened one would lead somewhere else; only the short address is expected
    // below.
    const std::string longUrl = "http://a/" + std::string(THistoryStore::kMaxUrlBytes, 'x');
    store.RecordVisit(longUrl, 1);
    store.RecordVisit("http://a/", 1);
    const std::string kanji = "\xE6\xBC\xA2";  // 漢, three bytes
    // The three-byte character starts at the last byte that is allowed. Cutting at the limit would
    // leave one byte of it and make the title invalid UTF-8, so the cut moves back to the limit
    // minus one.
    const std::string title = std::string(THistoryStore::kMaxTitleBytes - 1, 't') + kanji + "rest";
    store.SetTitle("http://a/", title);
    const std::vector<THistoryRow> rows = Rows(store);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].url, "http://a/");
    // Cut before the character that would not fit whole.
    EXPECT_EQ(rows[0].title, std::string(THistoryStore::kMaxTitleBytes - 1, 't'));

    // These sit on both sides of the limit: exactly full, one byte over, and a three-byte
    // character that ends exactly at the limit and must stay while the letter after it goes.
    const struct {
        std::string title, capped;
    } cases[] = {
        {"short", "short"},
        {std::string(THistoryStore::kMaxTitleBytes, 'a'), std::string(THistoryStore::kMaxTitleBytes, 'a')},
        {std::string(THistoryStore::kMaxTitleBytes + 1, 'a'), std::string(THistoryStore::kMaxTitleBytes, 'a')},
        {std::string(THistoryStore::kMaxTitleBytes - 3, 'a') + kanji + "b",
         std::string(THistoryStore::kMaxTitleBytes - 3, 'a') + kanji},
    };
    for (const auto& c : cases) EXPECT_EQ(THistoryStore::CapTitle(c.title), c.capped) << c.title.size();
}

// A file that is no database, or one whose pages are damaged, is moved
// aside with what it held, once, and the user told; a new one takes the
// visits from then on.
struct DamageCase {
    std::string name;
    // A plain function pointer is enough because the lambdas given for it capture nothing. Each
    // gets the path and must leave a file there that the store cannot use.
    void (*damage)(const std::string& file);
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedFile : public HistoryStoreTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFile, IsMovedAsideOnceAndANewOneStarted)
{
    fs::create_directories(dir.Path() / "data");
    GetParam().damage(File());
    // Taken after the damage and before a store opens the file, so it can be compared with the
    // copy moved aside, byte for byte.
    const std::string damaged = ReadFile(File());

    THistoryStore store(File());
    // Set before the first visit is recorded, because that visit is what makes the store open the
    // file and find the damage.
    Tell(store);
    store.RecordVisit("http://new/", 1);
    const std::vector<THistoryRow> rows = Rows(store);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].url, "http://new/");

    std::vector<fs::path> aside;
    // A file counts if its name starts with the prefix, whatever follows. A moved log ending in
    // "-wal" is skipped, so that exactly one database is expected and compared.
    for (const auto& entry : fs::directory_iterator(dir.Path() / "data"))
        if (const std::string name = entry.path().filename().string();
            name.rfind("history.sqlite.damaged-", 0) == 0 && !name.ends_with("-wal"))
            aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), damaged);
    // The message may arrive later than the rows, so it is waited for. Comparing the whole list
    // then also fails if the user was told twice or given the wrong paths.
    ASSERT_TRUE(WaitUntil([&] { return !messages.empty(); }, kTimeout));
    EXPECT_EQ(messages, std::vector<std::string>{PlatformMessages::HistoryMovedAside(File(), aside[0].string())});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    testing::Values(DamageCase{"NoDatabase", [](const std::string& file) { WriteFile(file, std::string(5000, 'x')); }},
                    DamageCase{"DamagedPages",
                               [](const std::string& file) {
                                   {
                                       // The store lives in a scope of its own so that it has
                                       // closed the file before the bytes are read and
                                       // overwritten. The 2000 addresses make the table spread
                                       // over many pages, so there is something to damage after
                                       // the first one.
                                       THistoryStore store(file);
                                       for (int i = 0; i < 2000; ++i)
                                           store.RecordVisit("http://page/" + std::to_string(i), i);
                                   }
                                   // Every page after the first: the schema
                                   // reads, the table does not.
                                   std::string bytes = ReadFile(file);
                                   for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5);
                                   WriteFile(file, bytes);
                               }}),
    [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST_F(HistoryStoreTest, ClearingEmptiesTheFileAndLeavesAMissingOneMissing)
{
    {
        THistoryStore store(File());
        // The text starts out not empty, and success is reported as an empty one. Waiting for it
        // to become empty thus covers both that the callback ran and that it brought no error;
        // after a failure the text shows which it was.
        std::string error = "(not called)";
        store.Clear([&](const std::string& e) { error = e; });
        ASSERT_TRUE(WaitUntil([&] { return error.empty(); }, kTimeout)) << error;
        EXPECT_FALSE(fs::exists(File()));
    }
    THistoryStore store(File());
    const std::string secret = "http://secret.example/private-page";
    store.RecordVisit(secret, 1);
    store.SetTitle(secret, "secret title");
    // The rows must be in the database before it is cleared, or the search for left-over text
    // below would pass without proving anything.
    store.Flush();
    std::string error = "(not called)";
    store.Clear([&](const std::string& e) { error = e; });
    ASSERT_TRUE(WaitUntil([&] { return error.empty(); }, kTimeout)) << error;
    EXPECT_TRUE(Rows(store).empty());
    // Nothing of it is left in the file or its log.
    for (const std::string& file : {File(), File() + "-wal"}) {
        // The log need not exist after clearing. Where it does, its raw bytes are searched, since
        // deleted rows can linger in free pages or in the log even when no query returns them.
        if (fs::exists(file)) {
            EXPECT_EQ(ReadFile(file).find("secret"), std::string::npos) << file;
        }
    }
}

// The Internet options clear the history while Vornix runs: the running
// store hears that its database changed.
TEST_F(HistoryStoreTest, AChangeByAnotherConnectionIsHeard)
{
    THistoryStore running(File());
    int heard = 0;
    running.OnChangedElsewhere = [&] { ++heard; };
    running.RecordVisit("http://a/", 1);
    running.Flush();
    // Gives a mistaken notice the time to arrive. Checking the count at once would pass even if
    // the store reacted to its own writes.
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(heard, 0) << "its own writes";

    THistoryStore options(File());
    // Set whatever the result, so this only says that clearing has finished. That it worked is
    // shown at the end, where the rows are gone.
    bool cleared = false;
    options.Clear([&](const std::string&) { cleared = true; });
    ASSERT_TRUE(WaitUntil([&] { return cleared; }, kTimeout));
    EXPECT_TRUE(WaitUntil([&] { return heard > 0; }, kTimeout));
    // This reads through the connection that was open all along, so the store must see what the
    // other one did and not rows it remembers.
    EXPECT_TRUE(Rows(running).empty());
}
