// The proxy as a user sets it, with the real engine: a manual proxy on this
// machine, written to the registry while the window runs, takes every
// tab's next request at once, for a host that no name look-up would find
// (none is made: the proxy is asked for it); なし sends them direct again.
#include <gtest/gtest.h>

#include "browsing/ProxySetting.h"
#include "platform/web/WebBrowser.h"
#include "support/BrowsingFixture.h"
#include "support/HttpServer.h"
#include "support/WaitUntil.h"

using namespace test;

TEST(ProxySetting, BecomesTheEnginesProxy)
{
    using Mode = TNetworkProxy::Mode;
    const std::vector<std::string> local = {"localhost", "127.0.0.0/8", "::1"};
    const struct {
        TProxySetting setting;
        TNetworkProxy proxy;
    } cases[] = {
        {{TProxySetting::Mode::Desktop, "p:1", "", "", ""}, {Mode::Desktop, "", {}, {}}},
        {{TProxySetting::Mode::None, "p:1", "", "", ""}, {Mode::None, "", {}, {}}},
        {{TProxySetting::Mode::Manual, "p:8080", "q:8443", "", "*.corp; 10.0.0.0/8,intra  x"},
         {Mode::Custom, "", {{"http", "http://p:8080"}, {"https", "http://q:8443"}},
          {"localhost", "127.0.0.0/8", "::1", "*.corp", "10.0.0.0/8", "intra", "x"}}},
        {{TProxySetting::Mode::Manual, "", "", "s:1080", ""}, {Mode::Custom, "socks://s:1080", {}, local}},
        // Nothing usable: direct, never a proxy of no address.
        {{TProxySetting::Mode::Manual, "p", "p:0", "", ""}, {Mode::None, "", {}, {}}},
    };
    for (const auto& c : cases) EXPECT_TRUE(NetworkProxyOf(c.setting) == c.proxy) << c.setting.http;
    EXPECT_EQ(ProxyAddressError("proxy.example:3128"), "");
    EXPECT_EQ(ProxyAddressError("[::1]:3128"), "");
    EXPECT_NE(ProxyAddressError("proxy.example"), "");
    EXPECT_NE(ProxyAddressError("proxy.example:65536"), "");
    EXPECT_NE(ProxyAddressError("http://proxy.example:80"), "");
}

TEST_F(BrowsingTest, AManualProxyTakesEveryTabsRequestsAtOnce)
{
    const std::string invalid = "http://example.invalid/";
    HttpServer proxy({{invalid, HttpResponse::Html("<title>via proxy</title>")},
                      {"/page", HttpResponse::Html("<title>direct</title>")}});
    TWebBrowser::NavigationFilter = [](const std::string& url) {
        return url.rfind("http://127.0.0.1:", 0) == 0 || url.rfind("http://example.invalid/", 0) == 0 ||
               url.rfind("about:", 0) == 0;
    };
    OpenForm();
    // A tab open before the change.
    TIEWindow* view = NewTab(proxy.Url("/page"));
    ASSERT_TRUE(WaitPage(view, proxy.Url("/page"), "direct"));

    WriteProxySetting({TProxySetting::Mode::Manual, "127.0.0.1:" + std::to_string(proxy.Port()), "", "", ""});
    ASSERT_TRUE(WaitUntil([&] { return form->AppliedProxy.mode == TNetworkProxy::Mode::Custom; }, kPageTimeout));
    view->WebBrowser1.Navigate(invalid);
    EXPECT_TRUE(WaitPage(view, invalid, "via proxy"));
    EXPECT_EQ(proxy.Hits(invalid), 1);
    // This machine's own addresses still go direct.
    view->WebBrowser1.Navigate(proxy.Url("/page"));
    EXPECT_TRUE(WaitPage(view, proxy.Url("/page"), "direct"));
    EXPECT_EQ(proxy.LastTarget("/page"), "/page");

    WriteProxySetting({TProxySetting::Mode::None, "127.0.0.1:" + std::to_string(proxy.Port()), "", "", ""});
    ASSERT_TRUE(WaitUntil([&] { return form->AppliedProxy.mode == TNetworkProxy::Mode::None; }, kPageTimeout));
    // Direct again, and the tabs go on (a name that is nowhere is not
    // asked of the network).
    view->WebBrowser1.Navigate(proxy.Url("/page?again"));
    EXPECT_TRUE(WaitPage(view, proxy.Url("/page?again"), "direct"));
    EXPECT_EQ(proxy.Hits(invalid), 1);
}
