/*
 * Finds the first shortcut mark in an entry's name and cuts it out for display.
 */
#include "platform/store/ShortcutName.h"

#include <glib.h>

#include <algorithm>
#include <cstring>

namespace {
std::size_t FindShortcutMark(const std::string& name)
{
    const std::size_t length = std::strlen(kShortcutMark);
    // Only the name's letters are lowered, so the mark itself must stay in lower case to match.
    const auto at = std::search(name.begin(), name.end(), kShortcutMark, kShortcutMark + length,
                                [](char a, char b) { return g_ascii_tolower(a) == b; });
    return at == name.end() ? std::string::npos : static_cast<std::size_t>(at - name.begin());
}
}  // namespace

std::optional<std::string> FavoriteText(const std::string& name, bool isFolder)
{
    const std::size_t mark = FindShortcutMark(name);
    if (mark == std::string::npos) return isFolder ? std::optional<std::string>(name) : std::nullopt;
    // "news.url.txt" becomes "news.txt".
    return std::string(name).erase(mark, std::strlen(kShortcutMark));
}
