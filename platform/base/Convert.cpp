/*
 * Reads an integer from left to right: the sign, then the base prefix, then the digits, summed in
 * 64 bits against a limit for that base and sign.
 */
#include "platform/base/Convert.h"

#include <cstdint>
#include <string_view>

#include "platform/base/Error.h"

namespace {

int DigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;  // no digit in any base used here
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

int StrToInt(const std::string& s)
{
    const Exception notAnInteger(PlatformMessages::NotAnInteger(s));
    std::string_view rest = s;
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    int base = 10;
    for (std::string_view prefix : {"$", "0x", "0X"}) {
        if (StartsWith(rest, prefix)) {
            base = 16;
            rest.remove_prefix(prefix.size());
            break;
        }
    }
    // A lone "-" or "$" ends here.
    if (rest.empty()) throw notAnInteger;

    // A decimal minus admits one more, 2147483648; in hexadecimal the sign does not change the
    // limit.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFu : (negative ? 2147483648u : 2147483647u);
    std::uint64_t value = 0;
    for (char c : rest) {
        int digit = DigitValue(c);
        if (digit >= base) throw notAnInteger;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        // Checked after each digit, so the 64-bit sum cannot wrap however long the text is.
        if (value > limit) throw notAnInteger;
    }
    // Hexadecimal digits give the 32 bits themselves.
    auto bits = static_cast<std::uint32_t>(negative ? 0u - value : value);
    // "-5" arrives as 0xFFFFFFFB, which reads as -5; "-$1" gives -1 the same way.
    return static_cast<int>(bits);
}
