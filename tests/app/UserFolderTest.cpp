// The installed program's per-user folder: the installed themes linked in
// beside the user's own, kept up to date over installs; and how the program
// tells an installed copy from the build tree's.
#include "app/UserFolder.h"

#include <gtest/gtest.h>

#include "support/Fixtures.h"

namespace {

using namespace test;

// An install: <prefix>/bin/vornix and <prefix>/share/vornix/resources/<themes>.
fs::path MakeInstall(const fs::path& prefix, std::initializer_list<const char*> themes)
{
    WriteFile(prefix / "bin/vornix", "");
    for (const char* theme : themes) WriteFile(prefix / "share/vornix/resources" / theme / "theme.ini", "");
    return prefix / "share/vornix";
}

TEST(InstalledDataFolder, IsTheShareFolderBesideBin)
{
    TempDir dir;
    const fs::path data = MakeInstall(dir.Path() / "usr", {"default"});
    EXPECT_EQ(InstalledDataFolder(dir.Path() / "usr/bin/vornix"), fs::canonical(data));
    // The build tree: no share/vornix beside the program, whatever the
    // working folder holds.
    WriteFile(dir.Path() / "build/vornix", "");
    ScopedCwd cwd(dir.Path() / "usr/share/vornix");
    EXPECT_EQ(InstalledDataFolder(dir.Path() / "build/vornix"), std::nullopt);
}

TEST(PrepareUserFolder, LinksInstalledThemesBesideTheUsersOwn)
{
    TempDir dir;
    const fs::path data = MakeInstall(dir.Path() / "usr", {"default", "Sakura"});
    const fs::path user = dir.Path() / "home/.local/share/vornix";
    // The user's own theme, and a folder of their own that bears an
    // installed theme's name: both stay as they are.
    WriteFile(user / "resources/Mine/theme.ini", "mine");
    WriteFile(user / "resources/Sakura/theme.ini", "my sakura");

    PrepareUserFolder(data, user);

    EXPECT_TRUE(fs::is_symlink(user / "resources/default"));
    EXPECT_EQ(fs::read_symlink(user / "resources/default"), data / "resources/default");
    // The program's icons are compiled in: nothing else is linked.
    EXPECT_FALSE(fs::exists(fs::symlink_status(user / "icons")));
    EXPECT_EQ(ReadFile(user / "resources/Mine/theme.ini"), "mine");
    EXPECT_FALSE(fs::is_symlink(user / "resources/Sakura"));
    EXPECT_EQ(ReadFile(user / "resources/Sakura/theme.ini"), "my sakura");
    // Again, as every start does: nothing changes, nothing fails.
    PrepareUserFolder(data, user);
    EXPECT_EQ(fs::read_symlink(user / "resources/default"), data / "resources/default");
}

TEST(PrepareUserFolder, FollowsTheInstallAcrossUpdatesAndMoves)
{
    TempDir dir;
    const fs::path user = dir.Path() / "user";
    const fs::path old = MakeInstall(dir.Path() / "old", {"default", "Retired"});
    // An earlier version linked its icons folder, which no install has now.
    fs::create_directories(user);
    fs::create_directory_symlink(old / "icons", user / "icons");
    PrepareUserFolder(old, user);
    EXPECT_FALSE(fs::exists(fs::symlink_status(user / "icons")));
    ASSERT_TRUE(fs::is_symlink(user / "resources/Retired"));

    // An update drops a theme: its link would list a theme that cannot load.
    fs::remove_all(old / "resources/Retired");
    PrepareUserFolder(old, user);
    EXPECT_FALSE(fs::exists(fs::symlink_status(user / "resources/Retired")));

    // The program moved to another prefix: the links follow it.
    const fs::path moved = MakeInstall(dir.Path() / "new", {"default"});
    PrepareUserFolder(moved, user);
    EXPECT_EQ(fs::read_symlink(user / "resources/default"), moved / "resources/default");
}

TEST(PrepareUserFolder, FailsLoudlyWhereTheFolderCannotBeMade)
{
    TempDir dir;
    const fs::path data = MakeInstall(dir.Path() / "usr", {"default"});
    WriteFile(dir.Path() / "home/.local/share/vornix", "a file where the folder belongs");
    EXPECT_THROW(PrepareUserFolder(data, dir.Path() / "home/.local/share/vornix"), fs::filesystem_error);
}

}  // namespace
