#pragma once
// Pages that found no room in the tab list (a session with more tabs than
// it holds, a page's popups or the addresses handed over while it is full)
// are never dropped: they go into a new folder of the Favorites folder,
// "開けなかったタブ" and the date, one shortcut each, and the one message
// that tells the user about them says where.
#include <ctime>
#include <string>
#include <vector>

#include "platform/store/SessionFile.h"

class TUnopenedTabs {
public:
    // The folder's name for pages kept at `when`: "開けなかったタブ 2027-01-03".
    static std::string FolderName(std::time_t when);
    // Writes each page (named by its title, or its address when it has none)
    // into a new folder, FolderName(now), with " (2)", " (3)", ... when that
    // name is taken. Returns the sentence for the user's message: where the
    // pages are, or, when they could not be kept, that they are not and why.
    static std::string Keep(const std::vector<TSessionTab>& pages);
};
