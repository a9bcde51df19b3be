#pragma once
// INI files with the rules of the Windows profile functions: section and key
// names compare without regard to ASCII case, blanks around a value are
// dropped, a quoted value loses its quotes, a missing file, section or key
// gives the default. Files are bytes; any line ending is read, and a UTF-8
// byte-order mark at the start is no part of the first line. A file that
// starts with a UTF-16 byte-order mark (either order) is read as UTF-16,
// its names and values then UTF-8, and written back in its UTF-16. Every call
// reads the file afresh, since other programs may edit it. Only the first
// MiB of a file is read: no INI file of ours comes near it.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One value to write: its section, its key and the value.
struct TIniValue {
    std::string section, key, value;
};

class TIniFile {
public:
    explicit TIniFile(const std::string& fileName) : fileName_(fileName) {}


    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    // Replaces the key's line in place, or appends the key at the end of its
    // section (the section at the end of the file when missing); every other
    // line stays byte for byte. A value with blanks or a pair of quotes at its
    // ends is written quoted, so that it reads back the same. Throws
    // Exception(CannotWrite) on failure; for a section, key or value holding
    // a line break, which would corrupt the file's other entries; and for a
    // file that exists but cannot be read whole, which the write would lose.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    // Writes every value as WriteString does, in order, in one save of the
    // file: either all of them are written or none, and the file is read
    // and replaced once.
    void WriteStrings(const std::vector<TIniValue>& values);
    bool SectionExists(const std::string& section) const;
    // The key names of the section, in file order.
    std::vector<std::string> ReadSection(const std::string& section) const;

private:
    std::string fileName_;
};

// The bytes TIniFile reads of a file: its first MiB (in UTF-8 where the
// file is UTF-16); nothing for a file that is missing, cannot be read or is
// no regular file.
std::string ReadIniBytes(const std::string& fileName);
// The same of the file `name` in the open folder `folder` (a file handle).
std::string ReadIniBytesIn(int folder, const std::string& name);
// TIniFile::ReadString on INI text already read, for reading several
// values of one reading of a file.
std::string IniValue(std::string_view text, const std::string& section, const std::string& key,
                     const std::string& defaultValue);
// A value to look up in INI text: its section and its key.
struct TIniKey {
    std::string_view section, key;
};
// IniValue of each of `keys` (at most kMaxIniKeys) in one pass over the
// text: values[i] is keys[i]'s value as a view into `text`, or nothing
// where the text lacks its section or key. No copies and no second pass:
// for reading thousands of small files.
inline constexpr std::size_t kMaxIniKeys = 8;
void FindIniValues(std::string_view text, std::span<const TIniKey> keys,
                   std::span<std::optional<std::string_view>> values);

// GetPrivateProfileString with a buffer of bufferSize characters: the value
// (or the default) cut to its first bufferSize - 1 bytes.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& fileName,
                                    std::size_t bufferSize);

// Writes `bytes` to a temporary file beside `fileName`, syncs it, renames it
// over the file and syncs the folder, so a failed write leaves the old file
// whole and a finished one survives a crash. A symbolic link is written
// through to its target. The file keeps the old one's permissions, or gets
// `mode` when one is given. Throws Exception(CannotWrite(fileName)).
void SaveFileAtomically(const std::string& fileName, const std::string& bytes, std::optional<unsigned> mode = {});
// How many bytes longer than the file's name the temporary file's name is:
// a name that does not leave room for them cannot be saved.
inline constexpr std::size_t kTemporaryNameExtra = 8;  // "." + name + ".XXXXXX"
