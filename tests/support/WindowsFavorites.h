#pragma once
// A Favorites folder as a user brings it from Japanese Windows: shortcuts
// in the ANSI code page (CP932), one whose URL the code page cannot hold
// (its wide section has it, in UTF-7), one saved with a UTF-8 byte-order
// mark, one named in CP932 bytes and one with an upper-case extension. Each
// leads to a page of its own on the test server.
#include <map>
#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/HttpServer.h"

namespace test {

struct WindowsFavorite {
    std::string shown;  // the name every view shows
    std::string path;   // what it opens on the server, percent-encoded, with its query
    std::string title;  // that page's title
};

// The favorites WriteWindowsFavorites writes, in the order the trees list them.
const std::vector<WindowsFavorite>& WindowsFavorites();

// Writes the shortcuts into `folder`, for the server at `base`
// ("http://127.0.0.1:<port>").
void WriteWindowsFavorites(const fs::path& folder, const std::string& base);

// The server's pages for them.
std::map<std::string, HttpResponse> WindowsFavoritePages();

}  // namespace test
