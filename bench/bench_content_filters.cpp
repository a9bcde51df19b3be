// Content blocking with the filter lists Debian ships (EasyList and
// EasyPrivacy of webext-ublock-origin-chromium or -firefox):
//   lists    each list's rules made and lines skipped, and its conversion
//            time;
//   compile  the program's whole preparation, each in a process of its own
//            (lists found, converted on their thread, compiled by the
//            engine's worker): into an empty cache, then with what that
//            left there; with the longest the main thread waited meanwhile
//            (the lateness of a 5 ms timer); goal: under 10 s on 2 cores,
//            off the main thread;
//   memory   the proportional share (Pss) of the web processes of the
//            program with a small page, blocking on against off; goal: at
//            most +15 MiB per web process;
//   page     a page of 200 pictures, half of them from a listed host
//            (127.0.0.2, in a list of the user's) that answers each after
//            50 ms or more: process start aside, from the command to the
//            page's load event, blocking on against off.
// The program runs as its own entry runs it, in a child mode. Run on a
// display, e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_content_filters [runs]
// (as root in a container, with WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1);
// `taskset -c 0,1` holds it to two cores.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/MAIN.h"
#include "app/Program.h"
#include "app/ProgramNames.h"
#include "bench/BenchClock.h"
#include "bench/BenchProgram.h"
#include "browsing/ContentBlocking.h"
#include "platform/web/ContentFilters.h"
#include "support/HttpServer.h"
#include "support/ProcessTree.h"

namespace fs = std::filesystem;
using bench::After;
using bench::AwaitLoad;
using bench::Clock;
using bench::Median;
using bench::MsSince;
using bench::Run;
using bench::Say;

namespace {

constexpr int kPictures = 200;
constexpr int kSlowMs = 50;
constexpr int kSettleMs = 1000;

// The longest gap between two turns of a 5 ms timer on the main thread.
double g_worstLateness = 0;
void WatchMainThread()
{
    static Clock::time_point last = Clock::now();
    g_timeout_add(5, [](gpointer) -> gboolean {
        g_worstLateness = std::max(g_worstLateness, MsSince(last) - 5);
        last = Clock::now();
        return G_SOURCE_CONTINUE;
    }, nullptr);
}

// The proportional share of the program's web processes, and how many.
std::pair<long, int> WebProcessesPss()
{
    const std::map<int, test::Process> all = test::Processes();
    long kb = 0;
    int count = 0;
    for (int pid : test::Descendants(all, getpid()))
        if (all.at(pid).name == "WebKitWebProcess") {
            kb += all.at(pid).pssKb;
            ++count;
        }
    return {kb, count};
}

// bench_content_filters --prepare <cache>
int PrepareChild(char** argv)
{
    setenv("XDG_CACHE_HOME", argv[2], 1);
    gtk_init(nullptr, nullptr);
    UseProgramNames();
    const auto t0 = Clock::now();
    WatchMainThread();
    TContentBlocking::Start();
    g_timeout_add(5, [](gpointer data) -> gboolean {
        if (!ContentFiltersReady()) return G_SOURCE_CONTINUE;
        Say("ready " + std::to_string(MsSince(*static_cast<Clock::time_point*>(data))) + " " +
            std::to_string(g_worstLateness));
        _exit(0);
    }, const_cast<Clock::time_point*>(&t0));
    gtk_main();
    return 1;
}

// bench_content_filters --page <cache> <first page> <measured page>: the
// program started on the first page; once its filters are ready, the
// measured page in a new tab.
int PageChild(int argc, char** argv)
{
    setenv("XDG_CACHE_HOME", argv[2], 1);
    static std::string measured = argv[4];
    bench::WatchProgram();
    AwaitLoad(argv[3], [] {
        g_timeout_add(10, [](gpointer) -> gboolean {
            if (!ContentFiltersReady()) return G_SOURCE_CONTINUE;
            const auto t0 = Clock::now();
            AwaitLoad(measured, [t0] {
                Say("page " + std::to_string(MsSince(t0)));
                After(kSettleMs, [] {
                    const auto [kb, count] = WebProcessesPss();
                    Say("webpss " + std::to_string(kb) + " " + std::to_string(count));
                    _exit(0);
                });
            });
            MainForm->CreateMDIChild(measured);
            return G_SOURCE_REMOVE;
        }, nullptr);
    });
    char* args[] = {argv[0], argv[3], nullptr};
    (void)argc;
    return RunProgram(2, args);
}

// Holds each picture of `server` until `kSlowMs` after its request came.
class SlowAnswers {
public:
    SlowAnswers(test::HttpServer& server, std::vector<std::string> paths) : server_(server), paths_(std::move(paths))
    {
        for (const std::string& path : paths_) server_.Hold(path);
        thread_ = std::thread([this] { Run(); });
    }
    ~SlowAnswers()
    {
        stop_ = true;
        thread_.join();
    }

private:
    void Run()
    {
        std::map<std::string, Clock::time_point> came;
        while (!stop_) {
            for (const std::string& path : paths_) {
                if (server_.Hits(path) > 0 && !came.count(path)) came[path] = Clock::now();
                if (came.count(path) && MsSince(came[path]) >= kSlowMs) server_.Release(path);
            }
            usleep(1000);
        }
    }
    test::HttpServer& server_;
    std::vector<std::string> paths_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

double MiB(double kb) { return kb / 1024; }

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--prepare") == 0) return PrepareChild(argv);
    if (argc >= 5 && std::strcmp(argv[1], "--page") == 0) return PageChild(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    fs::current_path(VORNIX_SOURCE_DIR);
    const std::string self = fs::canonical("/proc/self/exe").string();

    const std::vector<TContentBlocking::List> lists =
        TContentBlocking::FindLists(TContentBlocking::kPackageListFolders, "/nonexistent");
    if (lists.empty()) {
        std::printf("webext-ublock-origin-chromium (or -firefox) is not installed: nothing to measure\n");
        return 1;
    }
    std::printf("lists (%s)\n", fs::path(lists.front().files.front()).parent_path().c_str());
    for (const TContentBlocking::List& list : lists) {
        const auto t0 = Clock::now();
        const TContentFilterRules::Converted converted = TContentBlocking::ConvertList(list, {});
        double bytes = 0;
        for (const std::string& part : converted.parts) bytes += part.size();
        std::printf("  %-12s %7d rules made, %5d lines skipped, converted in %6.0f ms (%.1f MiB of rules in %zu filters)\n",
                    list.name.c_str(), converted.made, converted.skipped, MsSince(t0), MiB(bytes / 1024), converted.parts.size());
    }

    std::vector<double> cold, warm, coldLate, warmLate;
    for (int i = 0; i < runs; ++i) {
        char cache[] = "/tmp/vornix-bench-cache-XXXXXX";
        if (!mkdtemp(cache)) return 1;
        const bench::Start c = Run({self, "--prepare", cache}, "ready");
        const bench::Start w = Run({self, "--prepare", cache}, "ready");
        fs::remove_all(cache);
        if (!c.Has("ready") || !w.Has("ready")) {
            std::printf("a preparation did not finish\n");
            return 1;
        }
        cold.push_back(c.values.at("ready")[0]);
        coldLate.push_back(c.values.at("ready")[1]);
        warm.push_back(w.values.at("ready")[0]);
        warmLate.push_back(w.values.at("ready")[1]);
    }
    std::printf("compile (median of %d, %u cores)\n", runs, std::thread::hardware_concurrency());
    std::printf("  into an empty cache   %7.0f ms  (goal: under 10000 ms), the main thread waited at most %.0f ms\n",
                Median(cold), Median(coldLate));
    std::printf("  compiled before       %7.0f ms, the main thread waited at most %.0f ms\n", Median(warm),
                Median(warmLate));

    // The pages: a small one, and the one of 200 pictures.
    std::map<std::string, test::HttpResponse> listed, pages;
    std::vector<std::string> slow;
    const test::HttpResponse picture{"image/gif", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14)};
    for (int i = 0; i < kPictures / 2; ++i) {
        slow.push_back("/ad/" + std::to_string(i) + ".gif");
        listed[slow.back()] = picture;
        pages["/own/" + std::to_string(i) + ".gif"] = picture;
    }
    test::HttpServer ads(listed, 0, "127.0.0.2");
    std::string many = "<!DOCTYPE html><title>many</title>";
    for (int i = 0; i < kPictures / 2; ++i)
        many += "<img src='/own/" + std::to_string(i) + ".gif'><img src='" + ads.Url(slow[i]) + "'>";
    pages["/many"] = test::HttpResponse::Html(many);
    pages["/small"] = test::HttpResponse::Html("<!DOCTYPE html><title>small</title><p>A small page.</p>");
    pages["/first"] = test::HttpResponse::Html("<!DOCTYPE html><title>first</title>");
    test::HttpServer server(pages);

    char cache[] = "/tmp/vornix-bench-cache-XXXXXX";
    if (!mkdtemp(cache)) return 1;
    auto start = [&](bool on, const std::string& path) {
        return Run({self, "--page", cache, server.Url("/first"), server.Url(path)}, "webpss", [&](const BenchHome&) {
            TContentBlocking::SetEnabled(on);
            fs::create_directories(TContentBlocking::UserListFolder());
            std::ofstream(TContentBlocking::UserListFolder() + "/bench.txt") << "||127.0.0.2^\n";
        });
    };
    start(true, "/small");  // compiles into the cache the runs share
    std::vector<double> pssOn, pssOff, countOn, countOff, pageOn, pageOff;
    for (int i = 0; i < runs; ++i) {
        for (bool on : {true, false}) {
            const bench::Start s = start(on, "/small");
            if (!s.Has("webpss")) continue;
            (on ? pssOn : pssOff).push_back(s.values.at("webpss")[0]);
            (on ? countOn : countOff).push_back(s.values.at("webpss")[1]);
        }
        for (bool on : {true, false}) {
            const SlowAnswers answers(ads, slow);
            const bench::Start s = start(on, "/many");
            if (s.Has("page")) (on ? pageOn : pageOff).push_back(s.values.at("page")[0]);
        }
    }
    fs::remove_all(cache);
    if (pssOn.empty() || pssOff.empty() || pageOn.empty() || pageOff.empty()) {
        std::printf("a start did not finish\n");
        return 1;
    }
    const double perOn = Median(pssOn) / Median(countOn), perOff = Median(pssOff) / Median(countOff);
    std::printf("memory (median of %zu)\n", pssOn.size());
    std::printf("  web processes, blocking on   %7.1f MiB in %.0f, %.1f MiB each\n", MiB(Median(pssOn)), Median(countOn),
                MiB(perOn));
    std::printf("  web processes, blocking off  %7.1f MiB in %.0f, %.1f MiB each\n", MiB(Median(pssOff)),
                Median(countOff), MiB(perOff));
    std::printf("  the filters add              %7.1f MiB per web process  (goal: at most 15 MiB)\n",
                MiB(perOn - perOff));
    std::printf("page of %d pictures, %d from a listed host answering after %d ms (median of %zu)\n", kPictures,
                kPictures / 2, kSlowMs, pageOn.size());
    std::printf("  blocking on   %7.0f ms\n  blocking off  %7.0f ms  (goal: on faster than off)\n", Median(pageOn),
                Median(pageOff));
    return 0;
}
