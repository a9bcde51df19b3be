// The INI reader and writer on any file: writing one key must read back the
// value written and leave every other key of the section as it was.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <map>

#include "platform/Error.h"
#include "platform/IniFile.h"
#include "FuzzFile.h"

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

// A file that starts with a UTF-16 byte-order mark stays UTF-16: a write it
// cannot hold (bytes after the mark that are no UTF-16, or a name or value
// that is no UTF-8) is refused too, and the file left as it was.
bool HasUtf16Mark(const std::string& bytes)
{
    return bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0;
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
        // Refused only for a line break, or for a section name the file
        // would read as another section, or by a UTF-16 file.
        if (!HasLineBreak(section) && !HasLineBreak(key) && !HasLineBreak(value) && !HasUtf16Mark(bytes))
            std::abort();
        return 0;
    }
    if (!Writable(key) || section.find(']') != std::string::npos) return 0;
    if (ini.ReadString(section, key, "\x01") != value) std::abort();
    for (const auto& [other, old] : before)
        if (ini.ReadString(section, other, "") != old) std::abort();
    return 0;
}
