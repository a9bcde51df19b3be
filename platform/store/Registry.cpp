#include "platform/store/Registry.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <glib/gstdio.h>

#include "platform/base/Error.h"
#include "platform/store/IniFile.h"

namespace fs = std::filesystem;

namespace {

fs::path HomeDir()
{
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir ? user->pw_dir : "/";
}

// An XDG base folder: the variable when it holds an absolute path (the
// rule for these variables), otherwise its default under the home folder.
fs::path XdgDir(const char* variable, const char* defaultUnderHome)
{
    const char* value = std::getenv(variable);
    if (value && fs::path(value).is_absolute()) return value;
    return fs::absolute(HomeDir() / defaultUnderHome);
}

std::string& UserFolderName()
{
    static std::string name;
    return name;
}

// The program's folder in an XDG folder. Without a name it would be the
// XDG folder itself, shared with every other program: that is a fault of
// the program, never a place to write.
fs::path OwnFolderIn(const fs::path& xdg)
{
    if (UserFolderName().empty()) {
        std::fputs("The program's folder name was never set (SetUserFolderName).\n", stderr);
        std::abort();
    }
    return xdg / UserFolderName();
}

}  // namespace

void SetUserFolderName(const std::string& name) { UserFolderName() = name; }
std::string UserConfigDir() { return OwnFolderIn(XdgDir("XDG_CONFIG_HOME", ".config")).string(); }
std::string UserDataDir() { return OwnFolderIn(XdgDir("XDG_DATA_HOME", ".local/share")).string(); }
std::string UserCacheDir() { return OwnFolderIn(XdgDir("XDG_CACHE_HOME", ".cache")).string(); }
std::string UserRegistryFile() { return UserConfigDir() + "/registry.ini"; }

void MakeUserDataDir() { g_mkdir_with_parents(UserDataDir().c_str(), 0700); }

unsigned UserDataDirMode()
{
    struct stat status {};
    return stat(UserDataDir().c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}
std::string DefaultFavoritesDir() { return UserDataDir() + "/Favorites"; }

bool TRegistry::OpenKeyReadOnly(const std::string& keyPath)
{
    return OpenKey(keyPath, false);
}

bool TRegistry::OpenKey(const std::string& keyPath, bool canCreate)
{
    open_ = canCreate || TIniFile(UserRegistryFile()).SectionExists(keyPath);
    keyPath_ = open_ ? keyPath : std::string();
    return open_;
}

std::string TRegistry::ReadString(const std::string& name) const
{
    return open_ ? TIniFile(UserRegistryFile()).ReadString(keyPath_, name, "") : std::string();
}

void TRegistry::WriteString(const std::string& name, const std::string& value)
{
    if (!open_) throw Exception(PlatformMessages::CannotWrite(UserRegistryFile()));
    TIniFile(UserRegistryFile()).WriteString(keyPath_, name, value);
}

void TRegistry::CloseKey()
{
    open_ = false;
    keyPath_.clear();
}

void EnsureUserRegistry()
{
    const std::string file = UserRegistryFile();
    std::error_code ec;
    if (fs::exists(fs::symlink_status(file, ec))) return;

    // The folder first: a registry written without it would never be
    // completed by a later start.
    const std::string favorites = DefaultFavoritesDir();
    MakeUserDataDir();
    fs::create_directories(favorites, ec);
    if (ec) throw Exception(PlatformMessages::CannotWrite(favorites));
    fs::create_directories(UserConfigDir(), ec);
    if (ec) throw Exception(PlatformMessages::CannotWrite(file));

    std::string content;
    for (const char* key : {kShellFoldersKey, kUserShellFoldersKey})
        content += std::string("[") + key + "]\r\nFavorites=" + favorites + "\r\n";
    SaveFileAtomically(file, content);
}
