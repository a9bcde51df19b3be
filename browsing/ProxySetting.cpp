/*
 * Reads and writes the proxy choice in the registry and turns it into the engine's form. Reading
 * and writing go through the same two tables, so the names match on both sides. Neither checks the
 * addresses: NetworkProxyOf leaves out those that ProxyAddressError refuses.
 */
#include "browsing/ProxySetting.h"

#include <algorithm>
#include <cctype>

#include "browsing/BrowserSettings.h"
#include "platform/store/Registry.h"

namespace {

const std::pair<TProxySetting::Mode, const char*> kModes[] = {
    {TProxySetting::Mode::None, "None"}, {TProxySetting::Mode::Desktop, "Desktop"}, {TProxySetting::Mode::Manual, "Manual"}};

// Ties a registry value to the member that holds it; a further text setting needs only its member
// and a row in kValues.
struct Value {
    const char* name;
    std::string TProxySetting::*field;
};
const Value kValues[] = {{"ProxyHTTP", &TProxySetting::http},
                         {"ProxyHTTPS", &TProxySetting::https},
                         {"ProxySOCKS", &TProxySetting::socks},
                         {"ProxyDirect", &TProxySetting::direct}};

}  // namespace

TProxySetting ReadProxySetting()
{
    TProxySetting setting;
    TRegistry registry;
    if (!registry.OpenKeyReadOnly(kHomePageKey)) return setting;
    const std::string mode = registry.ReadString("ProxyMode");
    // A name that matches none leaves the default, Desktop.
    for (const auto& [m, name] : kModes)
        if (mode == name) setting.mode = m;
    for (const Value& v : kValues) setting.*v.field = registry.ReadString(v.name);
    return setting;
}

void WriteProxySetting(const TProxySetting& setting)
{
    TRegistry registry;
    registry.OpenKey(kHomePageKey, true);
    for (const Value& v : kValues) registry.WriteString(v.name, setting.*v.field);
    // The mode last: a browser that reads between the writes keeps its proxy.
    for (const auto& [m, name] : kModes)
        if (m == setting.mode) registry.WriteString("ProxyMode", name);
}

std::string ProxyAddressError(const std::string& hostPort)
{
    // The last colon parts host and port, as an IPv6 host has colons of its own: "[::1]:3128"
    // gives "[::1]" and "3128". With no colon the port is empty and refused.
    const size_t colon = hostPort.rfind(':');
    const std::string host = colon == std::string::npos ? hostPort : hostPort.substr(0, colon);
    const std::string port = colon == std::string::npos ? "" : hostPort.substr(colon + 1);
    const bool hostOk = !host.empty() && std::all_of(host.begin(), host.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == '[' || c == ']' || c == ':';
    });
    if (!hostOk) return "プロキシ \"" + hostPort + "\" のホスト名が正しくありません。";
    // The order matters: std::stoi would throw on an empty text or a very long number, so it is
    // reached only with one to five digits. "70000" gets that far and fails the range.
    const bool portOk = !port.empty() && port.size() <= 5 && std::all_of(port.begin(), port.end(), ::isdigit) &&
                        std::stoi(port) >= 1 && std::stoi(port) <= 65535;
    if (!portOk) return "プロキシ \"" + hostPort + "\" のポート番号 (1 から 65535) が正しくありません。";
    return "";
}

TNetworkProxy NetworkProxyOf(const TProxySetting& setting)
{
    TNetworkProxy proxy;
    if (setting.mode != TProxySetting::Mode::Manual) {
        proxy.mode = setting.mode == TProxySetting::Mode::None ? TNetworkProxy::Mode::None : TNetworkProxy::Mode::Desktop;
        return proxy;
    }
    const auto usable = [](const std::string& p) { return !p.empty() && ProxyAddressError(p).empty(); };
    if (!usable(setting.http) && !usable(setting.https) && !usable(setting.socks)) {
        proxy.mode = TNetworkProxy::Mode::None;
        return proxy;
    }
    proxy.mode = TNetworkProxy::Mode::Custom;
    if (usable(setting.socks)) proxy.defaultProxy = "socks://" + setting.socks;
    if (usable(setting.http)) proxy.schemeProxies.emplace_back("http", "http://" + setting.http);
    if (usable(setting.https)) proxy.schemeProxies.emplace_back("https", "http://" + setting.https);
    proxy.direct = {"localhost", "127.0.0.0/8", "::1"};
    std::string word;
    // The added blank ends the last word. "a.example; *.b" gives two entries: the blank after the
    // semicolon finds the word empty and adds nothing.
    for (char c : setting.direct + " ") {
        if (c == ';' || c == ',' || std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty()) proxy.direct.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return proxy;
}
