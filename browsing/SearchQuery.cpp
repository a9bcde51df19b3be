#include "browsing/SearchQuery.h"

#include <cstdio>

#include <glib.h>

#include "platform/base/Text.h"

namespace {
// The text in Shift_JIS, a character it cannot hold as a decimal character
// reference ("&#134071;"), as a browser sends a form of a Shift_JIS page:
// the service reads the character back, where a "?" would lose it.
std::string ShiftJisForm(const std::string& text)
{
    const std::string valid = ToValidUtf8(text);
    std::string bytes;
    for (const char* at = valid.c_str(); *at; at = g_utf8_next_char(at)) {
        const char* next = g_utf8_next_char(at);
        const std::string character(at, next);
        const std::string converted = ToAnsi(character);
        if (converted == "?" && character != "?")
            bytes += "&#" + std::to_string(g_utf8_get_char(at)) + ";";
        else
            bytes += converted;
    }
    return bytes;
}
}  // namespace

std::string SearchURL(const TSearchService& service, const std::string& text)
{
    std::string query;
    for (unsigned char byte : service.encoding == kUtf8 ? text : ShiftJisForm(text)) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", byte);
        query += hex;
    }
    std::string url;
    const std::string& address = service.address;
    for (size_t at = 0;;) {
        const size_t mark = address.find("%s", at);
        url += address.substr(at, mark - at);
        if (mark == std::string::npos) return url;
        url += query;
        at = mark + 2;
    }
}

std::string SearchURL(const std::string& text) { return SearchURL(CurrentSearchService(), text); }
