#include "browsing/SearchQuery.h"

#include <cstdio>

#include "platform/base/Text.h"

std::string SearchURL(const std::string& text)
{
    std::string url = "http://";
    url += kSearchHost;
    url += "/search?lr=lang_ja&ie=Shift_JIS&q=";
    for (unsigned char byte : ToAnsi(text)) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", byte);
        url += hex;
    }
    return url;
}
