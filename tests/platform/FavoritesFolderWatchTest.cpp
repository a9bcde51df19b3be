// Watching the Favorites folder: which changes are seen, and how bursts of
// them are told once.
#include "platform/store/FavoritesFolderWatch.h"

#include <gtest/gtest.h>
#include <glibmm/main.h>

#include <chrono>

#include "platform/store/Registry.h"
#include "support/Fixtures.h"
#include "support/WaitUntil.h"

namespace {

using test::TempDir;
using test::WaitUntil;
using test::WriteFile;
namespace fs = std::filesystem;

// Each test gets a home folder of its own with a Favorites folder and two subfolders in it, and a
// watch whose callback only counts. The watch is declared after the counter and so is destroyed
// first, which means its callback cannot touch a counter that is gone.
class FavoritesFolderWatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        test::UseHome(home_.Path());
        root_ = home_.Path() / "Favorites";
        fs::create_directories(root_ / "Watched");
        fs::create_directories(root_ / "Unwatched");
    }

    // Lets the watch see what happened so far and tell it.
    void Settle() { WaitUntil([] { return false; }, TFavoritesFolderWatch::kLongestWaitMs + 200); }

    TempDir home_;
    fs::path root_;
    int told_ = 0;
    TFavoritesFolderWatch watch_{[this] { ++told_; }};
};

TEST_F(FavoritesFolderWatchTest, SeesTheFoldersItIsGivenTheRootsNameAndTheRegistry)
{
    // The second argument names the subfolders to watch; the root itself is always given. Settling
    // and setting the counter back to zero keeps whatever SetUp caused out of the first case.
    watch_.Watch(root_.string(), {(root_ / "Watched").string()});
    Settle();
    told_ = 0;

    struct Change {
        const char* what;
        std::function<void()> make;
        bool seen;
    };
    // The steps run in order on the same folders and build on each other: b.url must exist before
    // it is renamed, and the root must be moved away before it can be made again.
    const Change changes[] = {
        {"a shortcut in the root", [&] { WriteFile(root_ / "a.url", "x"); }, true},
        {"a shortcut in a watched folder", [&] { WriteFile(root_ / "Watched" / "b.url", "x"); }, true},
        {"a rename", [&] { fs::rename(root_ / "Watched" / "b.url", root_ / "Watched" / "c.url"); }, true},
        {"a folder removed", [&] { fs::remove_all(root_ / "Watched"); }, true},
        {"a shortcut in a folder not named", [&] { WriteFile(root_ / "Unwatched" / "d.url", "x"); }, false},
        {"another file beside the root", [&] { WriteFile(home_.Path() / "cookies", "x"); }, false},
        {"the root replaced", [&] { fs::rename(root_, home_.Path() / "Old"); }, true},
        {"the root made again", [&] { fs::create_directory(root_); }, true},
        // Watched again, as whoever reads the folder does after a change.
        {"a shortcut in the new root", [&] {
             // The old watch was on the folder that has been renamed, so the new one has to be
             // given to the watch before a file in it can be noticed.
             watch_.Watch(root_.string(), {});
             WriteFile(root_ / "e.url", "x");
         }, true},
        {"the registry", [&] { WriteFile(UserRegistryFile(), "[x]\r\n"); }, true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.make();
        // A change that should be seen must be told within a second. Settling afterwards shows
        // that it was told once and not again, and for the other changes that nothing came at all.
        if (c.seen) {
            EXPECT_TRUE(WaitUntil([&] { return told_ == 1; }, 1000));
        }
        Settle();
        EXPECT_EQ(told_, c.seen ? 1 : 0);
        told_ = 0;
    }
}

TEST_F(FavoritesFolderWatchTest, ABurstIsToldOnceAndALongOneAlongTheWay)
{
    watch_.Watch(root_.string(), {});
    // The 200 files are written without running the main loop in between, so they reach the watch
    // as one burst and must count as one change.
    for (int i = 0; i < 200; ++i) WriteFile(root_ / ("p" + std::to_string(i) + ".url"), "x");
    EXPECT_TRUE(WaitUntil([&] { return told_ > 0; }, 1000));
    Settle();
    EXPECT_EQ(told_, 1);

    // A change every 50 ms for twice the longest wait.
    told_ = 0;
    // The count is copied inside the loop, so only calls made while the writing goes on are
    // counted. One that comes after the last write would prove nothing about a long burst.
    int toldWhileBusy = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2 * TFavoritesFolderWatch::kLongestWaitMs);
    for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
        WriteFile(root_ / "busy.url", std::to_string(i));
        WaitUntil([] { return false; }, 50);
        toldWhileBusy = told_;
    }
    EXPECT_GE(toldWhileBusy, 1);
}

}  // namespace
