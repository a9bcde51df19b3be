/*
 * Turns addresses between the form shown and the form sent. Both ways start in Split, which
 * isolates the host, because a host changes through punycode and the rest through percent escapes.
 * For display, DecodeRest and ReadsAsOne hold back what Misleads flags; the way back encodes the
 * bytes beyond ASCII in the rest. A host GLib cannot convert stays as it was given.
 */
#include "platform/base/Iri.h"

#include <cstdio>
#include <set>

#include <glib.h>


namespace {

// The pieces join back to the address unchanged: head + host + rest. Without a host, everything is
// in rest.
struct Parts {
    std::string head;       // the scheme and "://", with any user name
    std::string host;
    std::string rest;       // port, path, query and fragment
    bool hasHost = false;
};

Parts Split(const std::string& address)
{
    Parts parts;
    const size_t slashes = address.find("://");
    if (slashes == std::string::npos || address.find_first_of("/?#") < slashes) {
        parts.rest = address;
        return parts;
    }
    const size_t begin = slashes + 3;
    const size_t end = address.find_first_of("/?#", begin);
    std::string authority = address.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    std::string user;
    if (const size_t at = authority.rfind('@'); at != std::string::npos) {
        user = authority.substr(0, at + 1);
        authority.erase(0, at + 1);
    }
    std::string port;
    // A bracketed IPv6 host is full of colons, so "[::1]:80" stays whole, port included.
    if (const size_t colon = authority.rfind(':');
        colon != std::string::npos && authority.find(']') == std::string::npos) {
        port = authority.substr(colon);
        authority.erase(colon);
    }
    parts.head = address.substr(0, begin) + user;
    parts.host = authority;
    parts.rest = port + (end == std::string::npos ? std::string() : address.substr(end));
    parts.hasHost = true;
    return parts;
}

// A character that could make an address look like another.
bool Misleads(gunichar c)
{
    switch (g_unichar_type(c)) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_FORMAT:
    case G_UNICODE_UNASSIGNED:
    case G_UNICODE_PRIVATE_USE:
    case G_UNICODE_SURROGATE:
    case G_UNICODE_SPACE_SEPARATOR:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
        return true;
    default:
        break;
    }
    // Look-alikes of the marks that divide an address.
    static const std::set<gunichar> lookAlikes = {0x2044, 0x2215, 0x29F8, 0xFF0F, 0xFF1F, 0xFF03, 0x3002,
                                                  0xFF0E, 0xFE56, 0xFE5F, 0x2024, 0xFF20};
    return lookAlikes.count(c) > 0;
}

int Hex(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The path, query and fragment with escaped UTF-8 beyond ASCII decoded.
std::string DecodeRest(const std::string& rest)
{
    std::string shown;
    for (size_t i = 0; i < rest.size();) {
        // A run of escapes, and the bytes they stand for.
        size_t end = i;
        // Escapes are gathered as a run first, since one character can span several: "%E3%81%82"
        // is the three bytes of "あ".
        std::string bytes;
        while (end + 2 < rest.size() && rest[end] == '%' && Hex(rest[end + 1]) >= 0 && Hex(rest[end + 2]) >= 0) {
            bytes += static_cast<char>(Hex(rest[end + 1]) * 16 + Hex(rest[end + 2]));
            end += 3;
        }
        if (bytes.empty()) {
            shown += rest[i++];
            continue;
        }
        // Each byte's escape is three characters of the run.
        for (size_t b = 0; b < bytes.size();) {
            const auto byte = static_cast<unsigned char>(bytes[b]);
            // ASCII gets the same mark as an invalid byte, -1, and so keeps its escape; -2 means a
            // character cut off at the run's end.
            const gunichar c = byte < 0x80 ? static_cast<gunichar>(-1)
                                           : g_utf8_get_char_validated(bytes.data() + b, static_cast<gssize>(bytes.size() - b));
            if (byte < 0x80 || c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || Misleads(c)) {
                // A stray byte keeps one escape; a misleading character keeps all of its own, so
                // U+3000 goes back as three.
                size_t length = 1;
                if (byte >= 0x80 && c != static_cast<gunichar>(-1) && c != static_cast<gunichar>(-2))
                    length = static_cast<size_t>(g_unichar_to_utf8(c, nullptr));
                // Byte b's escape starts at i + 3 * b. Copying it from the input keeps the case of
                // its hex digits.
                shown += rest.substr(i + 3 * b, 3 * length);
                b += length;
                continue;
            }
            const size_t length = static_cast<size_t>(g_unichar_to_utf8(c, nullptr));
            shown += bytes.substr(b, length);
            b += length;
        }
        i = end;
    }
    return shown;
}

// Whether a host's letters read as one script, or as Japanese does.
bool ReadsAsOne(const std::string& host)
{
    // Digits, hyphens and dots are of the common script and do not count. Labels are judged
    // together, so a Cyrillic name under ".com" counts two scripts and is refused.
    std::set<GUnicodeScript> scripts;
    for (const char* at = host.c_str(); *at; at = g_utf8_next_char(at)) {
        const gunichar c = g_utf8_get_char(at);
        if (Misleads(c)) return false;
        const GUnicodeScript script = g_unichar_get_script(c);
        if (script != G_UNICODE_SCRIPT_COMMON && script != G_UNICODE_SCRIPT_INHERITED) scripts.insert(script);
    }
    if (scripts.size() <= 1) return true;
    for (const GUnicodeScript script : scripts)
        if (script != G_UNICODE_SCRIPT_HAN && script != G_UNICODE_SCRIPT_HIRAGANA &&
            script != G_UNICODE_SCRIPT_KATAKANA && script != G_UNICODE_SCRIPT_LATIN)
            return false;
    return true;
}

// Takes over GLib's string and frees it; null, its sign of failure, becomes an empty string.
std::string Owned(gchar* text)
{
    std::string owned = text ? text : "";
    g_free(text);
    return owned;
}

}  // namespace

std::string IriForDisplay(const std::string& uri)
{
    Parts parts = Split(uri);
    if (parts.hasHost && g_hostname_is_ascii_encoded(parts.host.c_str())) {
        const std::string unicode = Owned(g_hostname_to_unicode(parts.host.c_str()));
        if (!unicode.empty() && ReadsAsOne(unicode)) parts.host = unicode;
    }
    return parts.head + parts.host + DecodeRest(parts.rest);
}

std::string UriOfIri(const std::string& iri)
{
    Parts parts = Split(iri);
    if (parts.hasHost && g_hostname_is_non_ascii(parts.host.c_str())) {
        const std::string ascii = Owned(g_hostname_to_ascii(parts.host.c_str()));
        if (!ascii.empty()) parts.host = ascii;
    }
    std::string rest;
    for (const char c : parts.rest) {
        // "%" is ASCII too, so escapes already present are not encoded twice.
        if (static_cast<unsigned char>(c) < 0x80) {
            rest += c;
            continue;
        }
        char hex[4];
        // Without the cast a signed char would widen to a negative int and print more than two
        // digits.
        std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
        rest += hex;
    }
    return parts.head + parts.host + rest;
}
