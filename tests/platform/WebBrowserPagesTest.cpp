// The browser's own pages as HTML: what they say for each kind of failure,
// and that every text from outside stays text.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include "platform/web/WebBrowserPages.h"

namespace {

TEST(LoadFailedPage, TellsTheReasonInPlainWordsAndTheEnginesOnlyForTheRest)
{
    // GLib numbers error codes per domain, so each row pairs a code with its domain. The seven
    // kinds with a sentence of their own leave `detail` empty; the last two fall back to the
    // general sentence and have to carry the engine's message.
    const struct {
        GQuark domain;
        int code;
        const char* reason;  // part of the explanation
        bool detail;         // the engine's message is shown
    } cases[] = {
        {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, "接続を拒否しました", false},
        {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, "サーバーが見つかりません", false},
        {G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE, "サーバーが見つかりません", false},
        {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, "時間内に応答しませんでした", false},
        {G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "ファイルが見つかりません", false},
        {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, "証明書が信頼できない", false},
        {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT, "安全のため許可されていません", false},
        {G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "ページを読み込めませんでした", true},
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED, "ページを読み込めませんでした", true},
    };
    for (const auto& c : cases) {
        GError* error = g_error_new_literal(c.domain, c.code, "engine's own words");
        const BrowserPage page = LoadFailedPage(error);
        // The checks below read the page after the error is gone, so its texts must not point into
        // the error.
        g_error_free(error);
        SCOPED_TRACE(page.explanation);
        EXPECT_EQ(page.title, "ページを表示できません");
        EXPECT_NE(page.explanation.find(c.reason), std::string::npos);
        EXPECT_EQ(page.detail, c.detail ? "engine's own words" : "");
    }
}

TEST(BrowserPageHtml, ShowsAddressAndTextsAsTextAndLinksTheAddressForARetry)
{
    // Ends in an entity already written out: an escaper that spared it would leave `&amp;` where
    // `&amp;amp;` is expected. The quote marks count in the href, where a bare one would end the
    // value.
    const std::string hostile = "<script>alert(1)</script>\"'&amp;";
    const std::string escaped = "&lt;script&gt;alert(1)&lt;/script&gt;&quot;&#39;&amp;amp;";
    const BrowserPage page{"題 " + hostile, "説明 " + hostile, "詳細 " + hostile};
    const std::string html = BrowserPageHtml(page, "http://x/" + hostile);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    for (const std::string& shown : {"<title>題 " + escaped + "</title>", "<h1>題 " + escaped + "</h1>",
                                     "説明 " + escaped, "詳細 " + escaped, "http://x/" + escaped + "</p>",
                                     "href=\"http://x/" + escaped + "\""})
        EXPECT_NE(html.find(shown), std::string::npos) << shown;
}

TEST(BrowserPageHtml, AnEmptyAddressGetsNoRetryLink)
{
    EXPECT_EQ(BrowserPageHtml(CrashedPage(), "").find("href"), std::string::npos);
    // The same page with an address does get the link, so the line above can't pass just because
    // this page never has one.
    EXPECT_NE(BrowserPageHtml(CrashedPage(), "about:blank").find("href=\"about:blank\""), std::string::npos);
}

}  // namespace
