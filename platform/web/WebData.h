#pragma once
// Clearing the web data of the shared web context (see SharedWebContext):
// what every browser of Vornix keeps in the user's data folder. Another
// process may use the same data at the time: what it keeps in memory stays
// there until it ends, while the stored data goes at once.
#include <functional>
#include <string>

enum WebDataKind : unsigned {
    kWebCookies = 1,  // cookies and what sites store like them (local storage, databases)
    kWebCache = 2,    // the disk and memory caches
    kWebHistory = 4,  // what the engine records of the sites visited
};

// Removes all data of `kinds` (an or of WebDataKind) of every site, and
// calls `done` on the GUI thread when it is gone, with "" or the engine's
// message.
void ClearSharedWebData(unsigned kinds, std::function<void(const std::string& error)> done);
