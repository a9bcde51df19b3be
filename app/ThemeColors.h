#pragma once
// The colours of a theme's "theme.ini".
#include <string>

#include "platform/base/Convert.h"
#include "platform/vcl/Types.h"

// A colour written as a sign and six hexadecimal digits, red, green and
// blue: the first character is not examined and characters after the
// seventh are ignored. Throws the platform's conversion error, naming the
// text that failed ("$" followed by the pair), when a pair is short or holds
// anything but hexadecimal digits. Inline, so that the fuzz target checks it
// without the main form it colours.
inline TColor ThemeColorValue(const std::string& text)
{
    auto pair = [&](std::size_t pos) -> int {
        const std::string digits = pos < text.size() ? text.substr(pos, 2) : std::string();
        return StrToInt("$" + digits) & 255;
    };
    const int red = pair(1), green = pair(3), blue = pair(5);
    return RGBColor(red, green, blue);
}

// The colours of an edit box lying on a drawn field of colour `field`: text
// that stays readable on it, and selected text that stands out from it.
struct TEditColors {
    TColor text, selection, selectionText;
};
TEditColors EditColorsOn(TColor field);
