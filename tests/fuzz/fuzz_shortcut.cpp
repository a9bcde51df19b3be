// The shortcut reader on any file: the URL of an Internet shortcut, read
// into the 2048-character buffer of the favorites tree.
#include <cstdlib>

#include "platform/IniFile.h"
#include "FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzFile file(".url");
    const std::string url =
        GetPrivateProfileString("InternetShortcut", "URL", "about:blank", file.Write(data, size), 2048);
    if (url.size() > 2047) std::abort();
    return 0;
}
