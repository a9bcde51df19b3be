#pragma once
// The web search request of the search box.
#include <string>

// The search service's host.
inline constexpr const char* kSearchHost = "www.google.co.jp";

// "http://<host>/search?lr=lang_ja&ie=Shift_JIS&q=" followed by every byte
// of the text's Shift_JIS form as "%" and two upper-case hexadecimal digits.
// A character Shift_JIS cannot hold is sent as the conversion substitutes it.
std::string SearchURL(const std::string& text);
