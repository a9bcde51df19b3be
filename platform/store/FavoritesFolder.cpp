#include "platform/store/FavoritesFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string_view>

#include "platform/base/Error.h"
#include "platform/base/Text.h"
#include "platform/store/DirSearch.h"
#include "platform/store/IniFile.h"
#include "platform/store/InternetShortcut.h"
#include "platform/store/Registry.h"
#include "platform/store/ShortcutName.h"

namespace fs = std::filesystem;
namespace msg = PlatformMessages;

namespace {

// What no file name may hold on Windows, "/" among it: a Favorites folder
// copied either way stays usable.
constexpr std::string_view kForbidden = "\\/:*?\"<>|";

bool IsControl(char c)
{
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

bool IsForbidden(char c) { return IsControl(c) || kForbidden.find(c) != std::string_view::npos; }

// `path` is `folder` or lies below it; both are real paths.
bool IsWithin(const fs::path& folder, const fs::path& path)
{
    return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

std::string Join(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

std::string Relative(const fs::path& root, const fs::path& path)
{
    std::string rel = path.lexically_relative(root).generic_string();
    return rel == "." ? std::string() : rel;
}

Exception FileError(const fs::path& path, const std::error_code& ec)
{
    return Exception(msg::FileOpen(path.string(), msg::SystemReason(ec.value())));
}

// One step of a relative path: a name in a folder, never a way out of it.
void CheckStep(const std::string& step)
{
    if (step.empty() || step == "." || step == ".." || step.find('\0') != std::string::npos)
        throw Exception(msg::OutsideFavorites);
}

// The real path of `rel` under `root`, links resolved; it must stay inside.
fs::path Resolve(const fs::path& root, const std::string& rel)
{
    fs::path path = root;
    for (std::size_t start = 0; !rel.empty() && start <= rel.size();) {
        std::size_t end = std::min(rel.find('/', start), rel.size());
        std::string step = rel.substr(start, end - start);
        CheckStep(step);
        path /= step;
        start = end + 1;
    }
    std::error_code ec;
    fs::path real = fs::canonical(path, ec);
    if (ec) throw FileError(path, ec);
    if (!IsWithin(root, real)) throw Exception(msg::OutsideFavorites);
    return real;
}

fs::path ResolveFolder(const fs::path& root, const std::string& rel)
{
    fs::path real = Resolve(root, rel);
    std::error_code ec;
    if (!fs::is_directory(real, ec)) throw FileError(real, std::make_error_code(std::errc::not_a_directory));
    return real;
}

// An existing entry below the root, by the path of its own name: a link
// stays a link (renaming or deleting it leaves what it leads to alone), but
// one that leads outside is no entry of the folder.
fs::path ResolveEntry(const fs::path& root, const std::string& rel)
{
    const std::size_t slash = rel.rfind('/');
    const std::string name = slash == std::string::npos ? rel : rel.substr(slash + 1);
    CheckStep(name);
    fs::path path = ResolveFolder(root, slash == std::string::npos ? std::string() : rel.substr(0, slash)) / name;
    std::error_code ec;
    fs::path real = fs::canonical(path, ec);
    if (ec) throw FileError(path, ec);
    if (!IsWithin(root, real)) throw Exception(msg::OutsideFavorites);
    return path;
}

void CheckName(const std::string& name)
{
    std::string error = TFavoritesFolder::NameError(name);
    if (!error.empty()) throw Exception(error);
}

// The shortcut <folder>/<name>.url as the folder holds it: an entry named
// so with ".url" in other letters is the same file on Windows.
fs::path ShortcutFile(const fs::path& folder, const std::string& name)
{
    const std::string wanted = name + kShortcutMark;
    fs::path file = folder / wanted;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(file, ec))) return file;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string found = it->path().filename().string();
        if (found.size() == wanted.size() && found.starts_with(name) &&
            std::equal(found.begin() + name.size(), found.end(), wanted.begin() + name.size(),
                       [](char a, char b) { return g_ascii_tolower(a) == b; }))
            return it->path();
    }
    return file;
}

void CheckFree(const fs::path& path)
{
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec))) throw Exception(msg::NameTaken(path.filename().string()));
}

// <folder>/<name>.url, once it is sure that writing it writes inside the
// root and replaces nothing but a file.
fs::path ShortcutTarget(const fs::path& root, const std::string& folder, const std::string& name)
{
    CheckName(name);
    fs::path file = ShortcutFile(ResolveFolder(root, folder), name);
    std::error_code ec;
    if (fs::is_symlink(file, ec)) {
        fs::path real = fs::canonical(file, ec);
        if (ec || !IsWithin(root, real)) throw Exception(msg::OutsideFavorites);
    }
    fs::file_status status = fs::status(file, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) throw Exception(msg::NameTaken(file.filename().string()));
    return file;
}

// Only links need resolving: whatever else a folder inside the root holds
// lies inside it too. Resolving every entry's ever longer path instead made
// deep trees cost the square of their depth; so would paths kept as
// fs::path, which holds every step of a path apart. Each real folder is
// entered once, as in the side panel: a link to one entered already is an
// empty folder.
void Scan(const fs::path& root, TFavoritesFolder::Entry& top, bool withShortcuts)
{
    TVisitedFolders visited;
    WalkFolder(root.string(), top, &TFavoritesFolder::Entry::Children, visited,
               [&](TFavoritesFolder::Entry& parent, const TDirSearch&, const TSearchRec& rec,
                   const std::string& folder) {
                   if (rec.Link) {
                       std::error_code ec;
                       const fs::path real = fs::canonical(folder + "/" + rec.Name, ec);
                       if (ec || !IsWithin(root, real)) return false;
                   }
                   const bool isFolder = (rec.Attr & faDirectory) != 0;
                   const bool isShortcut = !isFolder && FavoriteText(rec.Name, false);
                   if (!isFolder && !(withShortcuts && isShortcut)) return false;
                   parent.Children.push_back({Join(parent.Path, rec.Name), rec.Name, isFolder, {}});
                   return isFolder;
               });
}

}  // namespace

TFavoritesFolder TFavoritesFolder::FromRegistry()
{
    TRegistry registry;
    registry.OpenKeyReadOnly(kShellFoldersKey);
    const std::string folder = registry.ReadString("Favorites");
    if (folder.empty()) throw Exception(msg::FavoritesNotSet);
    return TFavoritesFolder(folder);
}

TFavoritesFolder::TFavoritesFolder(const std::string& folder)
{
    std::error_code ec;
    fs::path real = fs::canonical(folder, ec);
    if (ec || !fs::is_directory(real, ec)) throw Exception(msg::FavoritesNotFound(folder));
    // Asked with the ids the program's writes go by, not the real ones.
    if (faccessat(AT_FDCWD, real.c_str(), W_OK | X_OK, AT_EACCESS) != 0) throw Exception(msg::CannotWrite(folder));
    root_ = real.string();
}

std::string TFavoritesFolder::SafeName(const std::string& title)
{
    std::string name = ToValidUtf8(title);
    std::replace_if(name.begin(), name.end(), IsForbidden, '_');
    if (name == "." || name == "..") name.assign(name.size(), '_');
    if (name.size() > kMaxNameBytes) {
        std::size_t cut = kMaxNameBytes;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return name;
}

std::string TFavoritesFolder::NameError(const std::string& name)
{
    if (name.empty()) return msg::EmptyName;
    if (name == "." || name == "..") return msg::DotName;
    if (std::any_of(name.begin(), name.end(), IsForbidden)) return msg::InvalidNameChar;
    if (name.size() > kMaxNameBytes) return msg::NameTooLong;
    return {};
}

std::string TFavoritesFolder::DisplayName(const Entry& entry)
{
    return Utf8OrAnsi(FavoriteText(entry.Name, entry.Folder).value_or(entry.Name));
}

TFavoritesFolder::Entry TFavoritesFolder::Tree(bool withShortcuts) const
{
    Entry root{"", "", true, {}};
    Scan(root_, root, withShortcuts);
    return root;
}

bool TFavoritesFolder::ShortcutExists(const std::string& folder, const std::string& name) const
{
    std::error_code ec;
    return fs::is_regular_file(ShortcutTarget(root_, folder, name), ec);
}

std::string TFavoritesFolder::WriteShortcut(const std::string& folder, const std::string& name,
                                            const std::string& url) const
{
    const fs::path file = ShortcutTarget(root_, folder, name);
    std::string clean;
    std::copy_if(url.begin(), url.end(), std::back_inserter(clean), [](char c) { return !IsControl(c); });
    SaveFileAtomically(file.string(), "[InternetShortcut]\r\nURL=" + clean + "\r\n");
    return Relative(root_, file);
}

std::string TFavoritesFolder::CreateFolder(const std::string& parent, const std::string& name) const
{
    CheckName(name);
    const fs::path folder = ResolveFolder(root_, parent) / name;
    CheckFree(folder);
    std::error_code ec;
    fs::create_directory(folder, ec);
    if (ec) throw Exception(msg::CannotWrite(folder.string()));
    return Relative(root_, folder);
}

std::string TFavoritesFolder::Rename(const std::string& entry, const std::string& newName) const
{
    const fs::path from = ResolveEntry(root_, entry);
    std::error_code ec;
    const bool folder = fs::is_directory(from, ec);
    // A name that shows as before changes nothing; a shortcut renamed ends
    // in ".url", which keeps it a shortcut.
    if (DisplayName({"", from.filename().string(), folder, {}}) == newName) return Relative(root_, from);
    const std::string extension = folder ? "" : kShortcutExtension;
    CheckName(newName);
    const fs::path to = from.parent_path() / (newName + extension);
    if (to != from) {
        CheckFree(to);
        fs::rename(from, to, ec);
        if (ec) throw Exception(msg::CannotWrite(from.string()));
    }
    return Relative(root_, to);
}

std::string TFavoritesFolder::Move(const std::string& entry, const std::string& folder) const
{
    const fs::path from = ResolveEntry(root_, entry);
    const fs::path into = ResolveFolder(root_, folder);
    std::error_code ec;
    if (!fs::is_symlink(from, ec) && IsWithin(from, into)) throw Exception(msg::MoveIntoItself);
    const fs::path to = into / from.filename();
    if (to != from) {
        CheckFree(to);
        fs::rename(from, to, ec);
        if (ec) throw Exception(msg::CannotWrite(from.string()));
    }
    return Relative(root_, to);
}

void TFavoritesFolder::Delete(const std::string& entry) const
{
    const fs::path path = ResolveEntry(root_, entry);
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) throw Exception(msg::CannotWrite(path.string()));
}

namespace {

// Adds bookmarks to one open folder of the Favorites: every name is looked
// at once, every entry made relative to the open folder, and nothing is
// synced but once at the end, so that ten thousand entries take a moment.
class BookmarkWriter {
public:
    explicit BookmarkWriter(const fs::path& root) : root_(root) {}

    void Folder(int dir, const fs::path& path, const std::vector<TBookmark>& entries)
    {
        std::set<std::string> taken = Names(dir, path);
        for (const TBookmark& b : entries) {
            if (b.folder) {
                const std::string name = TFavoritesFolder::SafeName(b.name.empty() ? "新しいフォルダー" : b.name);
                // A folder of the name, and no link, takes the entries in.
                int sub = openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                std::string made = name;
                if (sub < 0) {
                    made = FreeName(taken, name, "");
                    if (mkdirat(dir, made.c_str(), 0777) != 0) throw Exception(msg::CannotWrite((path / made).string()));
                    sub = openat(dir, made.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (sub < 0) throw Exception(msg::CannotWrite((path / made).string()));
                    ++added.folders;
                }
                taken.insert(Key(made));
                try {
                    Folder(sub, path / made, b.children);
                } catch (...) {
                    close(sub);
                    throw;
                }
                close(sub);
                continue;
            }
            const std::string name = FreeName(taken, TFavoritesFolder::SafeName(b.name.empty() ? b.url : b.name),
                                              kShortcutMark);
            Shortcut(dir, path, name + kShortcutMark, b.url);
            taken.insert(Key(name + kShortcutMark));
            ++added.shortcuts;
        }
    }

    TFavoritesFolder::Added added;

private:
    // Names compare as Windows compares them: ASCII letters in either case.
    static std::string Key(std::string name)
    {
        for (char& c : name) c = static_cast<char>(g_ascii_tolower(c));
        return name;
    }

    static std::set<std::string> Names(int dir, const fs::path& path)
    {
        std::set<std::string> names;
        const int copy = dup(dir);
        DIR* d = copy >= 0 ? fdopendir(copy) : nullptr;
        if (!d) {
            if (copy >= 0) close(copy);
            throw Exception(msg::CannotWrite(path.string()));
        }
        while (dirent* e = readdir(d)) names.insert(Key(e->d_name));
        closedir(d);
        return names;
    }

    // `name` when it is free with `extension`, else the first free of
    // "name (2)", "name (3)", ..., cut to fit the longest name.
    static std::string FreeName(const std::set<std::string>& taken, const std::string& name,
                                const std::string& extension)
    {
        if (!taken.count(Key(name + extension))) return name;
        for (int n = 2;; ++n) {
            const std::string suffix = " (" + std::to_string(n) + ")";
            std::string stem = name;
            if (stem.size() + suffix.size() > TFavoritesFolder::kMaxNameBytes) {
                std::size_t cut = TFavoritesFolder::kMaxNameBytes - suffix.size();
                while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
                stem.resize(cut);
            }
            if (!taken.count(Key(stem + suffix + extension))) return stem + suffix;
        }
    }

    // Written beside its name and put there only while the name is free:
    // a shortcut is whole or not there, and nothing is replaced.
    void Shortcut(int dir, const fs::path& path, const std::string& file, const std::string& url)
    {
        std::string clean;
        std::copy_if(url.begin(), url.end(), std::back_inserter(clean), [](char c) { return !IsControl(c); });
        const std::string bytes = "[InternetShortcut]\r\nURL=" + clean + "\r\n";
        const std::string temp = ".import-" + std::to_string(getpid()) + "-" + std::to_string(++temps_);
        const int fd = openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        const bool written = fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        if (fd >= 0) close(fd);
        if (!written || renameat2(dir, temp.c_str(), dir, file.c_str(), RENAME_NOREPLACE) != 0) {
            unlinkat(dir, temp.c_str(), 0);
            throw Exception(msg::CannotWrite((path / file).string()));
        }
    }

    fs::path root_;
    unsigned temps_ = 0;
};

void CollectBookmarks(const fs::path& root, const TFavoritesFolder::Entry& folder, std::vector<TBookmark>& into)
{
    for (const TFavoritesFolder::Entry& e : folder.Children) {
        TBookmark b;
        b.name = TFavoritesFolder::DisplayName(e);
        b.folder = e.Folder;
        if (e.Folder)
            CollectBookmarks(root, e, b.children);
        else
            b.url = ReadShortcutURL((root / e.Path).string());
        into.push_back(std::move(b));
    }
}

}  // namespace

TFavoritesFolder::Added TFavoritesFolder::AddBookmarks(const std::vector<TBookmark>& bookmarks) const
{
    const int dir = open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) throw Exception(msg::CannotWrite(root_));
    BookmarkWriter writer(root_);
    try {
        writer.Folder(dir, root_, bookmarks);
    } catch (...) {
        syncfs(dir);
        close(dir);
        throw;
    }
    syncfs(dir);
    close(dir);
    return writer.added;
}

std::vector<TBookmark> TFavoritesFolder::Bookmarks() const
{
    std::vector<TBookmark> bookmarks;
    CollectBookmarks(root_, Tree(true), bookmarks);
    return bookmarks;
}
