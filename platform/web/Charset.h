#pragma once
// The text encoding of a document from the web or a file: whether its
// bytes declare one, and what they look like when they do not. Pure
// functions over bytes from strangers; the browser decides what to do
// with the answers.
#include <string>
#include <string_view>

// How the engine reads a document's bytes, as far as its encoding goes.
enum class TTextKind {
    None,   // not text, or XML, whose rules the engine keeps without our help
    Html,   // may declare its encoding in a <meta> near its start
    Plain,  // any other text: only a byte-order mark declares
};
// By the document's MIME type ("text/html", "text/plain", ...).
TTextKind TextKindOf(std::string_view mimeType);

// The bytes that the declaration search looks at, from a document's start.
inline constexpr size_t kDeclarationWindow = 1024;

// The encoding a document's own bytes declare: a byte-order mark, or for
// HTML a <meta charset> or <meta http-equiv="Content-Type" content="...;
// charset=..."> in its first kDeclarationWindow bytes, found the way a
// browser's pre-scan finds it (comments and other tags skipped, attribute
// values quoted or not). The label in lower case, or "UTF-8", "UTF-16LE" or
// "UTF-16BE" for a byte-order mark; "" when the bytes declare nothing.
std::string DeclaredCharset(std::string_view bytes, TTextKind kind);

// How many bytes detection reads at most, from the document's start.
inline constexpr size_t kDetectionLimit = 512 * 1024;

// The encoding the bytes look like to the detector (libuchardet), named as
// the engine names it ("UTF-8", "Shift_JIS", "EUC-JP", "ISO-2022-JP",
// "windows-1252", ...). "" when no encoding stands out, when the bytes are
// plain ASCII (which every encoding a page may be read in shows alike), or
// when the detector names an encoding that the engine cannot show.
std::string DetectCharset(std::string_view bytes);

// Whether two encoding names name the same encoding as the engine names
// them: "Shift_JIS" and "shift_jis" do, "Shift_JIS" and "x-sjis" do not.
bool SameCharset(std::string_view a, std::string_view b);
