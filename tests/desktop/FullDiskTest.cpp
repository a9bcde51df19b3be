// A full disk, as a user meets it: the build tree's program with its data
// folder on a small file system of its own (a tmpfs), and the desktop's
// notification server on the test's own session bus. The history and the
// open tabs that cannot be written are told once on the desktop, and so is
// the write that works again; the visit made meanwhile is not lost. (What
// the status line says is tested with TWriteTrouble itself.)
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "browsing/WriteTrouble.h"
#include "desktop/InstalledProgram.h"
#include "desktop/NotificationServer.h"
#include "platform/store/SessionFile.h"
#include "support/HttpServer.h"
#include "support/WaitUntil.h"

namespace {

using namespace test;

constexpr int kWait = 60000;
const std::string kProgram = std::string(VORNIX_BINARY_DIR) + "/vornix";

// A tmpfs of `size` mounted on `folder` while it lives.
class SmallDisk {
public:
    SmallDisk(const fs::path& folder, const std::string& size) : folder_(folder)
    {
        fs::create_directories(folder);
        mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size + ",mode=0700").c_str()) == 0;
        if (!mounted_) failure_ = std::strerror(errno);
    }
    ~SmallDisk()
    {
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return mounted_; }
    const std::string& Failure() const { return failure_; }

    // Takes every byte left, in a file of its own.
    void Fill()
    {
        const int fd = open((folder_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(64 * 1024, 'f');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        const std::string byte(1, 'f');
        while (write(fd, byte.data(), 1) > 0) {
        }
        close(fd);
    }
    void Free() { fs::remove(folder_ / "filler"); }

private:
    fs::path folder_;
    bool mounted_ = false;
    std::string failure_;
};

long Told(const std::vector<std::string>& shown, const std::string& start)
{
    return std::count_if(shown.begin(), shown.end(), [&](const std::string& s) { return s.find(start) != std::string::npos; });
}

TEST(FullDisk, AFailedWriteIsToldOnceAndSoIsTheWriteThatWorksAgain)
{
    REQUIRE_DISPLAY();
    ProgramSandbox sandbox;
    ASSERT_TRUE(sandbox.Ready()) << sandbox.Failure();
    sandbox.HoldThemes();
    const fs::path data = sandbox.Home() / ".local/share/vornix";
    SmallDisk disk(data, "4m");
    ASSERT_TRUE(disk.Mounted()) << disk.Failure();
    NotificationServer notifications(sandbox.SessionBus());
    ASSERT_TRUE(notifications.Ready());
    // "/a" goes on to "/b" at once, which the server keeps back until the
    // disk is full.
    HttpServer server({{"/a", HttpResponse::Html("<title>a</title><script>location.href = '/b';</script>")},
                       {"/b", HttpResponse::Html("<title>b</title>")}});
    server.Hold("/b");
    const pid_t pid = sandbox.Start(kProgram, {server.Url("/a")});
    // The visit of "/a" and the tab on it are written while there is room.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(data / "history.sqlite") && fs::exists(data / "session"); }, kWait));
    ASSERT_TRUE(WaitUntil([&] { return server.Hits("/b") == 1; }, kWait));
    disk.Fill();
    server.Release("/b");
    const std::string failing = WriteFailingText("");
    EXPECT_TRUE(WaitUntil([&] { return Told(notifications.Shown(), failing) == 1; }, kWait));
    // The tabs' record fails too (a second after the change, and again
    // every few seconds): nothing more is told.
    WaitUntil([] { return false; }, (TSessionFile::kRetrySeconds + 2) * 1000);
    EXPECT_EQ(notifications.Shown().size(), 1u) << testing::PrintToString(notifications.Shown());

    disk.Free();
    // The tabs' record, tried again, now works.
    EXPECT_TRUE(WaitUntil([&] { return Told(notifications.Shown(), kWritingAgain) == 1; }, kWait));
    WaitUntil([] { return false; }, 2000);
    EXPECT_EQ(notifications.Shown().size(), 2u) << testing::PrintToString(notifications.Shown());
    kill(pid, SIGTERM);
    sandbox.WaitForEnd(pid, kWait);
    // The visit of "/b", made while the disk was full, was written after.
    std::string history;
    for (const char* file : {"history.sqlite", "history.sqlite-wal"})
        if (fs::exists(data / file)) history += ReadFile(data / file);
    EXPECT_NE(history.find(server.Url("/b")), std::string::npos);
}

}  // namespace
