/*
 * Applies a proxy choice to the shared web context's data manager: the desktop's proxy or none by
 * mode alone, custom proxies through a settings object built here.
 */
#include "platform/web/NetworkProxy.h"

#include <webkit2/webkit2.h>

#include "platform/web/WebContext.h"

void SetNetworkProxy(const TNetworkProxy& proxy)
{
    WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(SharedWebContext());
    if (proxy.mode != TNetworkProxy::Mode::Custom) {
        webkit_website_data_manager_set_network_proxy_settings(
            data, proxy.mode == TNetworkProxy::Mode::None ? WEBKIT_NETWORK_PROXY_MODE_NO_PROXY
                                                          : WEBKIT_NETWORK_PROXY_MODE_DEFAULT,
            nullptr);
        return;
    }
    // The array borrows its strings from proxy.direct and must end in a null pointer.
    std::vector<const char*> direct;
    for (const std::string& host : proxy.direct) direct.push_back(host.c_str());
    direct.push_back(nullptr);
    // An empty default becomes null, so schemes without a proxy of their own go direct.
    WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(
        proxy.defaultProxy.empty() ? nullptr : proxy.defaultProxy.c_str(), direct.data());
    for (const auto& [scheme, uri] : proxy.schemeProxies)
        webkit_network_proxy_settings_add_proxy_for_scheme(settings, scheme.c_str(), uri.c_str());
    webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
    webkit_network_proxy_settings_free(settings);
}
