#pragma once
// The colours of a theme's "theme.ini".
#include <string>

#include "platform/Types.h"

// A colour written as a sign and six hexadecimal digits, red, green and
// blue: the first character is not examined and characters after the
// seventh are ignored. Throws the platform's conversion error, naming the
// text that failed ("$" followed by the pair), when a pair is short or holds
// anything but hexadecimal digits.
TColor ThemeColorValue(const std::string& text);
