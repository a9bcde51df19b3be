#pragma once
// Bookmark files in the Netscape format, which every browser exports and
// imports: "<!DOCTYPE NETSCAPE-Bookmark-file-1>", folders as
// "<DT><H3>name</H3>" followed by their own "<DL>", pages as
// "<DT><A HREF=...>name</A>", in the encoding the file's <META> declares
// (UTF-8 when it declares none).
#include <string>
#include <vector>

struct TBookmark {
    std::string name;
    std::string url;  // "" for a folder
    bool folder = false;
    std::vector<TBookmark> children;
};

struct TBookmarkFile {
    // The top level's entries; set only when the file was read whole.
    std::vector<TBookmark> entries;
    // "" when the file was read; otherwise why nothing of it is taken, as
    // the user is told it.
    std::string error;
};

// Reads the bytes of a bookmark file. A file that is no bookmark file, one
// in an encoding that cannot be read, and one cut short (a list or an entry
// left open at its end) give an error and no entries. Firefox's queries
// ("place:") are no pages and are left out.
TBookmarkFile ReadBookmarkFile(const std::string& bytes);
// The bookmark file of `entries`, in UTF-8.
std::string WriteBookmarkFile(const std::vector<TBookmark>& entries);
