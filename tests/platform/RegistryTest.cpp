/*
 * Checks how the program finds its per-user folders and how its INI-backed registry is created,
 * read and written. RegistryTest gives each test a fresh home folder and clears the XDG variables,
 * so the paths expected below follow from HOME alone until a test overrides them with a ScopedEnv.
 * EnsureUserRegistry creates the Favorites folder and the registry file, and TRegistry then opens
 * keys in that file to read or write values. The environment and the folder name belong to the
 * whole process, so a test that changes either has to put it back.
 */
#include "platform/store/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/base/Error.h"
#include "support/Fixtures.h"

namespace {

namespace fs = std::filesystem;
using test::ErrorOf;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Sets an environment variable, or removes it, for the life of the object.
class ScopedEnv {
public:
    // The old value is copied into a string before Set runs, because a later setenv or unsetenv
    // may invalidate the pointer that getenv returned. The name is kept only as a pointer, so it
    // must outlive the object; string literals do.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        Set(value);
    }
    ~ScopedEnv() { Set(old_); }

private:
    void Set(const std::optional<std::string>& value)
    {
        if (value)
            setenv(name_, value->c_str(), 1);
        else
            unsetenv(name_);
    }
    const char* name_;
    // Empty when the variable did not exist, so the destructor removes it again. A variable that
    // was set to "" comes back as "".
    std::optional<std::string> old_;
};

// A home of its own, with the XDG variables unset.
class RegistryTest : public testing::Test {
protected:
    // Declared first because homeEnv_ reads its path while being built. Members are destroyed in
    // reverse, so HOME is restored before home_ goes.
    TempDir home_;
    ScopedEnv homeEnv_{"HOME", home_.Path().string()};
    ScopedEnv config_{"XDG_CONFIG_HOME", std::nullopt};
    ScopedEnv data_{"XDG_DATA_HOME", std::nullopt};
};

TEST_F(RegistryTest, FoldersFollowTheEnvironmentAtEveryCall)
{
    const std::string home = home_.Path().string();
    EXPECT_EQ(UserConfigDir(), home + "/.config/vornix");
    EXPECT_EQ(UserDataDir(), home + "/.local/share/vornix");
    EXPECT_EQ(UserRegistryFile(), home + "/.config/vornix/registry.ini");
    EXPECT_EQ(DefaultFavoritesDir(), home + "/.local/share/vornix/Favorites");
    {
        // Each of these saves the fixture's unset state and brings it back at the closing brace,
        // so the next block starts from the defaults again.
        ScopedEnv config("XDG_CONFIG_HOME", "/elsewhere/conf");
        ScopedEnv data("XDG_DATA_HOME", "/elsewhere/data");
        EXPECT_EQ(UserRegistryFile(), "/elsewhere/conf/vornix/registry.ini");
        EXPECT_EQ(DefaultFavoritesDir(), "/elsewhere/data/vornix/Favorites");
    }
    {
        // Relative values are not valid for these variables and are ignored.
        ScopedEnv config("XDG_CONFIG_HOME", "conf");
        // An empty string is a variable that is set but blank, which differs from nullopt; it too
        // must fall back to the folder below home.
        ScopedEnv data("XDG_DATA_HOME", "");
        EXPECT_EQ(UserConfigDir(), home + "/.config/vornix");
        EXPECT_EQ(UserDataDir(), home + "/.local/share/vornix");
    }
}

// The folder is the one the program names; without a name the folders are
// never asked for (the check ends the process).
TEST_F(RegistryTest, TheFoldersAreNamedByTheProgram)
{
    const std::string home = home_.Path().string();
    SetUserFolderName("other");
    EXPECT_EQ(UserRegistryFile(), home + "/.config/other/registry.ini");
    EXPECT_EQ(DefaultFavoritesDir(), home + "/.local/share/other/Favorites");
    SetUserFolderName("vornix");
    EXPECT_EQ(UserConfigDir(), home + "/.config/vornix");
    SetUserFolderName("");
    // EXPECT_DEATH runs the call in a child process, so this one survives and can go on to the
    // next check.
    EXPECT_DEATH(UserConfigDir(), "folder name was never set");
    EXPECT_DEATH(UserDataDir(), "folder name was never set");
    // The name outlives the test, and the other tests expect "vornix".
    SetUserFolderName("vornix");
}

TEST_F(RegistryTest, FirstStartSetsUpShellFoldersAndFavorites)
{
    EnsureUserRegistry();
    const std::string favorites = home_.Path().string() + "/.local/share/vornix/Favorites";
    EXPECT_TRUE(fs::is_directory(favorites));
    EXPECT_EQ(ReadFile(UserRegistryFile()),
              "[Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders]\r\n"
              "Favorites=" + favorites + "\r\n"
              "[Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders]\r\n"
              "Favorites=" + favorites + "\r\n");

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kUserShellFoldersKey));
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKeyReadOnly(kShellFoldersKey));
    EXPECT_EQ(reg.ReadString("Favorites"), favorites);
}

TEST_F(RegistryTest, LaterStartsKeepTheUsersEdits)
{
    EnsureUserRegistry();
    // Differs from what the first start writes in three ways: lower-case section name, bare line
    // feeds and only one of the two sections. A second start must leave all three alone.
    const std::string edited = "[software\\microsoft\\windows\\currentversion\\explorer\\shell folders]\n"
                               "Favorites=/mnt/windows/Favorites\n";
    WriteFile(UserRegistryFile(), edited);
    fs::remove(DefaultFavoritesDir());
    EnsureUserRegistry();
    EXPECT_EQ(ReadFile(UserRegistryFile()), edited);
    EXPECT_FALSE(fs::exists(DefaultFavoritesDir()));

    TRegistry reg;
    EXPECT_FALSE(reg.OpenKeyReadOnly(kUserShellFoldersKey));
    ASSERT_TRUE(reg.OpenKeyReadOnly(kShellFoldersKey));
    EXPECT_EQ(reg.ReadString("FAVORITES"), "/mnt/windows/Favorites");
}

TEST_F(RegistryTest, ReadOnlyOpenNeverCreates)
{
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKeyReadOnly(kShellFoldersKey));
    // With no key open, a read gives an empty string and does not throw, unlike a write.
    EXPECT_EQ(reg.ReadString("Favorites"), "");
    EXPECT_FALSE(fs::exists(UserRegistryFile()));

    EnsureUserRegistry();
    const std::string before = ReadFile(UserRegistryFile());
    EXPECT_FALSE(reg.OpenKeyReadOnly("Software\\Vornix\\WebBrowser"));
    EXPECT_EQ(ReadFile(UserRegistryFile()), before);
    ASSERT_TRUE(reg.OpenKeyReadOnly(kShellFoldersKey));
    EXPECT_EQ(reg.ReadString("Desktop"), "");
    reg.CloseKey();
    EXPECT_EQ(reg.ReadString("Favorites"), "");
}

TEST_F(RegistryTest, WritesIntoAKeyOpenedForCreation)
{
    TRegistry reg;
    EXPECT_THROW(reg.WriteString("HomePage", "http://a/"), Exception);
    // EnsureUserRegistry has not run here, so the folder for the registry file does not exist yet.
    fs::create_directories(UserConfigDir());
    ASSERT_TRUE(reg.OpenKey("Software\\Vornix\\WebBrowser", true));
    reg.WriteString("HomePage", "http://a/");
    reg.WriteString("HomePage", "http://b/");
    reg.CloseKey();
    EXPECT_THROW(reg.WriteString("HomePage", "http://c/"), Exception);

    ASSERT_TRUE(reg.OpenKey("software\\vornix\\webbrowser", false));
    EXPECT_EQ(reg.ReadString("homepage"), "http://b/");
}

TEST_F(RegistryTest, SetUpThatCannotCreateTheFoldersThrows)
{
    // A path that runs through a regular file cannot be created even by root, so the failure does
    // not depend on who runs the test.
    WriteFile(home_ / "blocker", "a file where a folder should be");
    ScopedEnv data("XDG_DATA_HOME", home_ / "blocker");
    EXPECT_EQ(ErrorOf([&] { EnsureUserRegistry(); }), PlatformMessages::CannotWrite(DefaultFavoritesDir()));
    // If the file were left behind, the next start would take the set-up as done and not create
    // the Favorites folder.
    EXPECT_FALSE(fs::exists(UserRegistryFile()));
}

TEST_F(RegistryTest, ARegistryThatCannotBeReadIsNeverWritten)
{
    EnsureUserRegistry();
    const std::string old = ReadFile(UserRegistryFile());
    // Open to anyone on the way to it; the file may be written but not read.
    for (fs::path p = UserConfigDir(); p != home_.Path().parent_path(); p = p.parent_path())
        fs::permissions(p, fs::perms::all);
    fs::permissions(UserRegistryFile(), fs::perms::owner_write | fs::perms::others_write);
    {
        const test::ScopedFsUser nobody(test::kNobody);
        TRegistry reg;
        // Opening still succeeds; the unreadable file shows only at the write, which must throw
        // and not replace the old contents with a single new key.
        ASSERT_TRUE(reg.OpenKey("Software\\Vornix\\WebBrowser", true));
        EXPECT_THROW(reg.WriteString("HomePage", "http://a/"), Exception);
    }
    EXPECT_EQ(ReadFile(UserRegistryFile()), old);
}

}  // namespace
