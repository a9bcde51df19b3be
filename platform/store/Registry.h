#pragma once
// The current user's registry: an INI file, one section per key path under
// HKEY_CURRENT_USER (e.g. [Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders]),
// one line per string value. Key paths and value names compare without
// regard to ASCII case. Every call reads the environment and the file afresh.
#include <string>

class TRegistry {
public:
    // Opens an existing key; never creates one. False when it is missing.
    bool OpenKeyReadOnly(const std::string& keyPath);
    // Opens the key; with canCreate a missing key is opened too, and comes
    // into being with its first value. False when it is missing otherwise.
    bool OpenKey(const std::string& keyPath, bool canCreate);
    // A value of the open key; a missing value, or no open key, reads as "".
    std::string ReadString(const std::string& name) const;
    // Throws Exception(CannotWrite(file)) when no key is open or the file
    // cannot be written.
    void WriteString(const std::string& name, const std::string& value);
    void CloseKey();

private:
    std::string keyPath_;
    bool open_ = false;
};

// The two keys where the shell keeps the user's folders, "Favorites" among them.
inline constexpr const char* kShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
inline constexpr const char* kUserShellFoldersKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// Names the program's own folder below the user's configuration and data
// folders: the program does, first thing, before any of them is asked for.
void SetUserFolderName(const std::string& name);
// $XDG_CONFIG_HOME/<name>, by default ~/.config/<name>.
std::string UserConfigDir();
// $XDG_DATA_HOME/<name>, by default ~/.local/share/<name>: web data and the
// default Favorites folder live there.
std::string UserDataDir();
// Makes UserDataDir() when it is not there, private to the user (0700)
// from its making, with the folders above it that are missing: what the
// engine keeps inside is private by it. An existing folder keeps the mode
// the user gave it, and nothing inside is looked at.
void MakeUserDataDir();
// The permission bits of UserDataDir() (0700 for one made here); 0 when it
// is not there.
unsigned UserDataDirMode();
// $XDG_CACHE_HOME/<name>, by default ~/.cache/<name>: what can be made
// again from what the program has.
std::string UserCacheDir();
// UserConfigDir()/registry.ini.
std::string UserRegistryFile();
// UserDataDir()/Favorites.
std::string DefaultFavoritesDir();

// Run once at program start. When the registry file is missing, creates the
// default Favorites folder (in the data folder, made by MakeUserDataDir)
// and then the file with both shell-folder keys
// ("Shell Folders" and "User Shell Folders" under
// Software\Microsoft\Windows\CurrentVersion\Explorer) holding
// Favorites=DefaultFavoritesDir(). An existing file is left as it is.
// Throws Exception(CannotWrite(path)) when either cannot be created.
void EnsureUserRegistry();
