/*
 * Moves favorites in both directions: an import reads a file's bytes, parses them and adds the
 * entries to the Favorites folder, while an export collects the folder's entries and writes them
 * out. Both return the sentence that the caller shows. A read that fails throws, whereas a parse
 * error comes back as text before the folder is touched.
 */
#include "favorites/BookmarkTransfer.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/base/Error.h"
#include "platform/base/RegularFile.h"
#include "platform/store/BookmarkFile.h"
#include "platform/store/FavoritesFolder.h"
#include "platform/store/IniFile.h"

namespace {

// Far beyond any browser's export; a file this big is no bookmark file.
constexpr off_t kMaxFileBytes = 256 << 20;

std::string ReadWhole(const std::string& path)
{
    const TRegularFile file(path);
    if (file.Fd() < 0)
        throw Exception(PlatformMessages::FileOpen(path, PlatformMessages::SystemReason(file.Error() ? file.Error() : EINVAL)));
    // An oversized file gives the same empty text as an empty file, so ReadBookmarkFile decides
    // what becomes of both.
    if (file.Size() > kMaxFileBytes) return {};
    std::string bytes(static_cast<size_t>(file.Size()), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = read(file.Fd(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw Exception(PlatformMessages::FileOpen(path, PlatformMessages::SystemReason(errno)));
        // The file ended before its measured size; the resize below drops the unread tail.
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

// Counts pages at every depth but not folders: one loose page beside a folder of two gives 3, and
// an empty folder adds 0.
std::size_t CountPages(const std::vector<TBookmark>& entries)
{
    std::size_t n = 0;
    for (const TBookmark& b : entries) n += b.folder ? CountPages(b.children) : 1;
    return n;
}

}  // namespace

std::string ImportBookmarks(const std::string& path)
{
    const TBookmarkFile file = ReadBookmarkFile(ReadWhole(path));
    if (!file.error.empty()) return file.error + "\n何も読み込みませんでした。";
    const TFavoritesFolder::Added added = TFavoritesFolder::FromRegistry().AddBookmarks(file.entries);
    return std::to_string(added.shortcuts) + " 件のお気に入りと " + std::to_string(added.folders) +
           " 個のフォルダーを読み込みました。";
}

std::string ExportBookmarks(const std::string& path)
{
    const std::vector<TBookmark> bookmarks = TFavoritesFolder::FromRegistry().Bookmarks();
    SaveFileAtomically(path, WriteBookmarkFile(bookmarks));
    return std::to_string(CountPages(bookmarks)) + " 件のお気に入りを書き出しました。";
}
