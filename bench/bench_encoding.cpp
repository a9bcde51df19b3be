// Pages that declare no encoding against the same pages declared: the time
// from Navigate to the load event of the document as finally shown (after
// it was read again in its detected encoding, where it had to be), and to
// the moment the browser knows the page's encoding ("settled"). 60 KB
// Japanese pages from 127.0.0.1, one tab, loads of the pages compared taken
// in turn, medians. Run on a display, e.g.
//   xvfb-run -a build/bench/bench_encoding [loads]
// (as root in a container, with WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <glib.h>
#include <webkit2/webkit2.h>

#include "app/MAIN.h"
#include "bench/BenchClock.h"
#include "bench/BenchHome.h"
#include "bench/BenchWindow.h"
#include "browsing/CHILDWIN.h"
#include "platform/vcl/Application.h"
#include "support/HttpServer.h"

namespace {
using bench::Clock;
using bench::Median;
using bench::MsSince;

constexpr size_t kPageBytes = 60 * 1024;

// About kPageBytes of Japanese text as an HTML page, in `charset`.
std::string JapanesePage(const char* charset)
{
    const std::string paragraph =
        "<p>吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で"
        "ニャーニャー泣いていた事だけは記憶している。吾輩はここで始めて人間というものを見た。</p>\n";
    std::string html = "<html><head><title>日本語のページ</title></head><body>\n";
    gsize length = 0;
    for (;;) {
        const std::string candidate = html + paragraph;
        gchar* bytes = g_convert(candidate.data(), static_cast<gssize>(candidate.size()), charset, "UTF-8", nullptr,
                                 &length, nullptr);
        g_free(bytes);
        if (length > kPageBytes) break;
        html = candidate;
    }
    html += "</body></html>";
    gchar* bytes = g_convert(html.data(), static_cast<gssize>(html.size()), charset, "UTF-8", nullptr, &length, nullptr);
    std::string page(bytes, length);
    g_free(bytes);
    return page;
}

test::HttpResponse Serve(std::string body, const std::string& type) { return {type, std::move(body), 200, {}}; }

struct Times {
    std::vector<double> loadEvent, settled;
};

// Loads `url` in `view`'s browser and waits until its encoding is settled;
// adds the time to the last load event before that, and to the settling.
void Load(TIEWindow& view, const std::string& url, Times& into)
{
    TWebBrowser& browser = view.WebBrowser1;
    struct Last {
        Clock::time_point t0;
        double finished = -1;
    } last{Clock::now()};
    const gulong id = g_signal_connect(
        browser.Application(), "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
            auto* l = static_cast<Last*>(data);
            if (event == WEBKIT_LOAD_FINISHED) l->finished = MsSince(l->t0);
        }),
        &last);
    browser.Navigate(url);
    const bool done = bench::RunUntil(
        [&] { return view.CurrentURL == url && !browser.Encoding().empty() && !browser.Busy(); });
    const double settled = MsSince(last.t0);
    g_signal_handler_disconnect(browser.Application(), id);
    if (!done) {
        std::fprintf(stderr, "%s was not shown within 30 s\n", url.c_str());
        std::exit(1);
    }
    into.loadEvent.push_back(last.finished);
    into.settled.push_back(settled);
}

void Row(const char* what, const Times& t)
{
    std::printf("  %-26s load event %7.1f ms   settled %7.1f ms\n", what, Median(t.loadEvent), Median(t.settled));
}

void Ratio(const char* what, const Times& a, const Times& b, const char* goal)
{
    std::printf("  %-26s load event %7.2f x     settled %7.2f x   (goal: %s)\n", what,
                Median(a.loadEvent) / Median(b.loadEvent), Median(a.settled) / Median(b.settled), goal);
}

}  // namespace

int main(int argc, char** argv)
{
    const int loads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const BenchHome sandbox;

    const std::string sjis = JapanesePage("SHIFT_JIS"), eucjp = JapanesePage("EUC-JP"), utf8 = JapanesePage("UTF-8");
    test::HttpServer server({
        {"/sjis", Serve(sjis, "text/html")},
        {"/sjis-declared", Serve(sjis, "text/html; charset=Shift_JIS")},
        {"/eucjp", Serve(eucjp, "text/html")},
        {"/eucjp-declared", Serve(eucjp, "text/html; charset=EUC-JP")},
        {"/utf8", Serve(utf8, "text/html")},
        {"/utf8-declared", Serve(utf8, "text/html; charset=UTF-8")},
    });

    TMainForm* form = CreateBenchWindow(argc, argv);
    form->Show();
    form->CreateMDIChild("about:blank");
    TIEWindow& view = *form->ViewList[0];
    bench::RunUntil([&] { return view.CurrentURL == "about:blank" && !view.WebBrowser1.Busy(); });
    bench::RunFor(500);

    // Warm up: fonts, the engine's caches, the tab's process.
    Times ignored;
    for (const char* path : {"/sjis-declared", "/sjis", "/eucjp-declared", "/utf8-declared"})
        Load(view, server.Url(path) + "?warm", ignored);

    // Pairs of loads: a page declared and the same page undeclared, each
    // after `before` (an undeclared page that sets the tab's guess, or
    // none), in turn.
    struct Pair {
        Times declared, undeclared;
    };
    const auto measure = [&](const std::string& before, const std::string& page) {
        Pair pair;
        Times ignored;
        for (int i = 0; i < loads; ++i) {
            const std::string query = "?" + std::to_string(i);
            if (!before.empty()) Load(view, before + query, ignored);
            Load(view, page + "-declared" + query, pair.declared);
            if (!before.empty()) Load(view, before + query + "b", ignored);
            Load(view, page + query, pair.undeclared);
        }
        return pair;
    };
    const auto print = [](const std::string& what, const Pair& pair, const char* goal) {
        std::printf("%s\n", what.c_str());
        Row("declared in Content-Type", pair.declared);
        Row("undeclared", pair.undeclared);
        Ratio("undeclared / declared", pair.undeclared, pair.declared, goal);
    };
    // Another site: the same server by another name.
    std::string otherSite = server.Url("");
    otherSite.replace(otherSite.find("127.0.0.1"), 9, "localhost");

    std::printf("Japanese pages of %zu, %zu and %zu bytes (Shift_JIS, EUC-JP, UTF-8) from this machine, one tab, "
                "median of %d loads each\n",
                sjis.size(), eucjp.size(), utf8.size(), loads);
    print("Shift_JIS, the tab's guess (a new tab, or another site before):", measure("", server.Url("/sjis")),
          "at most 1.25 x");
    print("Shift_JIS after an undeclared UTF-8 page of another site:",
          measure(otherSite + "/utf8", server.Url("/sjis")), "at most 1.25 x");
    // On one site the guess is the last page's encoding: a page in another
    // is read wrong first, detected, and read again.
    struct Wrong {
        const char* before;
        const char* page;
    };
    for (const Wrong& w : {Wrong{"/utf8", "/sjis"}, Wrong{"/eucjp", "/sjis"}, Wrong{"/sjis", "/eucjp"},
                           Wrong{"/sjis", "/utf8"}})
        print(std::string(w.page + 1) + " after an undeclared " + (w.before + 1) + " page of the same site (read twice):",
              measure(server.Url(w.before), server.Url(w.page)), "none: the cost of a second reading");

    Application().DestroyComponent(form);
    bench::RunFor(200);
    return 0;
}
