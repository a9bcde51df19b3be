#pragma once
// The web search service of the search box and the start page: one of a
// short list, or an address of the user's own, kept in the browser's
// registry key (BrowserSettings.h) and read afresh at every search.
#include <string>
#include <vector>

struct TSearchService {
    std::string name;     // what the search box's hint names
    std::string address;  // the search address, "%s" where the query goes
    // How the query's text is sent: kShiftJis or kUtf8.
    std::string encoding;
    bool operator==(const TSearchService&) const = default;
};

inline constexpr const char* kShiftJis = "Shift_JIS";
inline constexpr const char* kUtf8 = "UTF-8";
// The registry values: "SearchService" the name of a listed service or
// kCustomSearch, and for kCustomSearch "SearchURL" and "SearchEncoding".
inline constexpr const char* kCustomSearch = "Custom";

// The services offered by name; the first is the default.
const std::vector<TSearchService>& SearchServices();
// The service chosen; the first listed one when none is, or the choice
// cannot be used.
TSearchService CurrentSearchService();
// Keeps `service`: a listed one by its name, any other as kCustomSearch.
// Throws the platform's error when the registry cannot be written.
void WriteSearchService(const TSearchService& service);
// Whether `address` can be a custom search address: http or https, with
// "%s" in it. `encoding` must be kShiftJis or kUtf8.
bool UsableSearchAddress(const std::string& address, const std::string& encoding);
// The search box's hint: "Google で検索".
std::string SearchHint(const TSearchService& service);
