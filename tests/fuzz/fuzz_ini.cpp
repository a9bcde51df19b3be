// The INI reader and writer on any file: writing one key must read back the
// value written and leave every other key of the section as it was.
#include <fuzzer/FuzzedDataProvider.h>
#include <glib.h>

#include <cstdlib>
#include <map>
#include <string_view>
#include <vector>

#include "FuzzFile.h"
#include "platform/base/Error.h"
#include "platform/store/IniFile.h"

namespace {
bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A key the profile format can hold: a key with "=", blanks at its ends or
// a leading "[" or ";" reads back as another line.
bool Writable(const std::string& key)
{
    return !key.empty() && key.find('=') == std::string::npos && key.front() != '[' && key.front() != ';' &&
           key.front() != ' ' && key.front() != '\t' && key.back() != ' ' && key.back() != '\t';
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

bool Converts(std::string_view text, const char* to, const char* from)
{
    gchar* converted = g_convert(text.data(), static_cast<gssize>(text.size()), to, from, nullptr, nullptr, nullptr);
    g_free(converted);
    return converted != nullptr;
}

// A file in UTF-16 (by its byte-order mark) takes only text that is
// UTF-16 after its mark, and only UTF-8 names and values.
bool Utf16Refuses(std::string_view file, const std::vector<std::string>& written)
{
    const char* charset = file.starts_with("\xFF\xFE") ? "UTF-16LE" : file.starts_with("\xFE\xFF") ? "UTF-16BE" : nullptr;
    if (!charset) return false;
    if (!Converts(file.substr(2), "UTF-8", charset)) return true;
    for (const std::string& text : written)
        if (!Converts(text, charset, "UTF-8")) return true;
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzFile file(".ini");
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(16);
    const std::string key = input.ConsumeRandomLengthString(16);
    const std::string value = input.ConsumeRandomLengthString(32);
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    file.Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());

    TIniFile ini(file.Path());
    std::map<std::string, std::string> before;
    for (const std::string& other : ini.ReadSection(section))
        if (!SameName(other, key) && !before.count(other)) before[other] = ini.ReadString(section, other, "");
    try {
        ini.WriteString(section, key, value);
    } catch (const Exception&) {
        // Refused only for a line break, or for what a UTF-16 file cannot
        // hold.
        if (!HasLineBreak(section) && !HasLineBreak(key) && !HasLineBreak(value) &&
            !Utf16Refuses(bytes, {section, key, value}))
            std::abort();
        return 0;
    }
    if (!Writable(key) || section.find(']') != std::string::npos) return 0;
    if (ini.ReadString(section, key, "\x01") != value) std::abort();
    for (const auto& [other, old] : before)
        if (ini.ReadString(section, other, "") != old) std::abort();
    return 0;
}
