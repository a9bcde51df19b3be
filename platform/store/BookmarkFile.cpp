/*
 * Turns a Netscape bookmark file into a tree of entries and writes such a tree back. Reading goes
 * in stages: check the doctype, find the declared charset in the raw bytes, bring the whole text
 * to valid UTF-8, then scan it tag by tag, with a stack of open lists telling where an entry goes.
 * A failure at any stage returns an error and no entries. Tags hold views into the converted text,
 * which must stay unchanged while the scan runs. Writing recurses over the same tree and gives
 * UTF-8 in the shape the reader expects.
 */
#include "platform/store/BookmarkFile.h"

#include <glibmm/convert.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/base/Text.h"

namespace {

constexpr const char* kNotBookmarks = "このファイルはブックマーク (お気に入り) のファイルではありません。";
constexpr const char* kCutShort = "このファイルは途中で切れています。";

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    // The bytes are cast to unsigned char because std::tolower is undefined for negative values,
    // which non-ASCII bytes have where char is signed.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
}

size_t FindNoCase(std::string_view text, std::string_view what, size_t from = 0)
{
    // Adding on the left avoids the unsigned wrap that text.size() - what.size() would have when
    // `what` is the longer one. A `from` past the end finds nothing.
    for (size_t at = from; at + what.size() <= text.size(); ++at)
        if (StartsWithNoCase(text.substr(at), what)) return at;
    return std::string_view::npos;
}

void AppendUtf8(std::string& out, unsigned long code)
{
    // A reference may name zero, a surrogate or a number past U+10FFFF. U+FFFD takes its place, so
    // the result stays valid UTF-8 without a NUL inside.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    // g_unichar_to_utf8 asks for room for six bytes; it returns the count written and adds no
    // terminator.
    char bytes[6];
    out.append(bytes, g_unichar_to_utf8(static_cast<gunichar>(code), bytes));
}

// Text with its character references (&amp; &#12354; &#x3042; ...) replaced.
std::string Unescaped(std::string_view text)
{
    // The names include their semicolon, so "&amp" without one stays as it is. What a reference
    // gives is not read again: "&amp;lt;" becomes "&lt;" and goes no further.
    static const std::pair<std::string_view, char> kNamed[] = {
        {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}, {"#39;", '\''}};
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const std::string_view rest = text.substr(i + 1);
        bool done = false;
        for (const auto& [name, c] : kNamed)
            if (rest.substr(0, name.size()) == name) {
                out += c;
                // i stands on the "&"; this moves it to the semicolon, and the loop's ++i steps
                // past that.
                i += name.size();
                done = true;
                break;
            }
        if (done) continue;
        if (!rest.empty() && rest[0] == '#') {
            const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
            const size_t start = hex ? 2 : 1;
            size_t end = start;
            // At most eight digits are taken, which keeps std::stoul from throwing: even hex
            // FFFFFFFF fits in 32 bits. A longer run fails the semicolon test below and stays as
            // text.
            while (end < rest.size() && end < start + 8 &&
                   (hex ? std::isxdigit((unsigned char)rest[end]) : std::isdigit((unsigned char)rest[end])))
                ++end;
            if (end > start && end < rest.size() && rest[end] == ';') {
                AppendUtf8(out, std::stoul(std::string(rest.substr(start, end - start)), nullptr, hex ? 16 : 10));
                // For "&#12354;" at i = 0, `end` is 6, the semicolon's place in `rest`, so i
                // becomes 7, the same semicolon in `text`.
                i += end + 1;
                continue;
            }
        }
        out += '&';
    }
    return out;
}

std::string Trimmed(std::string text)
{
    const auto blank = [](unsigned char c) { return std::isspace(c); };
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
    text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
    return text;
}

// One tag: its name in upper case and where it ends; the attributes are
// read from the text between.
struct Tag {
    std::string name;  // "DL", "/DL", "A", "/A", "H3", "META", ...
    std::string_view inside;
    size_t end = 0;  // just past ">"; 0 when the file ends inside the tag
};

Tag ReadTag(std::string_view text, size_t at)
{
    Tag tag;
    size_t i = at + 1;
    // The slash is taken into the name, so a closing tag reads as "/DL" and needs no flag of its
    // own.
    while (i < text.size() && (std::isalnum((unsigned char)text[i]) || text[i] == '/' || text[i] == '!')) {
        tag.name += static_cast<char>(std::toupper((unsigned char)text[i]));
        ++i;
    }
    // A ">" inside a quoted value is no end of the tag.
    char quote = 0;
    for (size_t j = i; j < text.size(); ++j) {
        if (quote) {
            if (text[j] == quote) quote = 0;
        } else if (text[j] == '"' || text[j] == '\'') {
            quote = text[j];
        } else if (text[j] == '>') {
            tag.inside = text.substr(i, j - i);
            tag.end = j + 1;
            return tag;
        }
    }
    return tag;
}

// The value of the attribute `name` of a tag's inside, unescaped; "" when
// it has none. The attributes are read in turn, so that a value holding
// "name=" is never taken for the attribute.
std::string Attribute(std::string_view inside, std::string_view name)
{
    const auto blank = [&](size_t i) { return i < inside.size() && std::isspace((unsigned char)inside[i]); };
    for (size_t i = 0; i < inside.size();) {
        while (blank(i)) ++i;
        const size_t start = i;
        while (i < inside.size() && inside[i] != '=' && !std::isspace((unsigned char)inside[i])) ++i;
        const std::string_view key = inside.substr(start, i - start);
        while (blank(i)) ++i;
        if (i >= inside.size() || inside[i] != '=') {
            if (i == start) ++i;
            continue;  // an attribute without a value (FOLDED)
        }
        ++i;
        while (blank(i)) ++i;
        std::string_view value;
        if (i < inside.size() && (inside[i] == '"' || inside[i] == '\'')) {
            // find gives npos when the quote is not closed; the value then runs to the end of the
            // tag, and i = end + 1 ends the loop.
            const size_t end = std::min(inside.find(inside[i], i + 1), inside.size());
            value = inside.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            const size_t begin = i;
            while (i < inside.size() && !std::isspace((unsigned char)inside[i])) ++i;
            value = inside.substr(begin, i - begin);
        }
        // The sizes must agree too, because StartsWithNoCase alone would take "hreflang" for
        // "href".
        if (key.size() == name.size() && StartsWithNoCase(key, name)) return Unescaped(value);
    }
    return "";
}

// The charset a <META> of the file's head declares, "" when none does.
std::string DeclaredCharset(std::string_view bytes)
{
    // A tag cut off by the 4096-byte limit counts as unfinished and ends the search without a
    // charset, which the caller treats as UTF-8.
    const std::string_view head = bytes.substr(0, std::min<size_t>(bytes.size(), 4096));
    for (size_t at = FindNoCase(head, "<meta"); at != std::string_view::npos; at = FindNoCase(head, "<meta", at + 1)) {
        const Tag tag = ReadTag(head, at);
        if (!tag.end) break;
        std::string charset = Attribute(tag.inside, "charset");
        if (charset.empty()) {
            // In "text/html; charset=Shift_JIS" the match is at 11, so the charset's name starts
            // at 11 + 8 = 19.
            const std::string content = Attribute(tag.inside, "content");
            const size_t eq = FindNoCase(content, "charset=");
            if (eq != std::string::npos) charset = content.substr(eq + 8);
        }
        charset = Trimmed(charset.substr(0, charset.find(';')));
        if (!charset.empty()) return charset;
    }
    return "";
}

// The text up to the next tag that `closing` names ("</A>"), unescaped;
// npos in `end` when the file ends first.
std::string TextUpTo(std::string_view text, size_t from, std::string_view closing, size_t& end)
{
    // The closing tag is searched for in the escaped text, so one written with entities inside a
    // name does not end it. Other tags inside the name stay in it as text.
    const size_t at = FindNoCase(text, closing, from);
    end = at == std::string_view::npos ? std::string_view::npos : at + closing.size();
    if (at == std::string_view::npos) return "";
    return Trimmed(Unescaped(text.substr(from, at - from)));
}

}  // namespace

TBookmarkFile ReadBookmarkFile(const std::string& bytes)
{
    std::string_view raw(bytes);
    // The byte order mark is not white space, so left in place it would make the doctype check
    // below fail.
    if (raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
    size_t lead = 0;
    while (lead < raw.size() && std::isspace((unsigned char)raw[lead])) ++lead;
    if (!StartsWithNoCase(raw.substr(lead), "<!DOCTYPE NETSCAPE-Bookmark-file-1>")) return {{}, kNotBookmarks};

    std::string text;
    const std::string charset = DeclaredCharset(raw);
    try {
        // Shift_JIS as Windows writes it: CP932.
        const bool sjis = StartsWithNoCase(charset, "shift_jis") || StartsWithNoCase(charset, "shift-jis") ||
                          StartsWithNoCase(charset, "x-sjis") || StartsWithNoCase(charset, "windows-31j");
        // UTF-8 skips the converter, which would throw at the first bad byte; the step after this
        // one repairs such bytes instead.
        text = charset.empty() || StartsWithNoCase(charset, "utf-8") || StartsWithNoCase(charset, "utf8")
                   ? std::string(raw)
                   : Glib::convert(std::string(raw), "UTF-8", sjis ? "CP932" : charset);
    } catch (const Glib::Error&) {
        return {{}, "このファイルは " + charset + " として読めません。"};
    }
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
        text = valid;
        g_free(valid);
    }

    const std::string_view t(text);
    TBookmarkFile file;
    // The open lists, innermost last, and the folder whose list comes next.
    std::vector<std::vector<TBookmark>*> lists;
    // `next` and the stack point into the tree while it is being built. The pointers stay valid
    // because entries are appended to the innermost list alone: an outer list, whose growth could
    // move the folders in it, grows again after the lists inside it are closed.
    std::vector<TBookmark>* next = &file.entries;
    bool sawList = false;
    for (size_t at = t.find('<'); at != std::string_view::npos; at = t.find('<', at)) {
        const Tag tag = ReadTag(t, at);
        if (!tag.end) return {{}, kCutShort};
        at = tag.end;
        if (tag.name == "DL") {
            // The entries of such a list join the list around it.
            if (!next) next = lists.empty() ? &file.entries : lists.back();  // a list without a heading
            lists.push_back(next);
            next = nullptr;
            sawList = true;
        } else if (tag.name == "/DL") {
            if (lists.empty()) return {{}, kNotBookmarks};
            lists.pop_back();
            // What follows the top list is not read, so a stray tag there causes no error.
            if (lists.empty()) break;  // the top list ends the bookmarks
        } else if ((tag.name == "H3" || tag.name == "A") && !lists.empty()) {
            size_t end = 0;
            std::string name = TextUpTo(t, at, tag.name == "A" ? "</A>" : "</H3>", end);
            if (end == std::string_view::npos) return {{}, kCutShort};
            // Going on behind the closing tag keeps tags inside the name from being read as
            // entries.
            at = end;
            TBookmark entry;
            entry.name = std::move(name);
            if (tag.name == "H3") {
                entry.folder = true;
                lists.back()->push_back(std::move(entry));
                // Taken after push_back, since the list that follows must fill the folder stored
                // in the tree, not the local `entry` it was moved from.
                next = &lists.back()->back().children;
                continue;
            }
            // A folder's list comes right after its heading, or not at all.
            next = nullptr;
            // Trimmed first, so that blanks before the address do not hide the "place:" prefix
            // from the test below.
            entry.url = Trimmed(Attribute(tag.inside, "href"));
            if (!entry.url.empty() && !StartsWithNoCase(entry.url, "place:")) lists.back()->push_back(std::move(entry));
        }
    }
    if (!sawList) return {{}, kNotBookmarks};
    // Closing the top list empties the stack and leaves the loop, so a list still open here means
    // that the text ran out.
    if (!lists.empty()) return {{}, kCutShort};
    return file;
}

namespace {

// `depth` sets the indentation alone, four spaces a level. A folder's list follows its heading
// directly, even when it is empty, because the reader ties a list to the heading just before it.
void WriteList(std::string& out, const std::vector<TBookmark>& entries, int depth)
{
    const std::string indent(4 * depth, ' ');
    out += indent + "<DL><p>\n";
    for (const TBookmark& e : entries) {
        if (e.folder) {
            out += indent + "    <DT><H3>" + HtmlEscaped(e.name) + "</H3>\n";
            WriteList(out, e.children, depth + 1);
        } else {
            // Without the escaping, a quote in the address would end the attribute and a closing
            // tag in the name would end the entry.
            out += indent + "    <DT><A HREF=\"" + HtmlEscaped(e.url) + "\">" + HtmlEscaped(e.name) + "</A>\n";
        }
    }
    out += indent + "</DL><p>\n";
}

}  // namespace

std::string WriteBookmarkFile(const std::vector<TBookmark>& entries)
{
    // The doctype has to come first, or ReadBookmarkFile refuses the file, and the charset in the
    // META has to match the UTF-8 written below it.
    std::string out =
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
        "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n";
    WriteList(out, entries, 0);
    return out;
}
