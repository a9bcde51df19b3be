// A start touches nothing in the user's data folder but what it writes: the
// folder is private from its making, an existing one keeps its mode (the
// user is told once when others may enter it), and no file the program did
// not make changes its mode or its times. The build tree's program, started
// in a fresh home with a session bus and a notification server of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <map>
#include <ostream>

#include "desktop/InstalledProgram.h"
#include "desktop/NotificationServer.h"
#include "support/WaitUntil.h"

namespace {

using namespace test;

constexpr int kWait = 60000;
const std::string kProgram = std::string(VORNIX_BINARY_DIR) + "/vornix";

// What a start may change of a file: its mode, its content's time and its
// inode's (chmod and chown change the latter alone).
struct FileMark {
    unsigned mode = 0;
    long long modified = 0, changed = 0;  // ns
    bool operator==(const FileMark&) const = default;
};

std::ostream& operator<<(std::ostream& out, const FileMark& mark)
{
    return out << "mode " << std::oct << mark.mode << std::dec << ", modified " << mark.modified << " ns, changed "
               << mark.changed << " ns";
}

FileMark MarkOf(const fs::path& path)
{
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) return {};
    return {static_cast<unsigned>(status.st_mode & 07777),
            status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec,
            status.st_ctim.tv_sec * 1000000000LL + status.st_ctim.tv_nsec};
}

unsigned ModeOf(const fs::path& path) { return MarkOf(path).mode; }

void WriteWithMode(const fs::path& path, const std::string& content, unsigned mode)
{
    WriteFile(path, content);
    chmod(path.c_str(), mode);
}

class DataFolder : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_DISPLAY();
        ASSERT_TRUE(sandbox.Ready()) << sandbox.Failure();
        sandbox.HoldThemes();
    }

    fs::path Folder() const { return sandbox.Home() / ".local/share/vornix"; }

    // Starts the program, waits until its start page is shown and the
    // session of that start has been written, and ends it.
    void StartOnce()
    {
        const fs::path session = Folder() / "session";
        const FileMark before = MarkOf(session);
        const pid_t pid = sandbox.Start(kProgram, {});
        const Lines tree = sandbox.WaitForAccessible(
            pid, [](const Lines& t) { return Contains(t, "page tab\tVornix スタートページ"); });
        ASSERT_TRUE(Contains(tree, "page tab\tVornix スタートページ"));
        EXPECT_TRUE(WaitUntil([&] { return fs::exists(session) && !(MarkOf(session) == before); }, kWait));
        kill(pid, SIGTERM);
        sandbox.WaitForEnd(pid, kWait);
    }

    ProgramSandbox sandbox;
};

TEST_F(DataFolder, AFolderTheProgramMakesIsPrivateAndSoAreTheFilesItMakesThere)
{
    ASSERT_FALSE(fs::exists(Folder()));
    NotificationServer notifications(sandbox.SessionBus());
    ASSERT_TRUE(notifications.Ready());
    StartOnce();
    EXPECT_EQ(ModeOf(Folder()), 0700u);
    for (const char* own : {"session", "cookies.sqlite"}) EXPECT_EQ(ModeOf(Folder() / own), 0600u) << own;
    EXPECT_EQ(notifications.Shown(), std::vector<std::string>{});
}

TEST_F(DataFolder, AStartChangesNoModeOrTimeOfWhatItDidNotMakeAndTellsOnceOfAFolderOpenToOthers)
{
    // The user's own, as a copied folder or another program left them.
    const std::map<std::string, unsigned> files = {
        {"Favorites/銀行.url", 0644}, {"Favorites/Sub/news.url", 0640}, {"notes.txt", 0666},
        {"Cache/old/0.bin", 0644},    {"Cache/old/1.bin", 0604},        {"WebData/kept.txt", 0644},
    };
    for (const auto& [name, mode] : files) WriteWithMode(Folder() / name, "[InternetShortcut]\r\nURL=http://a/\r\n", mode);
    for (const char* folder : {"Favorites/Sub", "Cache/old", ""}) chmod((Folder() / folder).c_str(), 0755);
    std::map<std::string, FileMark> before;
    for (const auto& [name, mode] : files) before[name] = MarkOf(Folder() / name);
    for (const char* folder : {"Favorites", "Favorites/Sub", "Cache/old"}) before[folder] = MarkOf(Folder() / folder);
    NotificationServer notifications(sandbox.SessionBus());
    ASSERT_TRUE(notifications.Ready());

    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        StartOnce();
        for (const auto& [name, mark] : before) EXPECT_EQ(MarkOf(Folder() / name), mark) << name;
        EXPECT_EQ(ModeOf(Folder()), 0755u);
        // The program's own files are private from their making, beside them.
        EXPECT_EQ(ModeOf(Folder() / "session"), 0600u);
        // Told at the first start, and not again while the mode stays.
        ASSERT_TRUE(WaitUntil([&] { return !notifications.Shown().empty(); }, start == 0 ? kWait : 1000) ||
                    start == 1);
        ASSERT_EQ(notifications.Shown().size(), 1u);
        EXPECT_NE(notifications.Shown()[0].find(Folder().string() + " は、ほかのユーザーも開けるアクセス権 (755)"),
                  std::string::npos)
            << notifications.Shown()[0];
    }
}

}  // namespace
