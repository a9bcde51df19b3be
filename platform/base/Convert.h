#pragma once
// The platform's string-to-integer conversion.
#include <string>

// An optional sign followed by decimal digits, or by "$", "0x" or "0X" and
// hexadecimal digits (either case); nothing else, no blanks. The value must
// fit in 32 bits: -2147483648 to 2147483647 in decimal, up to $FFFFFFFF in
// hexadecimal (whose top bit is the sign, so "$FFFFFFFF" is -1). Anything else
// throws Exception(PlatformMessages::NotAnInteger(s)).
int StrToInt(const std::string& s);
