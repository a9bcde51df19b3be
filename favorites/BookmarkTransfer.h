#pragma once
// Favorites from and to other browsers: bookmark files in the Netscape
// format (platform/store/BookmarkFile.h), which Firefox, Chrome and Edge
// export and import. Imported pages become shortcuts of the Favorites
// folder, folders its folders, in its top level (TFavoritesFolder::
// AddBookmarks says how names are made); bookmarklets become javascript:
// favorites, run as every favorite of theirs is.
#include <string>

// Reads the bookmark file `path` into the Favorites folder and returns what
// the user is told: how many favorites and folders came, or why nothing did
// (no bookmark file, cut short, an encoding that cannot be read). Throws
// the platform's error when the file cannot be read or the folder written.
std::string ImportBookmarks(const std::string& path);
// Writes the Favorites folder to the bookmark file `path`, whole, and
// returns what the user is told.
std::string ExportBookmarks(const std::string& path);
