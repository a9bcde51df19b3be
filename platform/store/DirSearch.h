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
    TDirSearch() = default;
    TDirSearch(const TDirSearch&) = delete;
    TDirSearch& operator=(const TDirSearch&) = delete;
    ~TDirSearch();
    // A search for reading the files it finds: it keeps the folder open
    // until the next First or its end, so that they open by name without
    // walking their path again (FolderHandle), and leaves the read-only
    // attribute of regular files out, which costs a look-up of each. A
    // recursive scan ends each level's search before it enters a folder
    // found: deep trees would run out of open files.
    static constexpr struct ForReadingTag {} ForReading{};
    explicit TDirSearch(ForReadingTag) : forReading_(true) {}

    // pattern: "<folder>/<mask>" ("\\" is taken as the last separator too;
    // no separator means the working directory). The mask may hold "*" and
    // "?"; "*.*" matches every name, with or without a dot. Hidden, system
    // and folder entries come only when attrMask holds that attribute.
    // False when the folder cannot be read or nothing matches, and, given
    // `visited`, when the folder is in it already; otherwise it is added.
    bool First(const std::string& pattern, int attrMask, TSearchRec& rec, TVisitedFolders* visited = nullptr);
    bool Next(TSearchRec& rec);
    // The folder a search for reading has open, for openat(); -1 when none.
    int FolderHandle() const { return folder_; }

private:
    void CloseFolder();
    std::vector<TSearchRec> entries_;
    std::size_t next_ = 0;
    bool forReading_ = false;
    int folder_ = -1;
};

// Walks the folder `path` and the folders below it, depth first, in the
// order of the directory search. Each real folder is entered once, as
// `visited` records: a link to a folder entered already is an empty one.
// `visit(node, search, rec, path)` sees every entry but "." and ".." of the
// folder `path` that `node` stands for, while the folder is open (its files
// open through `search`'s FolderHandle), and returns true when it has added
// the entry's own folder last to `node.*children`, to walk into. A level's
// folders are walked after its search has ended: one open folder a level
// would run a deep tree out of files.
template <class Node, class Visit>
void WalkFolder(const std::string& path, Node& node, std::vector<Node> Node::*children, TVisitedFolders& visited,
                const Visit& visit)
{
    // The folders to walk, by their place among node's children and name on disk.
    std::vector<std::pair<std::size_t, std::string>> found;
    {
        TDirSearch search(TDirSearch::ForReading);
        TSearchRec rec;
        for (bool more = search.First(path + "/*.*", faAnyFile, rec, &visited); more; more = search.Next(rec)) {
            if (rec.Name == "." || rec.Name == "..") continue;
            if (visit(node, search, rec, path)) found.emplace_back((node.*children).size() - 1, std::move(rec.Name));
        }
    }
    for (const auto& [at, name] : found)
        WalkFolder(path + "/" + name, (node.*children)[at], children, visited, visit);
}
