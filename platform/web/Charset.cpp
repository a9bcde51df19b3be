/*
 * Finds the encoding of a text from its bytes, either as the text declares it or as the uchardet
 * library guesses it. DeclaredCharset looks for a byte order mark and then, for HTML, runs
 * MetaScan; DetectCharset translates the library's answer through kDetectedNames. Both give an
 * empty string when they have no answer. Inside MetaScan the methods share one position, each
 * leaving it where the next takes over, and once ended_ is set the whole search is given up.
 */
#include "platform/web/Charset.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <uchardet/uchardet.h>

namespace {

// Changes ASCII letters only, whatever the locale, so bytes of multi-byte characters pass through
// untouched.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsSpace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    // The sizes must be compared first, because std::equal reads as many bytes from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string Trimmed(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return std::string(text);
}

// The pre-scan of the start of an HTML document for a <meta> that declares
// its encoding, step by step as browsers do it. Running off the end of the
// window anywhere ends the search with nothing found.
class MetaScan {
public:
    // The scan keeps a view, not a copy, so the caller's bytes must outlive it.
    explicit MetaScan(std::string_view bytes) : bytes_(bytes.substr(0, kDeclarationWindow)) {}

    std::string Run()
    {
        while (pos_ < bytes_.size()) {
            if (StartsWith("<!--")) {
                // Ends at the first "-->", whose dashes may be the opening's.
                const size_t end = bytes_.find("-->", pos_ + 2);
                if (end == std::string_view::npos) return "";
                // This is the comment's '>', which the step at the loop's end passes over. For
                // "<!-->" the search from offset 2 matches at once and the position becomes 4.
                pos_ = end + 2;
            } else if (StartsWithIgnoringCase("<meta") && pos_ + 5 < bytes_.size() &&
                       (IsSpace(bytes_[pos_ + 5]) || bytes_[pos_ + 5] == '/')) {
                pos_ += 5;
                std::optional<std::string> found = Meta();
                // Nothing means the window ended inside the tag, so the search stops; an empty
                // label only means that this tag declares none, and the scan goes on to the next.
                if (!found) return "";
                if (!found->empty()) return *found;
            } else if (pos_ + 1 < bytes_.size() && bytes_[pos_] == '<' &&
                       (IsLetter(bytes_[pos_ + 1]) ||
                        (bytes_[pos_ + 1] == '/' && pos_ + 2 < bytes_.size() && IsLetter(bytes_[pos_ + 2])))) {
                // Another tag: its name, then its attributes, are passed over.
                while (pos_ < bytes_.size() && !IsSpace(bytes_[pos_]) && bytes_[pos_] != '>') ++pos_;
                // Reading the attributes properly, rather than looking for the next '>', keeps a
                // "<meta" or '>' inside a quoted value from being taken for markup.
                for (;;) {
                    const std::optional<Attribute> attribute = NextAttribute();
                    if (ended_) return "";
                    if (!attribute) break;
                }
            } else if (StartsWith("<!") || StartsWith("</") || StartsWith("<?")) {
                const size_t end = bytes_.find('>', pos_ + 2);
                if (end == std::string_view::npos) return "";
                pos_ = end;
            }
            ++pos_;
        }
        return "";
    }

private:
    struct Attribute {
        std::string name, value;
    };

    bool StartsWith(std::string_view prefix) const { return bytes_.substr(pos_, prefix.size()) == prefix; }
    bool StartsWithIgnoringCase(std::string_view prefix) const
    {
        return EqualIgnoringCase(bytes_.substr(pos_, prefix.size()), prefix);
    }

    // The byte at the position; past the end, the scan has ended.
    char Byte()
    {
        if (pos_ < bytes_.size()) return bytes_[pos_];
        // A zero byte in the page is also returned as '\0', so callers must test ended_ to tell it
        // from the end.
        ended_ = true;
        return '\0';
    }

    // The attributes of a <meta> whose name has been read: the label it
    // declares, "" when it declares none, nothing when the window ended.
    std::optional<std::string> Meta()
    {
        std::vector<std::string> seen;
        bool gotPragma = false;
        // Stays unset until a label source is seen: true for one found in content, which counts
        // only beside http-equiv="content-type", false for a charset attribute, which stands
        // alone.
        std::optional<bool> needPragma;
        std::string charset;
        for (;;) {
            const std::optional<Attribute> attribute = NextAttribute();
            if (ended_) return std::nullopt;
            if (!attribute) break;
            // The first of several attributes with the same name wins; later ones are ignored.
            if (std::find(seen.begin(), seen.end(), attribute->name) != seen.end()) continue;
            seen.push_back(attribute->name);
            if (attribute->name == "http-equiv") {
                // Value has already put the text in lower case, so "Content-Type" matches too.
                gotPragma = gotPragma || attribute->value == "content-type";
            } else if (attribute->name == "content") {
                if (charset.empty()) {
                    charset = CharsetInContent(attribute->value);
                    if (!charset.empty()) needPragma = true;
                }
            } else if (attribute->name == "charset" && charset.empty()) {
                charset = Trimmed(attribute->value);
                needPragma = false;
            }
        }
        // A tag with content="text/html; charset=koi8-r" but no http-equiv ends here and declares
        // nothing.
        if (!needPragma || (*needPragma && !gotPragma)) return "";
        return charset;
    }

    // The next attribute of a tag; nothing at the tag's end.
    std::optional<Attribute> NextAttribute()
    {
        while (!ended_ && (IsSpace(Byte()) || Byte() == '/')) ++pos_;
        // The '>' is left unread, so a further call would stop here again and Run can step past
        // it.
        if (ended_ || Byte() == '>') return std::nullopt;
        Attribute a;
        for (;;) {
            const char c = Byte();
            if (ended_) return std::nullopt;
            // An '=' with no name before it is taken as the first character of the name.
            if (c == '=' && !a.name.empty()) {
                ++pos_;
                return Value(std::move(a));
            }
            if (IsSpace(c)) break;
            // The attribute has no value, and the closing byte is left for the next call.
            if (c == '/' || c == '>') return a;
            a.name += Lower(c);
            ++pos_;
        }
        while (IsSpace(Byte())) ++pos_;
        // If the window ended here the attribute is returned all the same; callers check ended_
        // before they use it.
        if (ended_ || Byte() != '=') return a;
        ++pos_;
        return Value(std::move(a));
    }

    std::optional<Attribute> Value(Attribute a)
    {
        while (IsSpace(Byte())) ++pos_;
        const char quote = Byte();
        if (ended_) return std::nullopt;
        if (quote == '"' || quote == '\'') {
            for (++pos_;; ++pos_) {
                const char c = Byte();
                if (ended_) return std::nullopt;
                if (c == quote) {
                    ++pos_;
                    return a;
                }
                a.value += Lower(c);
            }
        }
        // In "charset=>" the value is empty and the tag ends, so the '>' stays for NextAttribute.
        if (quote == '>') return a;
        for (;; ++pos_) {
            const char c = Byte();
            if (ended_) return std::nullopt;
            // A '/' does not end an unquoted value: "charset=utf-8/>" gives "utf-8/".
            if (IsSpace(c) || c == '>') return a;
            a.value += Lower(c);
        }
    }

    // The "charset=..." of a content attribute's value (in lower case).
    static std::string CharsetInContent(std::string_view content)
    {
        for (size_t pos = 0;;) {
            const size_t at = content.find("charset", pos);
            if (at == std::string_view::npos) return "";
            pos = at + 7;
            while (pos < content.size() && IsSpace(content[pos])) ++pos;
            // The word without '=' is no declaration, and the search resumes after it: in "charset
            // charset=big5" the second one gives "big5".
            if (pos >= content.size() || content[pos] != '=') continue;
            ++pos;
            while (pos < content.size() && IsSpace(content[pos])) ++pos;
            if (pos >= content.size()) return "";
            const char quote = content[pos];
            if (quote == '"' || quote == '\'') {
                const size_t end = content.find(quote, pos + 1);
                // A quote that is never closed makes the declaration void instead of running to
                // the end of the value.
                return end == std::string_view::npos ? "" : Trimmed(content.substr(pos + 1, end - pos - 1));
            }
            // An unquoted label stops at white space or ';', so "charset=koi8-r; x" gives
            // "koi8-r".
            size_t end = pos;
            while (end < content.size() && !IsSpace(content[end]) && content[end] != ';') ++end;
            return std::string(content.substr(pos, end - pos));
        }
    }

    std::string_view bytes_;
    size_t pos_ = 0;
    bool ended_ = false;
};

// What the detector names, as the engine names it. Encodings the engine
// cannot show (EUC-TW, VISCII, UTF-32, ...) and those it reads as nothing
// but a replacement character (ISO-2022-KR, ISO-2022-CN, HZ) are not here:
// a page is better shown in the encoding it was read in than in none.
struct DetectedName {
    const char* detector;
    const char* engine;
};
// Some names map to a wider encoding, as browsers treat them: ISO-8859-1 becomes windows-1252 and
// TIS-620 becomes windows-874.
constexpr DetectedName kDetectedNames[] = {
    {"UTF-8", "UTF-8"},
    {"SHIFT_JIS", "Shift_JIS"},
    {"EUC-JP", "EUC-JP"},
    {"ISO-2022-JP", "ISO-2022-JP"},
    {"ISO-8859-1", "windows-1252"},
    {"WINDOWS-1252", "windows-1252"},
    {"BIG5", "Big5"},
    {"GB18030", "gb18030"},
    {"EUC-KR", "EUC-KR"},
    {"UTF-16LE", "UTF-16LE"},
    {"UTF-16BE", "UTF-16BE"},
    {"KOI8-R", "KOI8-R"},
    {"IBM866", "IBM866"},
    {"MAC-CYRILLIC", "x-mac-cyrillic"},
    {"ISO-8859-2", "ISO-8859-2"},
    {"ISO-8859-3", "ISO-8859-3"},
    {"ISO-8859-4", "ISO-8859-4"},
    {"ISO-8859-5", "ISO-8859-5"},
    {"ISO-8859-6", "ISO-8859-6"},
    {"ISO-8859-7", "ISO-8859-7"},
    {"ISO-8859-8", "ISO-8859-8"},
    {"ISO-8859-9", "windows-1254"},
    {"ISO-8859-10", "ISO-8859-10"},
    {"ISO-8859-13", "ISO-8859-13"},
    {"ISO-8859-15", "ISO-8859-15"},
    {"ISO-8859-16", "ISO-8859-16"},
    {"TIS-620", "windows-874"},
    {"WINDOWS-1250", "windows-1250"},
    {"WINDOWS-1251", "windows-1251"},
    {"WINDOWS-1253", "windows-1253"},
    {"WINDOWS-1255", "windows-1255"},
    {"WINDOWS-1256", "windows-1256"},
    {"WINDOWS-1257", "windows-1257"},
    {"WINDOWS-1258", "windows-1258"},
};

// Lets unique_ptr free the C library's handle on every return path.
struct DetectorDelete {
    void operator()(uchardet* detector) const { uchardet_delete(detector); }
};

}  // namespace

TTextKind TextKindOf(std::string_view mimeType)
{
    // Parameters are cut off first, so "text/html; charset=x" is compared as "text/html".
    const std::string type = Trimmed(mimeType.substr(0, mimeType.find(';')));
    if (EqualIgnoringCase(type, "text/html")) return TTextKind::Html;
    // The ending decides, so both "text/xml" and "application/xhtml+xml" give None, while
    // "text/css" gives Plain.
    const bool xml = type.size() >= 3 && EqualIgnoringCase(type.substr(type.size() - 3), "xml");
    if (xml || !EqualIgnoringCase(type.substr(0, 5), "text/")) return TTextKind::None;
    return TTextKind::Plain;
}

std::string DeclaredCharset(std::string_view bytes, TTextKind kind)
{
    if (kind == TTextKind::None) return "";
    // A byte order mark is tested before the markup and so overrides a <meta> that says otherwise;
    // plain text can declare its encoding in no other way.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return "UTF-8";
    if (bytes.substr(0, 2) == "\xFF\xFE") return "UTF-16LE";
    if (bytes.substr(0, 2) == "\xFE\xFF") return "UTF-16BE";
    return kind == TTextKind::Html ? MetaScan(bytes).Run() : "";
}

std::string DetectCharset(std::string_view bytes)
{
    const std::unique_ptr<uchardet, DetectorDelete> detector(uchardet_new());
    if (!detector) return "";
    bytes = bytes.substr(0, kDetectionLimit);
    if (uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) return "";
    // The detector settles its answer only when told that the data has ended, so this must come
    // before the name is read.
    uchardet_data_end(detector.get());
    // The name belongs to the detector, which lives until the function returns; the result is
    // taken from the table instead.
    const std::string_view found = uchardet_get_charset(detector.get());
    for (const DetectedName& name : kDetectedNames)
        if (EqualIgnoringCase(found, name.detector)) return name.engine;
    // A name missing from the table, such as ASCII, counts as no answer.
    return "";
}

// Labels from a <meta> come in lower case and those from the table in mixed case, so "utf-8" and
// "UTF-8" must match. Aliases are not resolved: "latin1" and "windows-1252" differ.
bool SameCharset(std::string_view a, std::string_view b) { return EqualIgnoringCase(a, b); }
