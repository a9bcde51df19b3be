// Opening tabs on a small page served on 127.0.0.1: the time from
// CreateMDIChild to the page's load (committed, titled, finished) for the
// first and the tenth tab, and the resident memory of the shell and of its
// engine processes with one and with ten such tabs. Run on a display, e.g.
//   xvfb-run -a build/bench/bench_tabs
// (as root in a container, with WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtkmm.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <webkit2/webkit2.h>

#include "app/MAIN.h"
#include "bench/BenchClock.h"
#include "bench/BenchHome.h"
#include "bench/BenchWindow.h"
#include "browsing/CHILDWIN.h"
#include "platform/store/Registry.h"
#include "platform/vcl/Application.h"
#include "support/HttpServer.h"
#include "support/ProcessTree.h"

namespace fs = std::filesystem;

namespace {
using bench::Clock;
using bench::MsSince;
using bench::RunFor;
using bench::RunUntil;

constexpr int kTabs = 10;
constexpr auto kTimeout = std::chrono::seconds(30);

// When each stage of one tab's first load was reached, in ms after
// CreateMDIChild was called.
struct LoadTimes {
    double created = -1, committed = -1, titled = -1, finished = -1;
    bool Done() const { return committed >= 0 && titled >= 0 && finished >= 0; }
};

// Opens a tab on `url` and follows its load through what the view reports
// (navigate complete, title) and the engine's own end of the load.
LoadTimes OpenTab(TMainForm& form, const std::string& url)
{
    LoadTimes times;
    const auto t0 = Clock::now();
    form.CreateMDIChild(url);
    times.created = MsSince(t0);
    TIEWindow* view = form.ViewList[form.TabCount - 1];
    TWebBrowser& browser = view->WebBrowser1;
    // The view's own handlers run first, as the program has them.
    auto navigated = browser.OnNavigateComplete2;
    browser.OnNavigateComplete2 = [&, navigated](const std::string& u) {
        navigated(u);
        if (times.committed < 0) times.committed = MsSince(t0);
    };
    auto titled = browser.OnTitleChange;
    browser.OnTitleChange = [&, titled](const std::string& t) {
        titled(t);
        if (times.titled < 0) times.titled = MsSince(t0);
    };
    struct Finish {
        LoadTimes* times;
        Clock::time_point t0;
    } finish{&times, t0};
    const gulong id = g_signal_connect(
        browser.Application(), "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
            auto* f = static_cast<Finish*>(data);
            if (event == WEBKIT_LOAD_FINISHED && f->times->finished < 0) f->times->finished = MsSince(f->t0);
        }),
        &finish);
    const bool loaded = RunUntil([&] { return times.Done() && browser.LocationURL() == url; });
    g_signal_handler_disconnect(browser.Application(), id);
    browser.OnNavigateComplete2 = navigated;
    browser.OnTitleChange = titled;
    if (!loaded) std::fprintf(stderr, "%s did not load within %lld s\n", url.c_str(), (long long)kTimeout.count());
    return times;
}

// Resident memory of this process, and of the processes below it by name.
void PrintMemory(int tabs)
{
    const std::map<int, test::Process> all = test::Processes();
    struct Sum {
        int count = 0;
        long rssKb = 0, pssKb = 0;
        void Add(const test::Process& p)
        {
            ++count;
            rssKb += p.rssKb;
            pssKb += p.pssKb;
        }
    };
    std::map<std::string, Sum> below;
    for (int pid : test::Descendants(all, getpid())) below[all.at(pid).name].Add(all.at(pid));
    Sum self, total;
    self.Add(all.at(getpid()));
    total.Add(all.at(getpid()));
    for (const auto& [name, sum] : below) {
        total.count += sum.count;
        total.rssKb += sum.rssKb;
        total.pssKb += sum.pssKb;
    }
    auto row = [](const std::string& what, const Sum& s) {
        std::printf("  %-24s %3d  VmRSS %8.1f MB  Pss %8.1f MB\n", what.c_str(), s.count, s.rssKb / 1024.0,
                    s.pssKb / 1024.0);
    };
    std::printf("Resident memory with %d tab%s:\n", tabs, tabs == 1 ? "" : "s");
    row("shell (this process)", self);
    for (const auto& [name, sum] : below) row(name, sum);
    row("all together", total);
}

void PrintLoad(int tab, const LoadTimes& t)
{
    std::printf("Tab %2d: CreateMDIChild %6.1f ms, navigate complete %6.1f ms, title %6.1f ms, load finished %6.1f ms\n",
                tab, t.created, t.committed, t.titled, t.finished);
}
}  // namespace

int main(int argc, char** argv)
{
    const BenchHome sandbox;

    std::string page = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>A small page</title></head><body>";
    for (int i = 0; i < 20; ++i) page += "<p>Paragraph " + std::to_string(i) + " of a small page, <a href='/'>a link</a>.</p>";
    page += "</body></html>";
    test::HttpServer server({{"/page", test::HttpResponse::Html(page)}});

    TMainForm* form = CreateBenchWindow(argc, argv);
    form->Show();
    RunFor(500);

    std::printf("A page of %zu bytes from 127.0.0.1, one new tab at a time\n", page.size());
    for (int tab = 1; tab <= kTabs; ++tab) {
        // The query keeps every tab's address its own.
        const LoadTimes t = OpenTab(*form, server.Url("/page?" + std::to_string(tab)));
        if (tab == 1 || tab == kTabs) PrintLoad(tab, t);
        if (tab == 1 || tab == kTabs) {
            // Let the processes settle before reading their memory.
            RunFor(1000);
            PrintMemory(tab);
        }
    }

    Application().DestroyComponent(form);
    RunFor(200);
    return 0;
}
