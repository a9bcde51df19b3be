#pragma once
// The proxy every browser of the shared web context (SharedWebContext)
// goes through; a change reaches every tab at once, loads under way
// included from their next request.
#include <string>
#include <utility>
#include <vector>

struct TNetworkProxy {
    enum class Mode {
        Desktop,  // the desktop's proxy settings, as GLib reads them
        None,     // every address direct
        Custom,   // the proxies below
    };
    Mode mode = Mode::Desktop;
    // For Custom: the proxy of every scheme not listed ("socks://host:port",
    // "" for direct), the proxies by scheme ("http", "http://host:port"),
    // and the hosts that go direct ("localhost", "*.example", "10.0.0.0/8").
    std::string defaultProxy;
    std::vector<std::pair<std::string, std::string>> schemeProxies;
    std::vector<std::string> direct;
    bool operator==(const TNetworkProxy&) const = default;
};

void SetNetworkProxy(const TNetworkProxy& proxy);
