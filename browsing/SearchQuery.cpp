/*
 * Writes every byte of the text as a percent escape, letters and digits too ("a b" goes as
 * "%61%20%62"), and puts the result in place of each "%s" in the address.
 */
#include "browsing/SearchQuery.h"

#include <cstdio>

#include "platform/base/Text.h"

std::string SearchURL(const TSearchService& service, const std::string& text)
{
    std::string query;
    for (unsigned char byte : service.encoding == kUtf8 ? text : ToAnsiWithReferences(text)) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", byte);
        query += hex;
    }
    std::string url;
    const std::string& address = service.address;
    for (size_t at = 0;;) {
        const size_t mark = address.find("%s", at);
        // With no mark left, the count runs past the end and substr takes the rest.
        url += address.substr(at, mark - at);
        if (mark == std::string::npos) return url;
        url += query;
        at = mark + 2;
    }
}

std::string SearchURL(const std::string& text) { return SearchURL(CurrentSearchService(), text); }
