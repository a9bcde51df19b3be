// Completing a typed address into one the engine can load.
#include <gtest/gtest.h>

#include "platform/web/WebBrowser.h"

TEST(CompleteAddress, AddsTheSchemeAsTheWindowsControlDid)
{
    const struct {
        const char* typed;
        const char* address;
    } cases[] = {
        {"example.co.jp", "http://example.co.jp"},
        {"localhost/x", "http://localhost/x"},
        {"localhost:8080/x?q=1", "http://localhost:8080/x?q=1"},
        {"localhost:8080", "http://localhost:8080"},
        {"127.0.0.1#top", "http://127.0.0.1#top"},
        {"[::1]:8080/", "http://[::1]:8080/"},
        {"日本語.jp/ページ", "http://日本語.jp/ページ"},
        // A scheme stays as typed.
        {"http://example.com/", "http://example.com/"},
        {"HTTPS://example.com", "HTTPS://example.com"},
        {"about:blank", "about:blank"},
        {"vornix://start/", "vornix://start/"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"view-source:http://example.com", "view-source:http://example.com"},
        // A file path is a file.
        {"/tmp/a b.html", "file:///tmp/a%20b.html"},
        // Not an address: for the engine's error page.
        {"", ""},
        {"two words", "two words"},
        {"user@example.com", "user@example.com"},
    };
    for (const auto& c : cases) EXPECT_EQ(CompleteAddress(c.typed), c.address) << c.typed;
}
