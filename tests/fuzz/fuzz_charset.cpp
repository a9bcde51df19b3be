// The search of a page's start for its declared encoding, and detection, on
// any bytes: an answer, never a crash or a read past the bytes given.
#include <cstdlib>
#include <string_view>

#include "platform/web/Charset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (TTextKind kind : {TTextKind::Html, TTextKind::Plain}) {
        const std::string declared = DeclaredCharset(bytes, kind);
        // A label comes from the bytes: no longer than the window it is found in.
        if (declared.size() > kDeclarationWindow) std::abort();
        // Only the window counts: what follows it changes nothing.
        if (size > kDeclarationWindow && DeclaredCharset(bytes.substr(0, kDeclarationWindow), kind) != declared)
            std::abort();
    }
    DetectCharset(bytes);
    return 0;
}
