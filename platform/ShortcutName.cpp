/*
 * Cuts the first mark out of a name; an unmarked name is returned for folders only.
 */
#include "platform/ShortcutName.h"

#include <cstring>

std::optional<std::string> FavoriteText(const std::string& name, bool isFolder)
{
    const std::size_t mark = name.find(kShortcutMark);
    if (mark == std::string::npos) return isFolder ? std::optional<std::string>(name) : std::nullopt;
    return std::string(name).erase(mark, std::strlen(kShortcutMark));
}
