// Addresses shown as a person reads them, and back.
#include <gtest/gtest.h>

#include "platform/base/Iri.h"

TEST(Iri, ShowsUtf8AndJapaneseHostsAndKeepsWhatMisleadsEncoded)
{
    const struct {
        const char* uri;
        const char* shown;
    } cases[] = {
        {"http://127.0.0.1/%E6%97%A5%E6%9C%AC.html", "http://127.0.0.1/日本.html"},
        {"http://h/a?q=%E6%A4%9C%E7%B4%A2#%E4%B8%8A", "http://h/a?q=検索#上"},
        // Escapes of ASCII stay as they are.
        {"http://h/?q=%61%62%63", "http://h/?q=%61%62%63"},
        {"http://h/a%2Fb%20c", "http://h/a%2Fb%20c"},
        {"http://h/%e6%97%a5%2F", "http://h/日%2F"},
        // Spaces, bidi marks, look-alikes of "/", bytes that are no UTF-8.
        {"http://h/a%E3%80%80b", "http://h/a%E3%80%80b"},
        {"http://h/%E2%80%AEtxt.exe", "http://h/%E2%80%AEtxt.exe"},
        {"http://h/a%EF%BC%8Fb", "http://h/a%EF%BC%8Fb"},
        {"http://h/%E6%97", "http://h/%E6%97"},
        {"http://h/%82%A0", "http://h/%82%A0"},
        // Hosts: one script, or Han, kana and Latin; not a mix of others.
        {"http://xn--wgv71a119e.jp/", "http://日本語.jp/"},
        {"https://xn--eckwd4c7c.xn--zckzah/x", "https://ドメイン.テスト/x"},
        {"http://user@xn--wgv71a119e.jp:8080/%E6%97%A5", "http://user@日本語.jp:8080/日"},
        {"http://xn--80ak6aa92e.com/", "http://xn--80ak6aa92e.com/"},
        {"about:blank", "about:blank"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(IriForDisplay(c.uri), c.shown) << c.uri;
}

TEST(Iri, GivesTheUriBack)
{
    const char* uris[] = {
        "http://127.0.0.1/%E6%97%A5%E6%9C%AC.html", "http://h/a?q=%E6%A4%9C%E7%B4%A2#%E4%B8%8A",
        "http://h/?q=%61%62%63", "http://h/a%E3%80%80b", "http://xn--wgv71a119e.jp/", "http://user@xn--wgv71a119e.jp:8080/%E6%97%A5",
    };
    for (const char* uri : uris) EXPECT_EQ(UriOfIri(IriForDisplay(uri)), uri) << uri;
    EXPECT_EQ(UriOfIri("http://日本語.jp/ページ?q=ア"), "http://xn--wgv71a119e.jp/%E3%83%9A%E3%83%BC%E3%82%B8?q=%E3%82%A2");
    EXPECT_EQ(UriOfIri("two words"), "two words");
}
