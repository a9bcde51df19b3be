#include "platform/store/DirSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <numeric>
#include <optional>
#include <string_view>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Entries with one of these attributes come only when the mask asks for it.
constexpr int kExclusive = faHidden | faSysFile | faVolumeID | faDirectory;

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

std::pair<std::string, std::string> SplitPattern(const std::string& pattern)
{
    std::size_t sep = pattern.find_last_of("/\\");
    if (sep == std::string::npos) return {".", pattern};
    return {sep == 0 ? "/" : pattern.substr(0, sep), pattern.substr(sep + 1)};
}

// "*" any run of bytes, "?" one byte, letters without regard to ASCII case.
bool Glob(std::string_view mask, std::string_view name)
{
    std::size_t m = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            star = m++;
            resume = n;
        } else if (m < mask.size() && (mask[m] == '?' || AsciiUpper(mask[m]) == AsciiUpper(name[n]))) {
            ++m;
            ++n;
        } else if (star != std::string_view::npos) {
            m = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

// As on Windows, a mask ending in ".*" also matches the name without any
// extension: "*.*" matches "README".
bool MatchesMask(std::string_view mask, std::string_view name)
{
    if (mask == "*" || mask == "*.*") return true;  // the usual masks, spared the matching
    return Glob(mask, name) || (mask.ends_with(".*") && Glob(mask.substr(0, mask.size() - 2), name));
}

// The Windows file system orders names by their upper-case form. Names in
// UTF-8 beyond ASCII take theirs from the case tables; the others, ASCII
// names the common case, are compared with ASCII letters upper-cased on
// the fly: "" then, since no name is empty.
std::string FoldedKey(const std::string& name)
{
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii || !g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) return {};
    std::unique_ptr<gchar, decltype(&g_free)> folded(g_utf8_strup(name.data(), static_cast<gssize>(name.size())),
                                                     g_free);
    return folded.get();
}

// The real paths of the searched folder and of every folder above it on the
// path as given: a link to one of them, or to anything above them, would
// lead a recursive scan back to where it has been.
std::vector<fs::path> RealPathsAlong(const fs::path& folder)
{
    std::vector<fs::path> real;
    for (fs::path p = fs::absolute(folder);; p = p.parent_path()) {
        std::error_code ec;
        fs::path r = fs::canonical(p, ec);
        if (!ec) real.push_back(r);
        if (p.parent_path() == p) break;
    }
    return real;
}

bool IsAncestorOrSelf(const fs::path& a, const fs::path& b)
{
    return std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first == a.end();
}

int ModeAttr(mode_t mode)
{
    if (S_ISDIR(mode)) return faDirectory;
    if (S_ISREG(mode)) return (mode & S_IWUSR) ? 0 : faReadOnly;
    return faSysFile;  // devices, pipes and sockets
}

// The attributes of an entry of the open folder, through symbolic links;
// a link that leads nowhere has none. The listing's own type saves the
// look-up where it tells all.
int Attributes(DIR* folder, const dirent& entry, bool& isLink, bool readOnly)
{
    isLink = entry.d_type == DT_LNK;
    switch (entry.d_type) {
    case DT_DIR: return faDirectory;
    case DT_REG:
        if (!readOnly) return 0;
        break;
    case DT_BLK:
    case DT_CHR:
    case DT_FIFO:
    case DT_SOCK: return faSysFile;
    default: break;
    }
    struct stat st{};
    if (entry.d_type == DT_UNKNOWN && fstatat(dirfd(folder), entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
        isLink = S_ISLNK(st.st_mode);
    if (fstatat(dirfd(folder), entry.d_name, &st, 0) != 0) return 0;
    return ModeAttr(st.st_mode);
}

struct CloseDir {
    void operator()(DIR* dir) const { closedir(dir); }
};

struct Found {
    int rank;  // ".", "..", then the others
    std::string folded;  // FoldedKey
    TSearchRec rec;
};

// Compares the upper-case forms of two names, byte by byte.
int CompareKeys(const Found& a, const Found& b)
{
    const std::string_view x = a.folded.empty() ? a.rec.Name : a.folded;
    const std::string_view y = b.folded.empty() ? b.rec.Name : b.folded;
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
        const auto cx = static_cast<unsigned char>(a.folded.empty() ? AsciiUpper(x[i]) : x[i]);
        const auto cy = static_cast<unsigned char>(b.folded.empty() ? AsciiUpper(y[i]) : y[i]);
        if (cx != cy) return cx < cy ? -1 : 1;
    }
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

// ".", "..", then by the upper-case form, names that differ only in case
// by their bytes.
bool Before(const Found& a, const Found& b)
{
    if (a.rank != b.rank) return a.rank < b.rank;
    const int keys = CompareKeys(a, b);
    return keys != 0 ? keys < 0 : a.rec.Name < b.rec.Name;
}

}  // namespace

TDirSearch::~TDirSearch() { CloseFolder(); }

void TDirSearch::CloseFolder()
{
    if (folder_ >= 0) close(folder_);
    folder_ = -1;
}

bool TDirSearch::First(const std::string& pattern, int attrMask, TSearchRec& rec, TVisitedFolders* visited)
{
    entries_.clear();
    next_ = 0;
    CloseFolder();
    auto [folder, mask] = SplitPattern(pattern);
    std::unique_ptr<DIR, CloseDir> dir(opendir(folder.c_str()));
    if (!dir) return false;
    if (visited) {
        struct stat st{};
        if (fstat(dirfd(dir.get()), &st) != 0 || !visited->emplace(st.st_dev, st.st_ino).second) return false;
    }

    std::vector<Found> found;
    auto add = [&](int rank, std::string name, int attr, bool isLink = false) {
        if ((attr & kExclusive & ~attrMask) != 0 || !MatchesMask(mask, name)) return;
        std::string folded = FoldedKey(name);
        found.push_back({rank, std::move(folded), {std::move(name), attr, isLink}});
    };
    add(0, ".", faDirectory);
    add(1, "..", faDirectory);
    // Only needed, and then once, when the folder holds a link to a folder.
    std::optional<std::vector<fs::path>> along;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (!entry) break;
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool isLink = false;
        int attr = Attributes(dir.get(), *entry, isLink, !forReading_);
        if (name.front() == '.') attr |= faHidden;
        if ((attr & faDirectory) && isLink) {
            if (!along) along = RealPathsAlong(folder);
            std::error_code ec;
            const fs::path target = fs::canonical(fs::path(folder) / name, ec);
            if (!ec && std::any_of(along->begin(), along->end(),
                                   [&](const fs::path& r) { return IsAncestorOrSelf(target, r); }))
                continue;
        }
        add(2, std::move(name), attr, isLink);
    }
    if (errno != 0) return false;
    if (forReading_) folder_ = fcntl(dirfd(dir.get()), F_DUPFD_CLOEXEC, 0);

    // Sorted by place, so that the sort moves numbers rather than names.
    std::vector<std::uint32_t> order(found.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return Before(found[a], found[b]); });
    entries_.reserve(found.size());
    for (const std::uint32_t i : order) entries_.push_back(std::move(found[i].rec));
    return Next(rec);
}

bool TDirSearch::Next(TSearchRec& rec)
{
    if (next_ >= entries_.size()) return false;
    rec = std::move(entries_[next_++]);  // each entry is given once
    return true;
}
