/*
 * Converts text between UTF-8 and CP932, the "ANSI" of these names, and escapes it for HTML. Text
 * bound for CP932 is first made valid UTF-8, so broken input does not fail the conversion. In both
 * directions what cannot be converted is replaced, and an Exception is left for a system that
 * lacks the converter.
 */
#include "platform/base/Text.h"

#include <glib.h>

#include <cerrno>
#include <memory>

#include "platform/base/Error.h"

namespace {

using GCharPtr = std::unique_ptr<gchar, decltype(&g_free)>;
using GErrorPtr = std::unique_ptr<GError, decltype(&g_error_free)>;

}  // namespace

std::string ToValidUtf8(const std::string& bytes)
{
    // Mostly it is valid already: a copy, spared the converter's allocation.
    if (g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) return bytes;
    GCharPtr valid(g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())), g_free);
    return valid.get();
}

std::string ToAnsi(const std::string& utf8)
{
    std::string valid = ToValidUtf8(utf8);
    gsize written = 0;
    GError* rawError = nullptr;
    // A character CP932 lacks becomes "?" and does not fail the whole text.
    GCharPtr ansi(g_convert_with_fallback(valid.data(), static_cast<gssize>(valid.size()), "CP932", "UTF-8",
                                         "?", nullptr, &written, &rawError),
                 g_free);
    GErrorPtr error(rawError, g_error_free);
    // Only a system without the CP932 converter gets here.
    if (!ansi) throw Exception(error->message);
    return std::string(ansi.get(), written);
}

std::string ToAnsiWithReferences(const std::string& utf8)
{
    const std::string valid = ToValidUtf8(utf8);
    std::string ansi;
    for (const char* at = valid.c_str(); *at;) {
        const char* next = g_utf8_next_char(at);
        const std::string character(at, next);
        const std::string converted = ToAnsi(character);
        // Converting one character at a time shows which were lost: a "?" that was not one before.
        // U+1F600 becomes "&#128512;".
        if (converted == "?" && character != "?")
            ansi += "&#" + std::to_string(g_utf8_get_char(at)) + ";";
        else
            ansi += converted;
        at = next;
    }
    return ansi;
}

int AnsiLength(const std::string& utf8)
{
    // Bytes, not characters: "aあ" is 3.
    return static_cast<int>(ToAnsi(utf8).size());
}

std::string FromAnsi(const std::string& ansi)
{
    GIConv converter = g_iconv_open("UTF-8", "CP932");
    // Only a system without the CP932 converter gets here.
    if (converter == reinterpret_cast<GIConv>(-1)) throw Exception("CP932 の変換がありません");
    std::string utf8;
    char buffer[1024];
    gchar* in = const_cast<gchar*>(ansi.data());
    gsize inLeft = ansi.size();
    while (inLeft > 0) {
        gchar* out = buffer;
        gsize outLeft = sizeof buffer;
        const gsize done = g_iconv(converter, &in, &inLeft, &out, &outLeft);
        // What was converted before a stop is in the buffer even when the call fails, so it is
        // kept first.
        utf8.append(buffer, out);
        // A full buffer is no error: g_iconv has advanced in and inLeft, and the next round goes
        // on from there.
        if (done != static_cast<gsize>(-1) || errno == E2BIG) continue;
        // An invalid or cut-off sequence: one byte is lost, the next may
        // start a character again.
        utf8 += "\uFFFD";
        ++in;
        --inLeft;
    }
    g_iconv_close(converter);
    return utf8;
}

std::string Utf8OrAnsi(std::string bytes)
{
    // Bytes valid as both are taken as UTF-8; plain ASCII returns here.
    if (g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) return bytes;
    return FromAnsi(bytes);
}

std::string HtmlEscaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // Going by bytes is enough, since no byte of a multi-byte UTF-8 character equals one of these
    // marks. One pass means the "&" of an added entity is not escaped again.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}
