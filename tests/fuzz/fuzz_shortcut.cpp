// The shortcut reader on any file: the address a favorite opens, whatever
// the file's bytes (ANSI or UTF-8 text, a UTF-7 wide section, a byte-order
// mark, or none of these).
#include <cstdlib>

#include "FuzzFile.h"
#include "platform/store/InternetShortcut.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzFile file(".url");
    const std::string url = ReadShortcutURL(file.Write(data, size));
    // At most kShortcutUrlLength characters of up to four bytes, each byte
    // written as "%XX".
    if (url.size() > kShortcutUrlLength * 4 * 3) std::abort();
    // Ready to navigate: nothing left to encode.
    for (const char c : url)
        if (static_cast<unsigned char>(c) >= 0x80) std::abort();
    if (NavigableURL(url) != url) std::abort();
    return 0;
}
