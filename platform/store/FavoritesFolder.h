#pragma once
// The user's Favorites folder as the shell's favorites dialogs change it.
// Entries are named by paths relative to the folder, "/"-separated
// ("Links/News.url"; "" is the folder itself). Every operation checks the
// names it is given and resolves symbolic links, and refuses whatever would
// lead outside the folder: nothing is ever written, renamed, moved or
// deleted anywhere else. Failures throw Exception with the text the user
// is told.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/store/BookmarkFile.h"
#include "platform/store/IniFile.h"
#include "platform/store/ShortcutName.h"

class TFavoritesFolder {
public:
    struct Entry {
        std::string Path;  // relative to the folder
        std::string Name;  // the name on disk, raw bytes
        bool Folder = false;
        std::vector<Entry> Children;
    };

    static constexpr const char* kShortcutExtension = kShortcutMark;

    // The folder named by the "Favorites" value of the shell-folder key, read
    // afresh at every call. Throws when the value is missing or empty, or as
    // the constructor does.
    static TFavoritesFolder FromRegistry();
    // Throws when `folder` is not there or cannot be written.
    explicit TFavoritesFolder(const std::string& folder);

    // The folder's real path, links resolved.
    const std::string& Root() const { return root_; }

    // The longest name, in bytes, of a folder or a shortcut (less ".url"):
    // a file system's 255 less ".url" and the room a replacing write needs
    // for its temporary file beside the shortcut. One limit for every
    // name, so that a name taken for one entry is taken for any.
    static constexpr std::size_t kMaxNameBytes =
        255 - std::char_traits<char>::length(kShortcutMark) - kTemporaryNameExtra;
    // A page title as a name: what no file name may hold on Linux or Windows
    // (\ / : * ? " < > | and control characters) becomes "_", "." and ".."
    // become underscores, and the name is cut, on a character boundary, to
    // kMaxNameBytes. Invalid UTF-8 is repaired first.
    static std::string SafeName(const std::string& title);
    // "" when `name` may name an entry; otherwise the reason, as the user
    // is told it.
    static std::string NameError(const std::string& name);
    // The text an entry is shown with (FavoriteText), as valid UTF-8.
    static std::string DisplayName(const Entry& entry);

    // The folder with its sub-folders and, with `withShortcuts`, the
    // shortcuts (FavoriteText: the entries the side panel's tree shows), in
    // the order of the directory search. Links that lead outside the folder
    // are left out.
    Entry Tree(bool withShortcuts) const;

    // True when <folder>/<name>.url is a file that WriteShortcut would
    // replace: a file whose extension is ".url" in other letters ("News.URL")
    // is that file, as on Windows.
    bool ShortcutExists(const std::string& folder, const std::string& name) const;
    // Writes <folder>/<name>.url as "[InternetShortcut]", "URL=<url>" with
    // CRLF line ends, replacing the file ShortcutExists names, atomically,
    // under its own name. Control characters are dropped from the URL: a URL
    // never holds them unencoded, and a line break would add lines of its
    // own to the file. Returns the shortcut's path.
    std::string WriteShortcut(const std::string& folder, const std::string& name, const std::string& url) const;
    // Returns the new folder's path.
    std::string CreateFolder(const std::string& parent, const std::string& name) const;
    // A shortcut renamed ends in ".url": "News" renames "a.url" and
    // "a.url.txt" to "News.url". The name the entry shows already changes
    // nothing.
    // Returns the entry's new path.
    std::string Rename(const std::string& entry, const std::string& newName) const;
    // Moves the entry into `folder`, keeping its name. Returns its new path.
    std::string Move(const std::string& entry, const std::string& folder) const;
    // A folder goes with everything in it; a link goes, not what it leads to.
    void Delete(const std::string& entry) const;

    // Adds `bookmarks` to the folder's top level: pages as shortcuts, named
    // as SafeName makes a title (the address when there is none), folders
    // as folders; a folder of the same name takes the new entries in, and
    // a name that is taken otherwise gets a free one ("name (2)"). Nothing
    // is replaced and no link is followed. Returns how many shortcuts and
    // folders were made; throws CannotWrite on the first that cannot be.
    struct Added {
        std::size_t shortcuts = 0, folders = 0;
    };
    Added AddBookmarks(const std::vector<TBookmark>& bookmarks) const;
    // The folder's shortcuts and folders as bookmarks, in the order of the
    // directory search, each shortcut with the address it opens.
    std::vector<TBookmark> Bookmarks() const;

private:
    std::string root_;
};
