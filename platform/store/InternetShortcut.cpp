/*
 * Turns the bytes of a shortcut file into an address to navigate to and, for ReadShortcut, its
 * icon values too. One scan finds four keys as views into the bytes; ShortcutURL then chooses
 * between the two URLs, converts to UTF-8, cuts and percent-encodes. The bytes must stay alive
 * until the strings are made from the views.
 */
#include "platform/store/InternetShortcut.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/base/Text.h"
#include "platform/store/IniFile.h"

namespace {

constexpr const char* kSection = "InternetShortcut";
constexpr const char* kWideSection = "InternetShortcut.W";
constexpr const char* kKey = "URL";

using GCharPtr = std::unique_ptr<gchar, decltype(&g_free)>;

std::optional<std::string> FromUtf7(std::string_view utf7)
{
    // g_convert gives null for bytes that are not UTF-7, and the nullopt then sends ShortcutURL on
    // to the plain URL. `written` does not count the terminator.
    gsize written = 0;
    GCharPtr utf8(g_convert(utf7.data(), static_cast<gssize>(utf7.size()), "UTF-8", "UTF-7", nullptr, &written,
                            nullptr),
                  g_free);
    if (!utf8) return std::nullopt;
    std::string text(utf8.get(), written);
    // A NUL would cut the address short wherever it goes as a C string.
    if (text.find('\0') != std::string::npos) return std::nullopt;
    return text;
}

// The first `count` characters of valid UTF-8 text.
std::string FirstCharacters(std::string text, std::size_t count)
{
    // Steps by whole characters, so the cut never splits a multi-byte one: "aéb" with a count of 2
    // keeps three bytes.
    const char* end = text.data();
    const char* const last = text.data() + text.size();
    for (std::size_t n = 0; n < count && end < last; ++n) end = g_utf8_next_char(end);
    text.resize(static_cast<std::size_t>(std::min(end, last) - text.data()));
    return text;
}

// The order matters: ShortcutURL reads positions 0 and 1, ReadShortcut 2 and 3. FindIniValues
// takes at most kMaxIniKeys entries.
constexpr std::array<TIniKey, 4> kKeys{{{kWideSection, kKey}, {kSection, kKey}, {kSection, "IconFile"}, {kSection, "IconIndex"}}};
using ShortcutValues = std::array<std::optional<std::string_view>, kKeys.size()>;

// The address of a shortcut's values.
std::string ShortcutURL(const ShortcutValues& values)
{
    std::optional<std::string> url;
    // Windows writes the wide URL beside the ANSI one, where the ANSI one
    // has lost characters.
    if (const auto& wide = values[0]; wide && !wide->empty()) url = FromUtf7(*wide);
    if (!url) url = Utf8OrAnsi(std::string(values[1].value_or("about:blank")));
    // The cut counts characters before the encoding, so the result can be longer than
    // kShortcutUrlLength.
    return NavigableURL(FirstCharacters(std::move(*url), kShortcutUrlLength));
}

ShortcutValues Values(std::string_view bytes)
{
    ShortcutValues values;
    FindIniValues(bytes, kKeys, values);
    return values;
}

}  // namespace

std::string ReadShortcutURL(const std::string& fileName) { return ShortcutURL(Values(ReadIniBytes(fileName))); }

std::string ReadShortcutURL(const TDirSearch& search, const std::string& name)
{
    return ShortcutURL(Values(ReadIniBytesIn(search.FolderHandle(), name)));
}

TShortcut ReadShortcut(const TDirSearch& search, const std::string& name)
{
    // Needs a name of its own, since `values` points into it until the last field is copied.
    const std::string bytes = ReadIniBytesIn(search.FolderHandle(), name);
    const ShortcutValues values = Values(bytes);
    TShortcut shortcut{ShortcutURL(values), {}, {}};
    if (values[2] && !values[2]->empty()) shortcut.iconFile = Utf8OrAnsi(std::string(*values[2]));
    if (values[3]) shortcut.iconIndex = std::string(*values[3]);
    return shortcut;
}

std::string NavigableURL(std::string url)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    // Most addresses are ASCII throughout: they stay as they are.
    if (std::all_of(url.begin(), url.end(), ascii)) return url;
    std::string encoded;
    encoded.reserve(url.size());
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        // A "%" is ASCII and stays, so an encoded URL is not encoded twice; "é" (C3 A9) becomes
        // "%C3%A9".
        if (ascii(c)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0xF];
        }
    }
    return encoded;
}
