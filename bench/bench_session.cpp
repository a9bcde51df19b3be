// Tabs that survive, measured in one run:
//   start-up      process start to the main window's first draw and to the
//                 active tab's load event, restoring a session of 20 tabs
//                 (each three pages deep, the eleventh active), against a
//                 session of that one tab alone; the program started as
//                 after a crash, each start in a fresh home, alternately;
//   memory        the proportional share (Pss) of the process and all it
//                 started, a second after that load, for both starts;
//   write stall   with 50 tabs, each 50 history entries deep and all
//                 loaded, every page changes its title at once: the longest
//                 turn of the main loop from the moment the session's write
//                 is due until the file has been replaced, against the
//                 longest turn of a quiet second before, and what all the
//                 turns of the write took together.
// The program runs as its own entry runs it (RunProgram), in a child mode
// of this benchmark. Prints medians and ratios. Run on a display, e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_session [runs]
// (as root in a container, with WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

#include "app/MAIN.h"
#include "app/Program.h"
#include "app/StartUp.h"
#include "bench/BenchClock.h"
#include "bench/BenchProgram.h"
#include "browsing/CHILDWIN.h"
#include "platform/store/SessionFile.h"
#include "platform/vcl/Application.h"
#include "platform/web/WebBrowser.h"
#include "platform/web/WebContext.h"
#include "support/HttpServer.h"
#include "support/ProcessTree.h"

namespace fs = std::filesystem;

namespace {
using bench::After;
using bench::AwaitLoad;
using bench::Clock;
using bench::Median;
using bench::MsSince;
using bench::Say;

constexpr int kStartTabs = 20, kActive = 10;
constexpr int kWriteTabs = 50, kDepth = 50;
// Time for the processes to settle before their memory is read.
constexpr int kSettleMs = 1000;

// A small page that, loaded without "e=" in its query, goes `depth` - 1
// entries deeper in its history by pushState.
std::string Page(int depth)
{
    std::string page = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>A small page</title></head><body>";
    for (int i = 0; i < 20; ++i) page += "<p>Paragraph " + std::to_string(i) + " of a small page, <a href='/'>a link</a>.</p>";
    page += "<script>const query = location.search; if (!query.includes('e=')) for (let i = 1; i < " +
            std::to_string(depth) + "; ++i) history.pushState(null, '', query + '&e=' + i)</script></body></html>";
    return page;
}

// ---- The children: the program, watched ------------------------------------

// bench_session --start <awaited address>: the program restores the
// session its home holds.
int RunStartChild(char** argv)
{
    bench::WatchProgram();
    AwaitLoad(argv[2], [] {
        Say("loaded");
        After(kSettleMs, [] {
            Say("pss " + std::to_string(test::TreePssKb(getpid())));
            _exit(0);
        });
    });
    char* args[] = {argv[0], nullptr};
    return RunProgram(1, args);
}

// The main loop's turns: how long each took from the end of one poll to the
// start of the next, with when it ended.
// The main thread's processor time, which a busy machine's other programs
// do not add to.
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Turn {
    Clock::time_point end;
    double ms, cpuMs;
};
std::vector<Turn> g_turns;
Clock::time_point g_polled;
double g_polledCpu = 0;
GPollFunc g_poll = nullptr;

gint TimedPoll(GPollFD* fds, guint n, gint timeout)
{
    const auto now = Clock::now();
    const double cpu = CpuMs();
    if (g_polled != Clock::time_point())
        g_turns.push_back({now, std::chrono::duration<double, std::milli>(now - g_polled).count(), cpu - g_polledCpu});
    const gint result = g_poll(fds, n, timeout);
    g_polled = Clock::now();
    g_polledCpu = CpuMs();
    return result;
}

// Of the turns that ended after `from`: the longest, the longest in the
// main thread's processor time, and all of them together.
struct TurnFigures {
    double longest = 0, longestCpu = 0, sum = 0;
};
TurnFigures Turns(Clock::time_point from)
{
    TurnFigures f;
    for (const Turn& t : g_turns) {
        if (t.end < from) continue;
        f.longest = std::max(f.longest, t.ms);
        f.longestCpu = std::max(f.longestCpu, t.cpuMs);
        f.sum += t.ms;
    }
    return f;
}

void RunScriptIn(TIEWindow* view, const std::string& script)
{
    webkit_web_view_evaluate_javascript(view->WebBrowser1.Application(), script.c_str(), -1, nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

bool AllDeep()
{
    if (MainForm->TabCount != kWriteTabs) return false;
    for (int i = 0; i < kWriteTabs; ++i) {
        WebKitWebView* view = MainForm->ViewList[i]->WebBrowser1.Application();
        if (webkit_web_view_is_loading(view) ||
            webkit_back_forward_list_get_length(webkit_web_view_get_back_forward_list(view)) != kDepth)
            return false;
    }
    return true;
}

ino_t FileId(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Once the first tab has loaded: it opens the other 49 as windows of its
// own, so that one web process serves them all; once all are 50 entries
// deep and written, their titles change together.
void MeasureWrite()
{
    WebKitWebView* first = MainForm->ViewList[0]->WebBrowser1.Application();
    webkit_settings_set_javascript_can_open_windows_automatically(webkit_web_view_get_settings(first), TRUE);
    RunScriptIn(MainForm->ViewList[0], "for (let i = 1; i < " + std::to_string(kWriteTabs) +
                                           "; ++i) window.open(location.pathname + '?t=' + i)");
    if (!bench::RunUntil(AllDeep, std::chrono::seconds(120))) {
        Say("failed");
        _exit(1);
    }
    // The writes of the tabs' arrival are done.
    bench::RunUntil([] { return !MainForm->Session->Pending(); });
    MainForm->Session->Flush();
    const std::string file = SessionFileName();
    const ino_t written = FileId(file);
    g_poll = g_main_context_get_poll_func(nullptr);
    g_main_context_set_poll_func(nullptr, TimedPoll);
    const auto quiet = Clock::now();
    bench::RunFor(1000);
    const TurnFigures quietTurns = Turns(quiet);
    const auto changed = Clock::now();
    for (int i = 0; i < kWriteTabs; ++i) RunScriptIn(MainForm->ViewList[i], "document.title = 'changed'");
    // The write is due a second after the first change.
    bench::RunFor(900);
    const auto due = Clock::now();
    bench::RunUntil([&] { return !MainForm->Session->Pending(); });
    const double handedMs = MsSince(changed);
    MainForm->Session->Flush();
    const TurnFigures write = Turns(due);
    g_main_context_set_poll_func(nullptr, g_poll);
    const bool replaced = FileId(file) != written;
    Say("write " + std::to_string(write.longest) + " " + std::to_string(write.longestCpu) + " " +
        std::to_string(quietTurns.longest) + " " + std::to_string(quietTurns.longestCpu) + " " +
        std::to_string(write.sum) + " " + std::to_string(handedMs) + " " + std::to_string(fs::file_size(file) / 1024) +
        " " + std::to_string(replaced ? 1 : 0));
    _exit(0);
}

// bench_session --write <deep page>
int RunWriteChild(char** argv)
{
    bench::WatchProgram();
    AwaitLoad(argv[2], [] { After(0, MeasureWrite); });
    char* args[] = {argv[0], argv[2], nullptr};
    return RunProgram(2, args);
}

// ---- The parent ------------------------------------------------------------

// The histories of `tabs` pages, each loaded once in a browser of its own
// and three entries deep.
std::vector<TSessionTab> HistoriesOf(const std::string& pageBase, int tabs)
{
    std::vector<TSessionTab> made;
    for (int t = 0; t < tabs; ++t) {
        Gtk::Window window;
        TWebBrowser browser;
        window.add(browser.Widget());
        window.show_all();
        bool loaded = false;
        browser.OnStatusTextChange = [&](const std::string& text) { loaded = loaded || text == "ページが表示されました"; };
        browser.Navigate(pageBase + "?t=" + std::to_string(t));
        const std::string last = pageBase + "?t=" + std::to_string(t) + "&e=2";
        if (!bench::RunUntil([&] { return loaded && browser.LocationURL() == last; })) std::abort();
        made.push_back({last, "A small page", browser.SessionState()});
    }
    return made;
}

void WriteSession(const fs::path& file, const std::vector<TSessionTab>& tabs, int active)
{
    TSession session;
    session.tabs = tabs;
    session.active = active;
    TSessionFile(file.string()).SaveNow(session);
}

double MiB(double kb) { return kb / 1024; }

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--start") == 0) return RunStartChild(argv);
    if (argc >= 3 && std::strcmp(argv[1], "--write") == 0) return RunWriteChild(argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    test::HttpServer server({{"/page", test::HttpResponse::Html(Page(3))},
                             {"/deep", test::HttpResponse::Html(Page(kDepth))}});
    // The program reads its themes from the working folder.
    fs::current_path(VORNIX_SOURCE_DIR);
    const std::string self = fs::canonical("/proc/self/exe").string();

    std::vector<TSessionTab> tabs;
    {
        BenchHome home;
        int noArgc = 1;
        char** noArgv = argv;
        // Before any thread starts: it sets the environment.
        ChooseEngineDrawing();
        Application().Initialize(noArgc, noArgv);
        TWebBrowser::DefaultHomePage = "about:blank";
        tabs = HistoriesOf(server.Url("/page"), kStartTabs);
    }
    const std::string awaited = tabs[kActive].url;
    const auto start = [&](const std::vector<TSessionTab>& session, int active) {
        return bench::Run({self, "--start", awaited}, "pss", [&](const BenchHome& home) {
            WriteSession(home.Path() / "data/vornix/session", session, active);
        });
    };
    // Warm the file cache, then alternate.
    start({tabs[kActive]}, 0);
    std::vector<double> paintMany, paintOne, loadMany, loadOne, pssMany, pssOne, longest, longestCpu, quiet, quietCpu,
        sum, handed;
    double fileKb = 0;
    bool complete = true;
    for (int i = 0; i < runs && complete; ++i) {
        const bench::Start many = start(tabs, kActive), one = start({tabs[kActive]}, 0);
        const bench::Start write = bench::Run({self, "--write", server.Url("/deep?t=0")}, "write");
        bench::Report(i + 1, "20 tabs", many);
        bench::Report(i + 1, "one tab", one);
        bench::Report(i + 1, "write", write);
        complete = many.Has("pss") && one.Has("pss") && many.Has("painted") && one.Has("painted") &&
                   write.Has("write") && write.values.at("write").at(7) == 1;
        if (!complete) break;
        paintMany.push_back(many.at.at("painted"));
        paintOne.push_back(one.at.at("painted"));
        loadMany.push_back(many.at.at("loaded"));
        loadOne.push_back(one.at.at("loaded"));
        pssMany.push_back(many.values.at("pss")[0]);
        pssOne.push_back(one.values.at("pss")[0]);
        const std::vector<double>& w = write.values.at("write");
        longest.push_back(w[0]);
        longestCpu.push_back(w[1]);
        quiet.push_back(w[2]);
        quietCpu.push_back(w[3]);
        sum.push_back(w[4]);
        handed.push_back(w[5]);
        fileKb = w[6];
    }
    if (!complete) {
        std::fprintf(stderr, "bench_session: a start did not report all it should\n");
        return 1;
    }
    const auto row = [](const char* what, double many, double one, const char* goal) {
        std::printf("  %-36s %8.1f ms vs %8.1f ms  ratio %5.2f  (goal: %s)\n", what, many, one, many / one, goal);
    };
    std::printf("vornix restoring a session of %d tabs against one of 1 tab, medians of %d alternating runs\n",
                kStartTabs, runs);
    row("first paint (process start)", Median(paintMany), Median(paintOne), "at most 1.10 x");
    row("active tab's load event", Median(loadMany), Median(loadOne), "at most 1.10 x");
    std::printf("  %-36s %8.1f MiB vs %7.1f MiB  %+.1f MiB (goal: at most +40 MiB)\n", "memory after the start (Pss)",
                MiB(Median(pssMany)), MiB(Median(pssOne)), MiB(Median(pssMany) - Median(pssOne)));
    std::printf("session write, %d tabs each %d entries deep (%.0f KiB), every title changed at once:\n", kWriteTabs,
                kDepth, fileKb);
    std::printf("  %-36s %8.2f ms (max %.2f ms; a quiet second's longest %.2f ms; goal: under 8 ms)\n",
                "longest main-loop turn", Median(longest), *std::max_element(longest.begin(), longest.end()),
                Median(quiet));
    std::printf("  %-36s %8.2f ms (max %.2f ms; a quiet second's longest %.2f ms)\n",
                "the same in processor time", Median(longestCpu),
                *std::max_element(longestCpu.begin(), longestCpu.end()), Median(quietCpu));
    std::printf("  %-36s %8.2f ms, handed to the writer %.0f ms after the change\n", "all the write's turns together",
                Median(sum), Median(handed));
    return 0;
}
