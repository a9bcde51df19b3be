#include "platform/DirSearch.h"

#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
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
    return Glob(mask, name) || (mask.ends_with(".*") && Glob(mask.substr(0, mask.size() - 2), name));
}

// The Windows file system orders names by their upper-case form.
std::string SortKey(const std::string& name)
{
    if (g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) {
        std::unique_ptr<gchar, decltype(&g_free)> upper(
            g_utf8_strup(name.data(), static_cast<gssize>(name.size())), g_free);
        return upper.get();
    }
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), AsciiUpper);
    return upper;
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

int TypeAttr(fs::file_type type)
{
    switch (type) {
    case fs::file_type::directory: return faDirectory;
    case fs::file_type::block:
    case fs::file_type::character:
    case fs::file_type::fifo:
    case fs::file_type::socket: return faSysFile;
    default: return 0;  // regular files, and links that lead nowhere
    }
}

// The entry's record, or nothing for a link back up the searched path.
std::optional<TSearchRec> Describe(const fs::directory_entry& entry, const std::vector<fs::path>& along)
{
    std::error_code ec;
    TSearchRec rec{entry.path().filename().string(), 0};
    fs::file_status status = entry.status(ec);  // through symbolic links
    rec.Attr = TypeAttr(status.type());
    if (rec.Name.front() == '.') rec.Attr |= faHidden;
    if (status.type() == fs::file_type::regular && (status.permissions() & fs::perms::owner_write) == fs::perms::none)
        rec.Attr |= faReadOnly;
    if ((rec.Attr & faDirectory) && entry.is_symlink(ec)) {
        fs::path target = fs::canonical(entry.path(), ec);
        if (!ec && std::any_of(along.begin(), along.end(),
                               [&](const fs::path& r) { return IsAncestorOrSelf(target, r); }))
            return std::nullopt;
    }
    return rec;
}

}  // namespace

bool TDirSearch::First(const std::string& pattern, int attrMask, TSearchRec& rec)
{
    entries_.clear();
    next_ = 0;
    auto [folder, mask] = SplitPattern(pattern);
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return false;

    std::vector<TSearchRec> found{{".", faDirectory}, {"..", faDirectory}};
    const std::vector<fs::path> along = RealPathsAlong(folder);
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (std::optional<TSearchRec> entry = Describe(*it, along)) found.push_back(std::move(*entry));
    }
    if (ec) return false;

    using Key = std::tuple<int, std::string, std::string>;
    std::vector<std::pair<Key, TSearchRec>> sorted;
    for (TSearchRec& entry : found) {
        if ((entry.Attr & kExclusive & ~attrMask) != 0 || !MatchesMask(mask, entry.Name)) continue;
        int rank = entry.Name == "." ? 0 : entry.Name == ".." ? 1 : 2;
        sorted.push_back({Key{rank, SortKey(entry.Name), entry.Name}, std::move(entry)});
    }
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [key, entry] : sorted) entries_.push_back(std::move(entry));
    return Next(rec);
}

bool TDirSearch::Next(TSearchRec& rec)
{
    if (next_ >= entries_.size()) return false;
    rec = entries_[next_++];
    return true;
}
