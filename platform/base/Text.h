#pragma once
// Text in the ANSI code page of the system the program was made for:
// Shift_JIS as Windows code page 932. Strings are UTF-8 elsewhere.
#include <string>

// The CP932 bytes of a UTF-8 text. A character CP932 cannot hold becomes
// "?", as the Windows conversion substitutes; so does each invalid UTF-8
// sequence.
std::string ToAnsi(const std::string& utf8);

// The CP932 bytes of a UTF-8 text with each character CP932 cannot hold
// as a decimal character reference ("&#134071;" for 𠮷), as a browser
// sends a form of a Shift_JIS page: the other side reads the character
// back, where "?" would lose it.
std::string ToAnsiWithReferences(const std::string& utf8);

// The byte count of ToAnsi(utf8).
int AnsiLength(const std::string& utf8);

// The bytes as valid UTF-8, each invalid sequence replaced with U+FFFD, for
// showing names that come from the file system.
std::string ToValidUtf8(const std::string& bytes);

// CP932 bytes as UTF-8; a byte that starts no CP932 character becomes
// U+FFFD, and the bytes after it are read afresh.
std::string FromAnsi(const std::string& ansi);

// Text that came from Windows, in UTF-8 or in the ANSI code page: valid
// UTF-8 as it is, anything else read as CP932.
std::string Utf8OrAnsi(std::string bytes);

// `text` with the characters that mean something in HTML written as
// entities, safe in an element's text and in a quoted attribute.
std::string HtmlEscaped(const std::string& text);
