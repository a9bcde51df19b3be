#pragma once
// Internet shortcut files (".url") as Windows writes them: INI text in the
// ANSI code page (CP932 on Japanese Windows), with the URL under
// "[InternetShortcut]" and, for a URL that the code page cannot hold, the
// same URL in UTF-7 under "[InternetShortcut.W]". Shortcuts come from
// anywhere (copied folders, archives, other programs): any bytes at all
// give an address, never an error.
#include <cstddef>
#include <string>

#include "platform/store/DirSearch.h"

// How many characters of a URL are read, as a buffer of 2048 would hold.
inline constexpr std::size_t kShortcutUrlLength = 2047;

// The address the shortcut at `fileName` opens, ready to navigate to: the
// "[InternetShortcut.W]" URL when it is there and is UTF-7, otherwise the
// "[InternetShortcut]" one as UTF-8 when it is valid UTF-8 and as CP932
// when not; "about:blank" when the file has neither or cannot be read. Cut
// to its first kShortcutUrlLength characters, then NavigableURL.
std::string ReadShortcutURL(const std::string& fileName);
// The same of the shortcut `name` that a search for reading has found.
std::string ReadShortcutURL(const TDirSearch& search, const std::string& name);

// What a favorites list reads of a shortcut: its address as
// ReadShortcutURL gives it, and the icon Windows names for it (the values
// IconFile and IconIndex of "[InternetShortcut]", as they stand; "" when
// missing; a path in the ANSI code page read as ReadShortcutURL reads one).
struct TShortcut {
    std::string url;
    std::string iconFile;
    std::string iconIndex;
};
TShortcut ReadShortcut(const TDirSearch& search, const std::string& name);

// `url` with each byte outside ASCII written as "%XX": a URL in UTF-8
// becomes the percent-encoded UTF-8 that the web engine takes. The engine
// turns an encoded host name into its ASCII form itself.
std::string NavigableURL(std::string url);
