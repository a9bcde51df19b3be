#pragma once
// The web search request of the search box and the start page.
#include <string>

#include "browsing/SearchService.h"

// The service's address with every "%s" replaced by the text's bytes in the
// service's encoding, each as "%" and two upper-case hexadecimal digits:
// "http://www.google.co.jp/search?lr=lang_ja&ie=Shift_JIS&q=" and the
// Shift_JIS bytes by default. A character Shift_JIS cannot hold goes as a
// decimal character reference ("&#134071;" for 𠮷), itself encoded so.
std::string SearchURL(const TSearchService& service, const std::string& text);
// The search of the service chosen now.
std::string SearchURL(const std::string& text);
