/*
 * Repairs UTF-8 text and converts it to CP932, throwing if the conversion fails.
 */
#include "platform/Text.h"

#include <glib.h>

#include <memory>

#include "platform/Error.h"

namespace {

using GCharPtr = std::unique_ptr<gchar, decltype(&g_free)>;
using GErrorPtr = std::unique_ptr<GError, decltype(&g_error_free)>;

}  // namespace

std::string ToValidUtf8(const std::string& bytes)
{
    GCharPtr valid(g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())), g_free);
    return valid.get();
}

std::string ToAnsi(const std::string& utf8)
{
    std::string valid = ToValidUtf8(utf8);
    gsize written = 0;
    GError* rawError = nullptr;
    // Repaired first, as invalid input would fail the conversion; characters CP932 lacks become
    // "?".
    GCharPtr ansi(g_convert_with_fallback(valid.data(), static_cast<gssize>(valid.size()), "CP932", "UTF-8",
                                         "?", nullptr, &written, &rawError),
                 g_free);
    GErrorPtr error(rawError, g_error_free);
    // Only a system without the CP932 converter gets here.
    if (!ansi) throw Exception(error->message);
    return std::string(ansi.get(), written);
}

// Counts CP932 bytes, not characters: a hiragana letter takes three bytes in UTF-8 but counts 2
// here.
int AnsiLength(const std::string& utf8)
{
    return static_cast<int>(ToAnsi(utf8).size());
}
