/*
 * Reads and edits INI files while leaving the lines it does not touch byte for byte as they were.
 * Each call reads the file afresh and splits it into lines, which Parse classifies and FindSection
 * and FindKey search by index. WriteString replaces or inserts its lines, joins everything again
 * and hands the bytes to SaveFileAtomically, which swaps the file in by a rename. Nothing is
 * cached between calls, so changes made by other programs are seen.
 */
#include "platform/IniFile.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include "platform/Error.h"

namespace fs = std::filesystem;

namespace {

// Joining text and eol of all lines in order gives back the exact bytes of the file, mixed line
// endings included.
struct Line {
    std::string text;  // without its line ending
    std::string eol;   // "\r\n", "\n", "\r", or "" for an unterminated last line
};

// Other covers blank lines, comments and lines that are neither a header nor a key; they are kept
// but never matched.
enum class Kind { Other, Section, Key };

struct Parsed {
    Kind kind = Kind::Other;
    std::string name;   // section or key name
    std::string value;  // a key's value, blanks and quotes removed
};

// The section's header line and the line after its last line.
struct Range {
    std::size_t header;
    std::size_t end;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Removes one matching pair only: 'a' becomes a, while "a' and a lone quote stay as they are.
std::string_view Unquote(std::string_view s)
{
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

// Folds ASCII letters only, whatever the locale; bytes of other characters have to match exactly.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

Parsed Parse(const std::string& text)
{
    std::string_view t = Trim(text);
    if (t.empty() || t.front() == ';') return {};
    if (t.front() == '[') {
        // The last bracket closes the name, so "[a]b] x" names the section "a]b" and the text
        // after it is ignored.
        std::size_t close = t.rfind(']');
        if (close == std::string_view::npos) return {};
        return {Kind::Section, std::string(t.substr(1, close - 1)), {}};
    }
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) return {};
    // Splits at the first "=", so a value may hold more of them. Trimming comes before unquoting,
    // which keeps blanks inside the quotes: key = " a=b " gives " a=b ".
    return {Kind::Key, std::string(Trim(t.substr(0, eq))), std::string(Unquote(Trim(t.substr(eq + 1))))};
}

// Anything but a regular file (a folder, a pipe that would block, a device)
// reads as a missing file.
std::string ReadBytes(const std::string& fileName)
{
    std::error_code ec;
    if (!fs::is_regular_file(fileName, ec)) return {};
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<Line> SplitLines(const std::string& bytes)
{
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string::npos) {
            lines.push_back({bytes.substr(pos), ""});
            break;
        }
        // A "\r\n" pair counts as one ending; a "\r" as the very last byte compares unequal and
        // has length 1.
        std::size_t eolLength = bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1;
        lines.push_back({bytes.substr(pos, end - pos), bytes.substr(end, eolLength)});
        pos = end + eolLength;
    }
    return lines;
}

// The first section of that name wins; a later one with the same name is not looked at.
std::optional<Range> FindSection(const std::vector<Line>& lines, const std::string& section)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Parsed p = Parse(lines[i].text);
        if (p.kind != Kind::Section || !SameName(p.name, section)) continue;
        std::size_t end = i + 1;
        while (end < lines.size() && Parse(lines[end].text).kind != Kind::Section) ++end;
        return Range{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<Line>& lines, Range range, const std::string& key)
{
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        Parsed p = Parse(lines[i].text);
        if (p.kind == Kind::Key && SameName(p.name, key)) return i;
    }
    return std::nullopt;
}

// Empty only when the section or key is missing. A line "key=" yields an empty string, so the
// caller's default is not used for it.
std::optional<std::string> FindValue(const std::string& fileName, const std::string& section,
                                     const std::string& key)
{
    std::vector<Line> lines = SplitLines(ReadBytes(fileName));
    std::optional<Range> range = FindSection(lines, section);
    if (!range) return std::nullopt;
    std::optional<std::size_t> at = FindKey(lines, *range, key);
    if (!at) return std::nullopt;
    return Parse(lines[*at].text).value;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

}  // namespace

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const
{
    return FindValue(fileName_, section, key).value_or(defaultValue);
}

bool TIniFile::SectionExists(const std::string& section) const
{
    return FindSection(SplitLines(ReadBytes(fileName_)), section).has_value();
}

// Key names come in file order with their spelling kept and duplicates included; a missing section
// gives an empty list.
std::vector<std::string> TIniFile::ReadSection(const std::string& section) const
{
    std::vector<Line> lines = SplitLines(ReadBytes(fileName_));
    std::vector<std::string> keys;
    if (std::optional<Range> range = FindSection(lines, section)) {
        for (std::size_t i = range->header + 1; i < range->end; ++i) {
            Parsed p = Parse(lines[i].text);
            if (p.kind == Kind::Key) keys.push_back(p.name);
        }
    }
    return keys;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    // A line break in any of the three would split the entry into several lines and could create
    // other keys or sections.
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
        throw Exception(PlatformMessages::CannotWrite(fileName_));

    std::vector<Line> lines = SplitLines(ReadBytes(fileName_));
    // New lines take the file's own line ending; a new file gets the
    // profile format's CRLF.
    std::string eol = "\r\n";
    // The first line that has an ending decides, even if later lines use another.
    for (const Line& line : lines) {
        if (!line.eol.empty()) {
            eol = line.eol;
            break;
        }
    }

    std::optional<Range> range = FindSection(lines, section);
    std::optional<std::size_t> existing = range ? FindKey(lines, *range, key) : std::nullopt;
    if (existing) {
        // The key keeps its spelling in the file; only the line's text changes.
        lines[*existing].text = Parse(lines[*existing].text).name + "=" + value;
    } else {
        std::vector<Line> added;
        std::size_t at = lines.size();
        if (range) {
            // After the section's last non-blank line, so blank lines that
            // separate it from the next section stay where they are.
            at = range->header + 1;
            // With the header at 0, a key at 1, a blank line at 2 and the next section at 3, the
            // new line goes in at 2.
            for (std::size_t i = at; i < range->end; ++i)
                if (!Trim(lines[i].text).empty()) at = i + 1;
        } else {
            added.push_back({"[" + section + "]", eol});
        }
        added.push_back({key + "=" + value, eol});
        // An unterminated line gets its ending first; otherwise "a=1" and a new "b=2" would run
        // together as "a=1b=2".
        if (at > 0 && lines[at - 1].eol.empty()) lines[at - 1].eol = eol;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
    }

    std::string bytes;
    for (const Line& line : lines) bytes += line.text + line.eol;
    SaveFileAtomically(fileName_, bytes);
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& fileName,
                                    std::size_t bufferSize)
{
    // One place of the buffer is for the terminating null, so size 4 turns "hello" into "hel".
    // Size 0 returns early, as 0 - 1 would wrap to a huge count.
    if (bufferSize == 0) return {};
    return TIniFile(fileName).ReadString(section, key, defaultValue).substr(0, bufferSize - 1);
}

// Writes a temporary file and renames it over the target, so readers find either the old content
// or the whole new one. Failures throw after the temporary file is removed.
void SaveFileAtomically(const std::string& fileName, const std::string& bytes)
{
    fs::path target = fileName;
    std::error_code ec;
    // A rename onto a link would replace the link itself, so the file it leads to becomes the
    // target whenever it can be resolved.
    if (fs::is_symlink(target, ec)) {
        fs::path resolved = fs::canonical(target, ec);
        if (!ec) target = resolved;
    }
    // The temporary file lies in the target's folder because a rename cannot cross file systems.
    fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();

    // Fills in the X's of temp in place, so temp holds the real name from here on. The mode is
    // narrowed by the umask, as for any new file.
    int fd = g_mkstemp_full(temp.data(), O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) throw Exception(PlatformMessages::CannotWrite(fileName));
    auto fail = [&] {
        if (fd >= 0) close(fd);
        unlink(temp.c_str());
        throw Exception(PlatformMessages::CannotWrite(fileName));
    };

    // The new file keeps the old one's permissions.
    struct stat old{};
    if (stat(target.c_str(), &old) == 0 && fchmod(fd, old.st_mode & 07777) != 0) fail();
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is tried again, and a partial one goes on from the bytes already
        // done.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail();
        done += static_cast<std::size_t>(n);
    }
    // The content must reach the disk before the rename gives it the target's name.
    if (fsync(fd) != 0) fail();
    int closed = close(fd);
    // Marks the descriptor as gone, so that fail does not close it a second time.
    fd = -1;
    if (closed != 0 || rename(temp.c_str(), target.c_str()) != 0) fail();
}
