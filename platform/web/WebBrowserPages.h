#pragma once
// The program's own pages, made in one place so that they read and look
// alike: what a browser shows in place of a page it cannot show. Every
// text from outside (an address, the engine's message) is shown as text.
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Text.h"

struct TCertificateProblem;

typedef struct _GError GError;

// What one of the browser's own pages says about the page at `url`.
struct BrowserPage {
    std::string title;        // also the heading
    std::string explanation;  // in plain words
    std::string detail;       // the engine's own words, if they add anything
    // Facts for the user to check, as label and value (a certificate's).
    std::vector<std::pair<std::string, std::string>> facts;
};
// The page as HTML: the title, the address, the explanation and a link that
// loads the address again (none for an empty address).
std::string BrowserPageHtml(const BrowserPage& page, const std::string& url);

// The page shown where a page's web process ended.
BrowserPage CrashedPage();
// The page shown where the engine ended a page's web process for the memory
// it took (WebMemoryLimits); what the status line says then.
BrowserPage MemoryExceededPage();
inline constexpr const char* kMemoryExceeded = "メモリを使いすぎたため、このページを終了しました。";
// The page shown where a load failed with `error`: the reason in plain
// words for the errors a user meets (no server, unknown host, refused
// connection, an untrusted certificate, ...), the engine's message beside a
// general one otherwise.
BrowserPage LoadFailedPage(const GError* error);
// The page shown where a site's certificate was refused: what is wrong
// with it and the certificate.
BrowserPage CertificatePage(const TCertificateProblem& problem);
