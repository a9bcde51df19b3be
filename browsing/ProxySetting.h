#pragma once
// The proxy chosen in the Internet options: なし, デスクトップの設定 (the
// default) or 手動, with an HTTP, an HTTPS and a SOCKS proxy and the
// addresses that go direct. Kept in the browser's registry key
// (BrowserSettings.h) as "ProxyMode" ("None", "Desktop", "Manual"),
// "ProxyHTTP", "ProxyHTTPS", "ProxySOCKS" ("host:port") and "ProxyDirect"
// (host names and patterns, separated by ";", "," or blanks).
#include <string>

#include "platform/web/NetworkProxy.h"

struct TProxySetting {
    enum class Mode { None, Desktop, Manual };
    Mode mode = Mode::Desktop;
    std::string http, https, socks;  // "host:port", "" for none
    std::string direct;
    bool operator==(const TProxySetting&) const = default;
};

TProxySetting ReadProxySetting();
// Throws the platform's error when the registry cannot be written.
void WriteProxySetting(const TProxySetting& setting);
// "" when `hostPort` ("proxy.example:8080", "[::1]:3128") can name a
// proxy; otherwise why not, as the user is told it.
std::string ProxyAddressError(const std::string& hostPort);
// The engine's proxy for the setting. A manual one sends this machine's
// own addresses (localhost, 127.0.0.0/8, ::1) direct too, and a manual one
// without a usable proxy goes direct.
TNetworkProxy NetworkProxyOf(const TProxySetting& setting);
