#include "platform/store/IniFile.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "platform/base/Error.h"
#include "platform/base/RegularFile.h"

namespace fs = std::filesystem;

namespace {

// One line of a file: views into its bytes, which outlive them.
struct Line {
    std::string_view text;  // without its line ending
    std::string_view eol;   // "\r\n", "\n", "\r", or "" for an unterminated last line
};

enum class Kind { Other, Section, Key };

struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;   // section or key name
    std::string_view value;  // a key's value, blanks and quotes removed
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view Unquote(std::string_view s)
{
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

Parsed Parse(std::string_view text)
{
    std::string_view t = Trim(text);
    if (t.empty() || t.front() == ';') return {};
    if (t.front() == '[') {
        std::size_t close = t.rfind(']');
        if (close == std::string_view::npos) return {};
        return {Kind::Section, t.substr(1, close - 1), {}};
    }
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) return {};
    return {Kind::Key, Trim(t.substr(0, eq)), Unquote(Trim(t.substr(eq + 1)))};
}

// No INI file of ours comes near this size; a larger one (a sparse file
// claiming gigabytes, say) is read no further than this.
constexpr std::size_t kMaxIniBytes = std::size_t(1) << 20;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// A file's bytes, and whether they are all of it: a file that exists but
// could not be read, or only in part, must never be written over.
struct Contents {
    std::string bytes;
    bool whole = true;
};

// Anything but a regular file (a folder, a pipe, a device) reads as a
// missing file.
Contents ReadBytes(const std::string& fileName, int folder = AT_FDCWD)
{
    const TRegularFile file(fileName, folder);
    if (file.Fd() < 0) {
        const int error = file.Error();
        return {{}, error == 0 || error == EISDIR || error == ENOENT || error == ENOTDIR};
    }
    const int fd = file.Fd();
    // Room for the file up to the limit and one byte more, to see its end
    // (or a file grown past the limit) in one read.
    std::string bytes(std::min(static_cast<std::size_t>(file.Size()), kMaxIniBytes) + 1, '\0');
    std::size_t used = 0;
    bool failed = false;
    while (used < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + used, bytes.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        used += static_cast<std::size_t>(n);
        // All the file said it held, in a read that had room for more: its
        // end, without a read more to see it (a Favorites folder is
        // thousands of small files).
        if (used == static_cast<std::size_t>(file.Size()) && used < bytes.size()) break;
        if (used == bytes.size() && used <= kMaxIniBytes) bytes.resize(std::min(2 * used, kMaxIniBytes + 1));
    }
    if (failed) return {{}, false};
    const bool whole = used <= kMaxIniBytes;
    bytes.resize(std::min(used, kMaxIniBytes));
    return {std::move(bytes), whole};
}

// The profile functions read a file that starts with a UTF-16 byte-order
// mark as UTF-16.
struct Utf16Mark {
    std::string_view mark;
    const char* charset;  // for g_convert
};
constexpr Utf16Mark kUtf16Marks[] = {{"\xFF\xFE", "UTF-16LE"}, {"\xFE\xFF", "UTF-16BE"}};

// A file's text, in UTF-8 where it was stored as UTF-16, and the mark of
// the UTF-16 to write it back in (null: bytes as they are). Text that is
// no UTF-16 after its mark reads as a file that could not be read whole:
// the defaults, and no write over it.
struct Text {
    std::string bytes;
    bool whole = true;
    const Utf16Mark* utf16 = nullptr;
};

// `text` converted from `from` to `to`, or nothing where it is not text of `from`.
std::optional<std::string> Converted(std::string_view text, const char* to, const char* from)
{
    gsize written = 0;
    gchar* converted = g_convert(text.data(), static_cast<gssize>(text.size()), to, from, nullptr, &written, nullptr);
    if (!converted) return std::nullopt;
    std::string result(converted, written);
    g_free(converted);
    return result;
}

Text ReadText(const std::string& fileName, int folder = AT_FDCWD)
{
    Contents contents = ReadBytes(fileName, folder);
    for (const Utf16Mark& m : kUtf16Marks) {
        if (!std::string_view(contents.bytes).starts_with(m.mark)) continue;
        const std::optional<std::string> text =
            Converted(std::string_view(contents.bytes).substr(m.mark.size()), "UTF-8", m.charset);
        return {text.value_or(""), contents.whole && text.has_value(), &m};
    }
    return {std::move(contents.bytes), contents.whole};
}

// `text` as the file stores it: in its UTF-16, with the mark first.
std::string Stored(const std::string& text, const Utf16Mark* utf16, const std::string& fileName)
{
    if (!utf16) return text;
    const std::optional<std::string> stored = Converted(text, utf16->charset, "UTF-8");
    // A value that is no UTF-8 has no place in a UTF-16 file.
    if (!stored) throw Exception(PlatformMessages::CannotWrite(fileName));
    return std::string(utf16->mark) + *stored;
}

// The line that starts at `pos`, before the end of `bytes`; pos moves past it.
Line NextLine(std::string_view bytes, std::size_t& pos)
{
    const char* const data = bytes.data();
    // A line ends at its first CR or LF; memchr finds each fast.
    const void* lf = std::memchr(data + pos, '\n', bytes.size() - pos);
    std::size_t end = lf ? static_cast<const char*>(lf) - data : bytes.size();
    if (const void* cr = std::memchr(data + pos, '\r', end - pos)) end = static_cast<const char*>(cr) - data;
    const std::size_t eolLength =
        end == bytes.size() ? 0 : data[end] == '\r' && end + 1 < bytes.size() && data[end + 1] == '\n' ? 2 : 1;
    const Line line{bytes.substr(pos, end - pos), bytes.substr(end, eolLength)};
    pos = end + eolLength;
    return line;
}

// The file's own line ending, for new lines; a file without one gets the
// profile format's CRLF.
std::string LineEndOf(std::string_view bytes)
{
    for (std::size_t pos = 0; pos < bytes.size();) {
        const Line line = NextLine(bytes, pos);
        if (!line.eol.empty()) return std::string(line.eol);
    }
    return "\r\n";
}

// One pass over the first section named `section`: visit(line, parsed)
// sees its header line, then each of its lines up to the next section,
// until it returns true. False when the file has no such section.
template <class Visit>
bool VisitSection(std::string_view bytes, std::string_view section, Visit visit)
{
    bool inside = false;
    // Editors that save UTF-8 may begin the file with a byte-order mark.
    const std::size_t start = bytes.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
    for (std::size_t pos = start; pos < bytes.size();) {
        const Line line = NextLine(bytes, pos);
        const Parsed parsed = Parse(line.text);
        if (parsed.kind == Kind::Section) {
            if (inside) return true;
            inside = SameName(parsed.name, section);
        }
        if (inside && visit(line, parsed)) return true;
    }
    return inside;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// A value as the file must hold it to read back the same: quoted when the
// reader would drop blanks or quotes at its ends.
std::string Written(const std::string& value)
{
    if (Unquote(Trim(value)) == value) return value;
    return '"' + value + '"';
}

}  // namespace

std::string ReadIniBytes(const std::string& fileName) { return ReadText(fileName).bytes; }

std::string ReadIniBytesIn(int folder, const std::string& name) { return ReadText(name, folder).bytes; }

void FindIniValues(std::string_view text, std::span<const TIniKey> keys,
                   std::span<std::optional<std::string_view>> values)
{
    if (keys.size() > kMaxIniKeys || values.size() != keys.size())
        throw std::length_error("FindIniValues: at most kMaxIniKeys keys, and a value for each");
    // As VisitSection reads: each key's first section of its name, up to
    // the next section. A key is settled once found or past its section.
    std::bitset<kMaxIniKeys> inside, settled;
    for (std::size_t i = 0; i < keys.size(); ++i) values[i].reset();
    const std::size_t start = text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
    for (std::size_t pos = start; pos < text.size() && settled.count() < keys.size();) {
        const std::string_view line = NextLine(text, pos).text;
        // Outside the sections wanted only section lines matter.
        if (inside.none()) {
            const std::size_t first = line.find_first_not_of(" \t");
            if (first == std::string_view::npos || line[first] != '[') continue;
        }
        const Parsed parsed = Parse(line);
        if (parsed.kind == Kind::Section) {
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (inside[i]) settled[i] = true;
                inside[i] = !settled[i] && SameName(parsed.name, keys[i].section);
            }
        } else if (parsed.kind == Kind::Key) {
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (!inside[i] || !SameName(parsed.name, keys[i].key)) continue;
                values[i] = parsed.value;
                inside[i] = false;
                settled[i] = true;
            }
        }
    }
}

std::string IniValue(std::string_view text, const std::string& section, const std::string& key,
                     const std::string& defaultValue)
{
    const TIniKey wanted{section, key};
    std::optional<std::string_view> value;
    FindIniValues(text, std::span(&wanted, 1), std::span(&value, 1));
    return value ? std::string(*value) : defaultValue;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const
{
    return IniValue(ReadText(fileName_).bytes, section, key, defaultValue);
}

bool TIniFile::SectionExists(const std::string& section) const
{
    const std::string bytes = ReadText(fileName_).bytes;
    return VisitSection(bytes, section, [](const Line&, const Parsed&) { return true; });
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const
{
    const std::string bytes = ReadText(fileName_).bytes;
    std::vector<std::string> keys;
    VisitSection(bytes, section, [&](const Line&, const Parsed& p) {
        if (p.kind == Kind::Key) keys.emplace_back(p.name);
        return false;
    });
    return keys;
}

namespace {

// `bytes` with `key` of `section` set to `plain`: the key's line replaced in
// place, or the key appended at the end of its section (the section at the
// end of the file when missing); every other line stays byte for byte.
std::string WithValue(const std::string& bytes, const std::string& section, const std::string& key,
                      const std::string& plain)
{
    const std::string value = Written(plain);
    const auto offsetOf = [&](std::string_view part) { return static_cast<std::size_t>(part.data() - bytes.data()); };
    std::optional<Line> existing;
    std::optional<Line> lastFilled;  // the section's last non-blank line, its header at least
    const bool found = VisitSection(bytes, section, [&](const Line& line, const Parsed& p) {
        if (p.kind == Kind::Key && SameName(p.name, key)) {
            existing = line;
            return true;
        }
        if (!Trim(line.text).empty()) lastFilled = line;
        return false;
    });
    if (existing) {
        // The key keeps its spelling in the file; only the line's text changes.
        const std::size_t at = offsetOf(existing->text);
        return bytes.substr(0, at) + std::string(Parse(existing->text).name) + "=" + value +
               bytes.substr(at + existing->text.size());
    }
    const std::string eol = LineEndOf(bytes);
    std::string added = found ? "" : "[" + section + "]" + eol;
    added += key + "=" + value + eol;
    // After the section's last non-blank line, so blank lines that separate
    // it from the next section stay where they are; a new section at the end.
    std::size_t at = bytes.size();
    bool unterminated = !bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r';
    if (found) {
        at = offsetOf(lastFilled->eol) + lastFilled->eol.size();
        unterminated = lastFilled->eol.empty();
    }
    return bytes.substr(0, at) + (unterminated ? eol : "") + added + bytes.substr(at);
}

}  // namespace

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    WriteStrings({{section, key, value}});
}

void TIniFile::WriteStrings(const std::vector<TIniValue>& values)
{
    for (const TIniValue& v : values)
        if (HasLineBreak(v.section) || HasLineBreak(v.key) || HasLineBreak(v.value))
            throw Exception(PlatformMessages::CannotWrite(fileName_));

    const Text contents = ReadText(fileName_);
    if (!contents.whole) throw Exception(PlatformMessages::CannotWrite(fileName_));
    std::string bytes = contents.bytes;
    for (const TIniValue& v : values) bytes = WithValue(bytes, v.section, v.key, v.value);
    SaveFileAtomically(fileName_, Stored(bytes, contents.utf16, fileName_));
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& fileName,
                                    std::size_t bufferSize)
{
    if (bufferSize == 0) return {};
    return TIniFile(fileName).ReadString(section, key, defaultValue).substr(0, bufferSize - 1);
}

void SaveFileAtomically(const std::string& fileName, const std::string& bytes, std::optional<unsigned> mode)
{
    fs::path target = fileName;
    std::error_code ec;
    if (fs::is_symlink(target, ec)) {
        fs::path resolved = fs::canonical(target, ec);
        if (!ec) target = resolved;
    }
    fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    static_assert(std::string_view(".").size() + std::string_view(".XXXXXX").size() == kTemporaryNameExtra);

    int fd = g_mkstemp_full(temp.data(), O_WRONLY | O_CLOEXEC, mode ? static_cast<int>(*mode) : 0666);
    if (fd < 0) throw Exception(PlatformMessages::CannotWrite(fileName));
    auto fail = [&] {
        if (fd >= 0) close(fd);
        unlink(temp.c_str());
        throw Exception(PlatformMessages::CannotWrite(fileName));
    };

    // The new file keeps the old one's permissions, unless told others.
    struct stat old{};
    if (mode ? fchmod(fd, *mode) != 0 : stat(target.c_str(), &old) == 0 && fchmod(fd, old.st_mode & 07777) != 0) fail();
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail();
        done += static_cast<std::size_t>(n);
    }
    if (fsync(fd) != 0) fail();
    int closed = close(fd);
    fd = -1;
    if (closed != 0 || rename(temp.c_str(), target.c_str()) != 0) fail();
    // The rename itself lasts only once the folder is on the disk. A file
    // system that cannot sync a folder has nothing more to write.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) throw Exception(PlatformMessages::CannotWrite(fileName));
    const bool synced = fsync(dir) == 0 || errno == EINVAL || errno == ENOTSUP;
    close(dir);
    if (!synced) throw Exception(PlatformMessages::CannotWrite(fileName));
}
