/*
 * Keeps the chosen search service in the registry and reads it back. A listed service is stored by
 * name alone, so its address comes from the list here; any other is stored as address and encoding
 * under kCustomSearch. CurrentSearchService checks a stored address again with UsableSearchAddress
 * and falls back to the first listed service.
 */
#include "browsing/SearchService.h"

#include <glibmm/uriutils.h>

#include "browsing/BrowserSettings.h"
#include "platform/store/Registry.h"

namespace {

constexpr const char* kServiceValue = "SearchService";
constexpr const char* kAddressValue = "SearchURL";
constexpr const char* kEncodingValue = "SearchEncoding";

}  // namespace

const std::vector<TSearchService>& SearchServices()
{
    // The names are also what the registry holds: under a new name, an entry already chosen is no
    // longer found and the first one is used.
    static const std::vector<TSearchService> services = {
        {"Google", "http://www.google.co.jp/search?lr=lang_ja&ie=Shift_JIS&q=%s", kShiftJis},
        {"Yahoo! JAPAN", "https://search.yahoo.co.jp/search?ei=UTF-8&p=%s", kUtf8},
        {"Bing", "https://www.bing.com/search?q=%s", kUtf8},
        {"DuckDuckGo", "https://duckduckgo.com/?q=%s", kUtf8},
    };
    return services;
}

bool UsableSearchAddress(const std::string& address, const std::string& encoding)
{
    if (encoding != kShiftJis && encoding != kUtf8) return false;
    const std::string scheme = Glib::uri_parse_scheme(address);
    if (scheme != "http" && scheme != "https") return false;
    const size_t host = address.find("://") + 3;
    return host < address.size() && address[host] != '/' && address.find("%s") != std::string::npos;
}

TSearchService CurrentSearchService()
{
    TRegistry registry;
    if (!registry.OpenKeyReadOnly(kHomePageKey)) return SearchServices().front();
    const std::string chosen = registry.ReadString(kServiceValue);
    for (const TSearchService& service : SearchServices())
        if (service.name == chosen) return service;
    if (chosen == kCustomSearch) {
        TSearchService custom{"", registry.ReadString(kAddressValue), registry.ReadString(kEncodingValue)};
        if (UsableSearchAddress(custom.address, custom.encoding)) {
            // A custom service is named by its host.
            const size_t host = custom.address.find("://") + 3;
            custom.name = custom.address.substr(host, custom.address.find_first_of("/?#", host) - host);
            return custom;
        }
    }
    return SearchServices().front();
}

void WriteSearchService(const TSearchService& service)
{
    TRegistry registry;
    registry.OpenKey(kHomePageKey, true);
    // All three members are compared: a listed name with another address is kept as custom.
    for (const TSearchService& listed : SearchServices())
        if (listed == service) return registry.WriteString(kServiceValue, listed.name);
    // The name is not kept, as reading takes it from the host. The marker goes last, so a listed
    // choice holds until the address and encoding are there.
    registry.WriteString(kAddressValue, service.address);
    registry.WriteString(kEncodingValue, service.encoding);
    registry.WriteString(kServiceValue, kCustomSearch);
}

std::string SearchHint(const TSearchService& service) { return service.name + " で検索"; }
