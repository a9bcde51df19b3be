// The download list on disk: the latest 200 kept, written whole and private,
// downloads an earlier run left unfinished marked as failed, and a list
// that another program empties followed at once, keeping what is on its way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/store/DownloadStore.h"
#include "support/Fixtures.h"
#include "support/WaitUntil.h"

using namespace test;

namespace {

TDownloadEntry Entry(const std::string& name, TDownloadEntry::State state)
{
    TDownloadEntry e;
    e.url = "http://127.0.0.1/" + name;
    e.path = "/tmp/" + name;
    e.name = name;
    e.started = 1700000000000;
    e.size = e.received = 42;
    e.state = state;
    return e;
}

}  // namespace

TEST(DownloadStore, KeepsTheLatestEntriesPrivateAndReadsThemBack)
{
    TempDir dir;
    const std::string file = (dir.Path() / "data/downloads").string();
    {
        TDownloadStore list(file);
        for (int i = 0; i < 205; ++i) list.Add(Entry("f" + std::to_string(i) + "\n改行.bin", TDownloadEntry::State::Done));
        TDownloadEntry failed = Entry("failed.bin", TDownloadEntry::State::Failed);
        failed.reason = "接続が途中で切れました";
        list.Add(failed);
        list.Add(Entry("running.bin", TDownloadEntry::State::Running));
        EXPECT_EQ(list.Entries().size(), TDownloadStore::kMaxEntries);
    }
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    TDownloadStore again(file);
    const auto& entries = again.Entries();
    ASSERT_EQ(entries.size(), TDownloadStore::kMaxEntries);
    // What the last run left on its way never ended.
    EXPECT_EQ(entries[0].name, "running.bin");
    EXPECT_EQ(entries[0].state, TDownloadEntry::State::Failed);
    EXPECT_EQ(entries[0].reason, "Vornix の終了で中断されました");
    EXPECT_EQ(entries[1].reason, "接続が途中で切れました");
    EXPECT_EQ(entries[2].name, "f204\n改行.bin");
    EXPECT_EQ(entries[2].url, "http://127.0.0.1/f204\n改行.bin");
    EXPECT_EQ(entries[2].size, 42u);
    EXPECT_EQ(entries.back().name, "f7\n改行.bin");
}

TEST(DownloadStore, AFileThatIsNoListIsAnEmptyOne)
{
    TempDir dir;
    const std::string file = (dir.Path() / "downloads").string();
    for (const char* bytes : {"", "not a key file\n\x01", "[1]\nURL=http://a/\n"}) {
        WriteFile(file, bytes);
        TDownloadStore list(file);
        EXPECT_TRUE(list.Entries().empty()) << bytes;
    }
}

// The Internet options clear the list while a download is on its way.
TEST(DownloadStore, FollowsAListClearedElsewhereKeepingWhatRuns)
{
    TempDir dir;
    const std::string file = (dir.Path() / "downloads").string();
    TDownloadStore running(file);
    running.Add(Entry("old.bin", TDownloadEntry::State::Done));
    const int id = running.Add(Entry("now.bin", TDownloadEntry::State::Running));
    int changes = 0;
    running.SignalChanged.connect([&] { ++changes; });

    TDownloadStore options(file);
    options.Clear();
    EXPECT_TRUE(options.Entries().empty());
    ASSERT_TRUE(WaitUntil([&] { return changes > 0; }, 5000));
    ASSERT_EQ(running.Entries().size(), 1u);
    EXPECT_EQ(running.Entries()[0].id, id);
    EXPECT_EQ(running.Entries()[0].name, "now.bin");
    // Its own writes are nothing new to it.
    changes = 0;
    TDownloadEntry done = running.Entries()[0];
    done.state = TDownloadEntry::State::Done;
    running.Update(done);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(WaitUntil([&] { return changes > 1; }, 300));
}
