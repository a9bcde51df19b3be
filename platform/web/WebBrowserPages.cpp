/*
 * Builds the HTML shown in place of a page that could not be displayed. One function for each
 * cause (an ended process, too much memory, a load error, a refused certificate) fills a
 * BrowserPage with plain text, and BrowserPageHtml turns that into a document. Escaping happens
 * only in that last step, so the texts must arrive unescaped or they would be escaped twice.
 */
#include "platform/web/WebBrowserPages.h"

#include <cstring>

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include "platform/web/ContentFilters.h"
#include "platform/web/WebBrowserCertificate.h"

namespace {

constexpr const char* kCannotShow = "ページを表示できません";

// A load error the user is told about in plain words; a code of -1 stands
// for every code of its domain.
struct KnownError {
    // Error domains are quarks, numbers handed out at run time, so a row holds the function that
    // returns its domain and the lookup calls it.
    GQuark (*domain)();
    int code;
    const char* reason;
};

// The first matching row wins, so a specific code must stand before a -1 row of the same domain. A
// G_IO_ERROR_TIMED_OUT, for example, passes the refused row, the resolver row (another domain) and
// the host-not-found row, and stops at the fourth.
const KnownError kKnownErrors[] = {
    {g_io_error_quark, G_IO_ERROR_CONNECTION_REFUSED,
     "サーバーが接続を拒否しました。サーバーが動いていないか、アドレスのポート番号が違う可能性があります。"},
    {g_resolver_error_quark, -1, "サーバーが見つかりません。アドレスのつづりとネットワークの接続を確かめてください。"},
    {g_io_error_quark, G_IO_ERROR_HOST_NOT_FOUND,
     "サーバーが見つかりません。アドレスのつづりとネットワークの接続を確かめてください。"},
    {g_io_error_quark, G_IO_ERROR_TIMED_OUT, "サーバーが時間内に応答しませんでした。しばらくしてからもう一度お試しください。"},
    {g_io_error_quark, G_IO_ERROR_HOST_UNREACHABLE, "サーバーに到達できません。ネットワークの接続を確かめてください。"},
    {g_io_error_quark, G_IO_ERROR_NETWORK_UNREACHABLE, "ネットワークに接続されていません。ネットワークの接続を確かめてください。"},
    {g_io_error_quark, G_IO_ERROR_CONNECTION_CLOSED, "サーバーが応答の途中で接続を切りました。"},
    {g_io_error_quark, G_IO_ERROR_BROKEN_PIPE, "サーバーが応答の途中で接続を切りました。"},
    {g_tls_error_quark, -1,
     "安全な接続を確立できませんでした。サーバーの証明書が信頼できないか、サーバーの暗号化の設定に問題があります。"},
    {webkit_network_error_quark, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, "この種類のアドレスは開けません。"},
    {webkit_network_error_quark, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST, "ファイルが見つかりません。"},
    // How the engine reports a local file that is not there.
    {g_io_error_quark, G_IO_ERROR_NOT_FOUND, "ファイルが見つかりません。"},
    {webkit_policy_error_quark, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT,
     "このポート番号への接続は、安全のため許可されていません。"},
    {webkit_policy_error_quark, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI, "このアドレスは表示できません。"},
    {webkit_policy_error_quark, kBlockedByContentFilter,
     "このページは広告とトラッカーのリストにあるため、ブロックしました。このサイトで開くには、コマンド メニューの"
     "「設定」で「このサイトではブロックしない」を選んでください。"},
};

}  // namespace

std::string BrowserPageHtml(const BrowserPage& page, const std::string& url)
{
    const std::string title = HtmlEscaped(page.title);
    std::string html =
        "<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\"><title>" + title +
        "</title><style>"
        "body{font-family:sans-serif;margin:3em auto;max-width:40em;padding:0 1em;color:#333;background:#fff}"
        "h1{font-size:1.4em;border-bottom:1px solid #ccc;padding-bottom:.3em}"
        ".address{font-family:monospace;word-break:break-all;color:#555}"
        ".detail{font-size:.85em;color:#777}"
        ".facts{font-size:.85em;border-collapse:collapse}.facts th{text-align:left;padding-right:1em;color:#555}"
        ".facts td{font-family:monospace;word-break:break-all}"
        "</style></head><body><h1>" +
        title + "</h1>";
    // An empty address drops this line and the retry link at the end; the rest of the page stays
    // the same.
    if (!url.empty()) html += "<p class=\"address\">" + HtmlEscaped(url) + "</p>";
    html += "<p class=\"explanation\">" + HtmlEscaped(page.explanation) + "</p>";
    if (!page.detail.empty()) html += "<p class=\"detail\">詳細: " + HtmlEscaped(page.detail) + "</p>";
    if (!page.facts.empty()) {
        html += "<table class=\"facts\">";
        for (const auto& [label, value] : page.facts)
            html += "<tr><th>" + HtmlEscaped(label) + "</th><td>" + HtmlEscaped(value) + "</td></tr>";
        html += "</table>";
    }
    // The address stands inside a quoted attribute here, so its escaping has to cover double
    // quotes as well as angle brackets: a bare quote would end the href early.
    if (!url.empty()) html += "<p><a id=\"retry\" href=\"" + HtmlEscaped(url) + "\">もう一度読み込む</a></p>";
    return html + "</body></html>";
}

BrowserPage CrashedPage()
{
    return {kCannotShow, "このページを表示していたプロセスが終了しました。再読み込みするか、別のページを開いてください。", "", {}};
}

BrowserPage MemoryExceededPage()
{
    // The shared constant is a pointer, not a literal, so it needs the std::string before the
    // second sentence can be added.
    return {kCannotShow,
            std::string(kMemoryExceeded) + "ほかのタブはそのまま使えます。再読み込みするか、別のページを開いてください。",
            "", {}};
}

BrowserPage LoadFailedPage(const GError* error)
{
    // Codes are unique only within their domain, so both are compared. A null error matches no row
    // and falls through to the general text with no detail. An unlisted one, such as
    // G_IO_ERROR_PERMISSION_DENIED, gets the same text with the engine's message as its detail.
    for (const KnownError& known : kKnownErrors)
        if (error && error->domain == known.domain() && (known.code == -1 || error->code == known.code))
            return {kCannotShow, known.reason, "", {}};
    return {kCannotShow, "ページを読み込めませんでした。", error && error->message ? error->message : "", {}};
}

BrowserPage CertificatePage(const TCertificateProblem& problem)
{
    std::string explanation = "このサイトの証明書に問題があるため、安全に接続できません。";
    // The problems are joined with nothing between them, so each has to be a complete sentence
    // with its own punctuation. The certificate's details go into the facts table instead.
    for (const std::string& p : problem.problems) explanation += p;
    return {"この接続は安全ではありません", explanation, "", problem.Details()};
}
