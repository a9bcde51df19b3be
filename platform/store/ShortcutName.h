#pragma once
// Which entries of a Favorites folder are Internet shortcuts, and the text
// each entry shows: one rule for every view of the folder, so that the side
// panel's tree and the shell's organise dialog list the same entries.
//
// A file is a shortcut when its name holds ".url" anywhere, in letters of
// either case, as Windows compares names ("news.url.txt" and "Site.URL"
// are shortcuts). Shortcuts and folders show their name with the first
// ".url" cut out.
#include <optional>
#include <string>

// The extension the program gives the shortcuts it writes.
inline constexpr const char* kShortcutMark = ".url";

// The text the entry shows (raw bytes, as the name), or nothing when it is
// a file that is no shortcut.
std::optional<std::string> FavoriteText(const std::string& name, bool isFolder);
