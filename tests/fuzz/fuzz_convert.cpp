// The number and colour conversions on any text: a value or the platform's
// conversion error, nothing else.
#include <cstdlib>
#include <string>

#include "app/ThemeColors.h"
#include "platform/base/Convert.h"
#include "platform/base/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const int value = StrToInt(text);
        // A decimal value converts back to itself.
        if (text.find_first_not_of("0123456789") == std::string::npos && !text.empty() && text.size() < 10 &&
            value != std::atoi(text.c_str()))
            std::abort();
    } catch (const Exception&) {
    }
    try {
        if (ThemeColorValue(text) > 0xFFFFFF) std::abort();
    } catch (const Exception&) {
    }
    return 0;
}
