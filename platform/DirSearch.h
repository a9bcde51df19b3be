#pragma once
// Directory search in the manner of FindFirst/FindNext. Entries come as the
// Windows file system gives them: "." and ".." first, then by name without
// regard to case. A name starting with "." counts as hidden; pipes, sockets
// and devices count as system files. A symbolic link to a folder that is the
// searched folder, an ancestor of it, or an ancestor of any folder on the
// searched path is left out, so recursive scans always end.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

inline constexpr int faReadOnly = 0x01;
inline constexpr int faHidden = 0x02;
inline constexpr int faSysFile = 0x04;
inline constexpr int faVolumeID = 0x08;
inline constexpr int faDirectory = 0x10;
inline constexpr int faArchive = 0x20;
inline constexpr int faAnyFile = 0x3F;

struct TSearchRec {
    std::string Name;  // raw bytes from the file system
    int Attr = 0;
    bool Link = false;  // a symbolic link, described by what it leads to
};

// The folders one recursive scan has entered, by device and inode. Links
// that join again lower down would otherwise have the scan walk every path
// to a folder separately, twice the work for each level.
using TVisitedFolders = std::set<std::pair<std::uint64_t, std::uint64_t>>;

class TDirSearch {
public:
    // pattern: "<folder>/<mask>" ("\\" is taken as the last separator too;
    // no separator means the working directory). The mask may hold "*" and
    // "?"; "*.*" matches every name, with or without a dot. Hidden, system
    // and folder entries come only when attrMask holds that attribute.
    // False when the folder cannot be read or nothing matches, and, given
    // `visited`, when the folder is in it already; otherwise it is added.
    bool First(const std::string& pattern, int attrMask, TSearchRec& rec, TVisitedFolders* visited = nullptr);
    bool Next(TSearchRec& rec);

private:
    std::vector<TSearchRec> entries_;
    std::size_t next_ = 0;
};

// Walks the folder `path` and the folders below it, depth first, in the
// order of the directory search. Each real folder is entered once, as
// `visited` records: a link to a folder entered already is an empty one.
// `visit(node, rec, entryPath)` sees every entry of the folder `node` stands
// for but "." and "..", and returns the node that stands for the entry's
// own folder, to walk into, or null to leave it.
template <class Node, class Visit>
void WalkFolder(const std::string& path, Node& node, TVisitedFolders& visited, const Visit& visit)
{
    TDirSearch search;
    TSearchRec rec;
    for (bool found = search.First(path + "/*.*", faAnyFile, rec, &visited); found; found = search.Next(rec)) {
        if (rec.Name == "." || rec.Name == "..") continue;
        const std::string entryPath = path + "/" + rec.Name;
        if (Node* folder = visit(node, rec, entryPath)) WalkFolder(entryPath, *folder, visited, visit);
    }
}
