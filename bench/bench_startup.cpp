// Start-up, new tabs and memory of the program against bare programs on
// the same libraries, each started as a process of its own in a fresh home,
// alternately, in the same run:
//   first paint   process start to the main window's first draw, against
//                 bare_paint (an empty gtkmm window linked with the same
//                 libraries);
//   first load    process start to the start page's load event, against
//                 bare_webkit_window (one WebKitGTK view loading the same page
//                 through the same scheme); and, started as `vornix URL`, to
//                 the load event of a page on 127.0.0.1, against the bare
//                 window loading that address, on the engine's default
//                 drawing path and, the fair floor, on the program's own
//                 (bare_webkit_window --software, as the program draws
//                 without a GPU) in its fast mode: the median of its runs
//                 whose view's draw did not wait for the engine's first
//                 frame, which the program never does; beside it, both
//                 first paints of `vornix URL` and that floor, and the
//                 same floor started as the program starts (--after-paint:
//                 the window first, then the view and its load);
//                 and `vornix URL` with content blocking on, its filters
//                 compiled before, against blocking off;
//   the start     of `vornix URL`, step by step (the program's start trace),
//                 and its memory at the load, before the spare view is
//                 made, against the fair floor's; the spare's own on a line
//                 of its own;
//   new tab       tabs 2 to 10, each opened half a second after the one
//                 before had loaded, from CreateMDIChild (what Enter in the
//                 address box runs) to its page's load event, a page on
//                 127.0.0.1;
//   a full data   the first load of `vornix URL` with 10,000 files in the
//   folder        data folder's cache folder, against the same start in an
//                 empty data folder: a start walks nothing;
//   favorites     the first paint and first load of `vornix URL` with a
//   with icons    Favorites folder of 10,000 shortcuts whose icons are all
//                 known (each names one that our cache holds), against the
//                 same folder with none of them known;
//   memory        the proportional share (Pss) of the process and all it
//                 started, a second after the first load, with one tab
//                 (against bare_webkit_window) and with ten; then after 50
//                 tabs opened, loaded and closed one by one, against where
//                 those cycles began.
// The program runs as its own entry runs it (RunProgram), in a child mode
// of this benchmark, with the content filters of the Debian lists compiled
// in its cache as after its first start (but in the runs on the data
// folder and its cache), which watches it through signal emission hooks.
// Each start's processes are all gone before the next begins. Prints the
// medians and ratios. Run on a display, e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_startup [runs] [cycles]
// (as root in a container, with WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include <webkit2/webkit2.h>

#include "app/MAIN.h"
#include "app/Program.h"
#include "app/StartPage.h"
#include "bench/BenchClock.h"
#include "bench/BenchProgram.h"
#include "browsing/CHILDWIN.h"
#include "browsing/ContentBlocking.h"
#include "browsing/Tab.h"
#include "platform/base/StartTrace.h"
#include "platform/store/ShortcutIcons.h"
#include "support/Fixtures.h"
#include "support/IconBytes.h"
#include "support/HttpServer.h"
#include "support/ProcessTree.h"

namespace fs = std::filesystem;

namespace {
using bench::After;
using bench::AwaitLoad;
using bench::Clock;
using bench::Median;
using bench::MsSince;
using bench::Report;
using bench::Run;
using bench::Say;
using bench::Start;
using bench::WatchProgram;

constexpr int kTabs = 10;
// A user's pause between a page's load and the next new tab.
constexpr int kPauseMs = 500;
// Time for the processes to settle before their memory is read.
constexpr int kSettleMs = 1000;
// The files of a well-used web cache.
constexpr int kCacheFiles = 10000;
// A large Favorites folder: so many shortcuts, in folders of 100.
constexpr int kFavorites = 10000;

// ---- The child: the program, watched -------------------------------------

// What the watched program is to do after its first load.
struct Script {
    std::string pageBase;  // the loopback page, without its query
    int cycles = 0;
    bool firstLoadOnly = false;
    int opened = 0;  // pages opened for a unique address each
    std::string firstAddress;  // of `vornix URL`
    bool loaded = false;       // its load event has come
    bool spareLoaded = false;  // the spare view has its page, and so its process
};
Script g_script;

// After the first load, once the spare view has its process: the memory
// with it, and the run is over.
void AfterSpare()
{
    After(kSettleMs, [] {
        Say("pss-spare " + std::to_string(test::TreePssKb(getpid())));
        _exit(0);
    });
}

// The steps of the first load, and the spare's blank page: with it, its
// process is up.
gboolean StepHook(GSignalInvocationHint*, guint, const GValue* params, gpointer)
{
    auto* view = WEBKIT_WEB_VIEW(g_value_get_object(&params[0]));
    const auto event = static_cast<WebKitLoadEvent>(g_value_get_enum(&params[1]));
    const std::string uri = webkit_web_view_get_uri(view) ? webkit_web_view_get_uri(view) : "";
    const bool first = !g_script.firstAddress.empty() && uri.rfind(g_script.firstAddress, 0) == 0;
    if (first && event == WEBKIT_LOAD_STARTED) Say("step:load-started");
    if (first && event == WEBKIT_LOAD_COMMITTED) Say("step:load-committed");
    if (event == WEBKIT_LOAD_FINISHED && uri == "about:blank" && !g_script.spareLoaded) {
        g_script.spareLoaded = true;
        Say("step:spare-up");
        if (g_script.firstLoadOnly && g_script.loaded) AfterSpare();
    }
    return TRUE;
}

// Opens a tab on a page of its own and calls `loaded` with the time from
// the command to the page's load event.
void OpenTab(std::function<void(double ms)> loaded)
{
    const std::string url = g_script.pageBase + "?" + std::to_string(++g_script.opened);
    const auto t0 = Clock::now();
    AwaitLoad(url, [t0, loaded] { loaded(MsSince(t0)); });
    MainForm->CreateMDIChild(url);
}

void Cycle(int left, long beganKb)
{
    if (left == 0) {
        After(kSettleMs * 2, [beganKb] {
            Say("cycles " + std::to_string(beganKb) + " " + std::to_string(test::TreePssKb(getpid())));
            _exit(0);
        });
        return;
    }
    OpenTab([left, beganKb](double) {
        After(kPauseMs / 5, [left, beganKb] {
            MainForm->TabList[MainForm->TabCount - 1]->CloseTab();
            After(kPauseMs / 5, [left, beganKb] { Cycle(left - 1, beganKb); });
        });
    });
}

void NextTab(int tab)
{
    if (tab > kTabs) {
        After(kSettleMs, [] {
            const long kb = test::TreePssKb(getpid());
            Say("pss10 " + std::to_string(kb));
            Cycle(g_script.cycles, kb);
        });
        return;
    }
    OpenTab([tab](double ms) {
        Say("tab " + std::to_string(tab) + " " + std::to_string(ms));
        After(kPauseMs, [tab] { NextTab(tab + 1); });
    });
}

// bench_startup --program <page base> <cycles> [address]
int RunProgramChild(int argc, char** argv)
{
    g_script.pageBase = argv[2];
    g_script.cycles = std::atoi(argv[3]);
    g_script.firstLoadOnly = argc > 4;
    g_script.firstAddress = argc > 4 ? argv[4] : "";
    WatchProgram();
    g_signal_add_emission_hook(g_signal_lookup("load-changed", WEBKIT_TYPE_WEB_VIEW), 0, StepHook, nullptr, nullptr);
    SetStartTraceSink([](const char* step) { Say(std::string("step:") + step); });
    AwaitLoad(argc > 4 ? argv[4] : std::string(kStartPageScheme) + "://", [] {
        Say("loaded");
        g_script.loaded = true;
        if (g_script.firstLoadOnly) {
            // The memory at the load, and whether the spare was there yet.
            Say("pss-load " + std::to_string(test::TreePssKb(getpid())) + (g_script.spareLoaded ? " 1" : " 0"));
            if (g_script.spareLoaded) AfterSpare();
            return;
        }
        After(kSettleMs, [] {
            Say("pss1 " + std::to_string(test::TreePssKb(getpid())));
            NextTab(2);
        });
    });
    // The program sees its own command line: its name and the address, if any.
    std::vector<char*> args = {argv[0]};
    if (argc > 4) args.push_back(argv[4]);
    args.push_back(nullptr);
    return RunProgram(static_cast<int>(args.size()) - 1, args.data());
}

// ---- The parent: starts, times and reads the children ---------------------

double MiB(double kb) { return kb / 1024; }

// Gives the home's data folder kCacheFiles small files in its cache folder,
// in folders of 100 as a cache spreads them.
void FillCache(const BenchHome& home)
{
    const fs::path cache = home.Path() / "data" / "vornix" / "Cache" / "entries";
    const std::string entry(1024, 'c');
    for (int i = 0; i < kCacheFiles; ++i) {
        const fs::path folder = cache / std::to_string(i / 100);
        if (i % 100 == 0) fs::create_directories(folder);
        std::FILE* file = std::fopen((folder / std::to_string(i)).c_str(), "wb");
        if (!file || std::fwrite(entry.data(), 1, entry.size(), file) != entry.size() || std::fclose(file) != 0)
            std::abort();
    }
}

// Gives the home kFavorites shortcuts, each naming an icon of its own (on
// this machine, on a port nothing listens on); with `known`, our cache
// already holds every one, as after they were fetched once.
void FillFavorites(const BenchHome& home, bool known)
{
    const fs::path data = home.Path() / "data" / "vornix";
    const fs::path cache = data / "Cache" / "Icons" / "Shortcuts";
    if (known) fs::create_directories(cache);
    const std::string icon = test::SolidIcon(RGBColor(20, 200, 40), 16, "ico");
    for (int i = 0; i < kFavorites; ++i) {
        const fs::path folder = data / "Favorites" / ("Folder " + std::to_string(i / 100));
        if (i % 100 == 0) fs::create_directories(folder);
        const std::string url = "http://example.com/" + std::to_string(i) + "/";
        const std::string iconUrl = "http://127.0.0.1:9/" + std::to_string(i) + "/favicon.ico";
        if (known) test::WriteFile(cache / fs::path(ShortcutIconCacheFile(iconUrl)).filename(), icon);
        const std::string shortcut = "[InternetShortcut]\r\nURL=" + url + "\r\nIconFile=" + iconUrl + "\r\nIconIndex=1\r\n";
        test::WriteFile(folder / ("Page " + std::to_string(i) + ".url"), shortcut);
    }
}

void Compare(const char* what, double program, double baseline, const char* unit, const std::string& note)
{
    std::printf("  %-34s %9.1f %-3s vs %9.1f %-3s  ratio %5.2f  (%s)\n", what, program, unit, baseline, unit,
                program / baseline, note.c_str());
}

void Row(const char* what, double program, double baseline, const char* unit, const char* goal)
{
    Compare(what, program, baseline, unit, std::string("goal: ") + goal);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--program") == 0) return RunProgramChild(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string cycles = argc > 2 ? argv[2] : "50";

    std::string page = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>A small page</title></head><body>";
    for (int i = 0; i < 20; ++i) page += "<p>Paragraph " + std::to_string(i) + " of a small page, <a href='/'>a link</a>.</p>";
    page += "</body></html>";
    test::HttpServer server({{"/page", test::HttpResponse::Html(page)}});

    // The program reads its themes from the working folder.
    fs::current_path(VORNIX_SOURCE_DIR);
    const std::string self = fs::canonical("/proc/self/exe").string();
    const fs::path dir = fs::path(self).parent_path();
    const std::string bareLoad = (dir / "bare_webkit_window").string(), barePaint = (dir / "bare_paint").string();
    // The start page as the program makes it with no favorites, for the
    // bare window.
    const std::string startPage = (fs::temp_directory_path() / ("vornix-bench-start-" + std::to_string(getpid()) + ".html")).string();
    {
        std::FILE* file = std::fopen(startPage.c_str(), "wb");
        const std::string html = StartPageHtml(StartPageContent{});
        if (!file || std::fwrite(html.data(), 1, html.size(), file) != html.size() || std::fclose(file) != 0) return 1;
    }
    const std::string base = server.Url("/page");
    auto bare = [&] { return Run({bareLoad, startPage}, "pss"); };
    auto paint = [&] { return Run({barePaint}, "painted"); };
    const std::string address = base + "?address";
    auto bareURL = [&] { return Run({bareLoad, startPage, address}, "loaded"); };
    auto fairURL = [&] { return Run({bareLoad, "--software", startPage, address}, "pss"); };
    auto paintFirstURL = [&] { return Run({bareLoad, "--software", "--after-paint", startPage, address}, "loaded"); };
    auto emptyURL = [&] { return Run({self, "--program", base, "0", address}, "loaded"); };
    auto cachedURL = [&] { return Run({self, "--program", base, "0", address}, "loaded", FillCache); };
    auto favoritesURL = [&](bool known) {
        return Run({self, "--program", base, "0", address}, "loaded",
                   [known](const BenchHome& home) { FillFavorites(home, known); });
    };

    // The content filters of the Debian lists, compiled once, as a user's
    // cache holds them after the first start (compiling them, a few seconds
    // of the engine's worker after the first page, is bench_content_filters'
    // business); the program's starts get a copy, with blocking on or off.
    char filterCache[] = "/tmp/vornix-bench-filters-XXXXXX";
    if (!mkdtemp(filterCache)) return 1;
    if (!Run({(dir / "bench_content_filters").string(), "--prepare", filterCache}, "ready").Has("ready")) return 1;
    auto compiledFilters = [&](bool on) {
        return [&, on](const BenchHome& home) {
            fs::create_directories(home.Path() / ".cache");
            fs::copy(fs::path(filterCache) / "vornix", home.Path() / ".cache/vornix", fs::copy_options::recursive);
            TContentBlocking::SetEnabled(on);
        };
    };
    auto program = [&] { return Run({self, "--program", base, cycles}, "cycles", compiledFilters(true)); };
    auto programURL = [&] { return Run({self, "--program", base, "0", address}, "pss-spare", compiledFilters(true)); };
    auto blockingURL = [&](bool on) { return Run({self, "--program", base, "0", address}, "loaded", compiledFilters(on)); };

    // Warm the file cache, then alternate.
    Run({self, "--program", base, "0"}, "cycles");
    bare();
    paint();
    std::vector<double> paintP, paintB, loadP, loadB, urlP, urlB, tabs, pss1P, pss1B, pss10, cyclesRatio;
    // The fair floor's loads that did not wait for a first frame, and those that did.
    std::vector<double> fairFast, fairWaited, pssLoadP, pssLoadFair, pssSettledFair, spareKb;
    // First paints of `vornix URL` and of the fair floor; the loads of the
    // fair floor that shows its window first, as the program does.
    std::vector<double> paintURL, paintFair, paintFirstLoads;
    // `vornix URL` loads in an empty data folder and in one with a full cache.
    std::vector<double> emptyLoads, cachedLoads;
    // `vornix URL` with 10,000 favorites, their icons all known and none.
    std::vector<double> iconsPaint, iconsLoad, noIconsPaint, noIconsLoad;
    // `vornix URL` loads with content blocking on and off, its filters compiled before.
    std::vector<double> blockingOnLoads, blockingOffLoads;
    int spareBeforeLoad = 0;
    std::map<std::string, std::vector<double>> steps;  // of `vornix URL`, ms from its start
    bool complete = true;
    for (int i = 0; i < runs; ++i) {
        const Start p = program(), b = bare(), g = paint(), pu = programURL(), bu = bareURL(), fu = fairURL(),
                    fp = paintFirstURL(), eu = emptyURL(), cu = cachedURL(), on = blockingURL(true),
                    off = blockingURL(false), fi = favoritesURL(true), fn = favoritesURL(false);
        // Each start's own figures, also when a later one fails.
        for (const auto& [name, s] :
             {std::pair{"vornix", &p}, {"bare WebKitGTK", &b}, {"bare gtkmm", &g}, {"vornix URL", &pu},
              {"bare WebKitGTK URL", &bu}, {"fair floor URL", &fu}, {"fair floor URL, window first", &fp},
              {"vornix URL, empty data folder", &eu}, {"vornix URL, full cache", &cu},
              {"vornix URL, blocking on", &on}, {"vornix URL, blocking off", &off},
              {"vornix URL, favorites' icons known", &fi}, {"vornix URL, favorites' icons unknown", &fn}})
            Report(i + 1, name, *s);
        complete = complete && p.Has("cycles") && p.Has("tab") && b.Has("pss") && g.Has("painted") && p.Has("painted") &&
                   pu.Has("loaded") && pu.Has("pss-spare") && pu.Has("painted") && bu.Has("loaded") && fu.Has("pss") &&
                   fu.Has("painted") && fp.Has("loaded") && eu.Has("loaded") && cu.Has("loaded") && on.Has("loaded") &&
                   off.Has("loaded") && fi.Has("loaded") && fi.Has("painted") && fn.Has("loaded") && fn.Has("painted");
        if (!complete) break;
        blockingOnLoads.push_back(on.at.at("loaded"));
        blockingOffLoads.push_back(off.at.at("loaded"));
        emptyLoads.push_back(eu.at.at("loaded"));
        iconsPaint.push_back(fi.at.at("painted"));
        iconsLoad.push_back(fi.at.at("loaded"));
        noIconsPaint.push_back(fn.at.at("painted"));
        noIconsLoad.push_back(fn.at.at("loaded"));
        cachedLoads.push_back(cu.at.at("loaded"));
        paintURL.push_back(pu.at.at("painted"));
        paintFair.push_back(fu.at.at("painted"));
        if (fp.values.at("drawwait")[0] <= 250) paintFirstLoads.push_back(fp.at.at("loaded"));
        // A draw held for a good part of the engine's half second.
        (fu.values.at("drawwait")[0] > 250 ? fairWaited : fairFast).push_back(fu.at.at("loaded"));
        pssLoadP.push_back(pu.values.at("pss-load")[0]);
        spareBeforeLoad += pu.values.at("pss-load")[1] != 0;
        spareKb.push_back(pu.values.at("pss-spare")[0] - pu.values.at("pss-load")[0]);
        pssLoadFair.push_back(fu.values.at("pss-load")[0]);
        pssSettledFair.push_back(fu.values.at("pss")[0]);
        for (const auto& [event, ms] : pu.at)
            if (event.rfind("step:", 0) == 0) steps[event.substr(5)].push_back(ms);
        paintP.push_back(p.at.at("painted"));
        paintB.push_back(g.at.at("painted"));
        loadP.push_back(p.at.at("loaded"));
        loadB.push_back(b.at.at("loaded"));
        urlP.push_back(pu.at.at("loaded"));
        urlB.push_back(bu.at.at("loaded"));
        // Each tab line carries its number and its time.
        const std::vector<double>& tabLines = p.values.at("tab");
        for (size_t t = 1; t < tabLines.size(); t += 2) tabs.push_back(tabLines[t]);
        pss1P.push_back(p.values.at("pss1")[0]);
        pss1B.push_back(b.values.at("pss")[0]);
        pss10.push_back(p.values.at("pss10")[0]);
        cyclesRatio.push_back(p.values.at("cycles")[1] / p.values.at("cycles")[0]);
    }
    std::remove(startPage.c_str());
    fs::remove_all(filterCache);
    if (!complete) {
        std::fprintf(stderr, "bench_startup: a start did not report all it should\n");
        return 1;
    }
    std::printf("vornix against bare programs, medians of %d alternating runs, fresh home each\n", runs);
    Row("first paint (process start)", Median(paintP), Median(paintB), "ms", "at most 1.10 x bare gtkmm window");
    Row("first load, start page", Median(loadP), Median(loadB), "ms", "at most 1.05 x bare WebKitGTK window");
    Row("first load, vornix URL (127.0.0.1)", Median(urlP), Median(urlB), "ms", "at most 1.05 x bare WebKitGTK window");
    std::printf("  fair floor (bare WebKitGTK window drawing as vornix does), fast mode: %zu of %d runs; %zu waited "
                "for the engine's first frame (median %.1f ms)\n",
                fairFast.size(), runs, fairWaited.size(), Median(fairWaited));
    if (!fairFast.empty())
        Row("first load, vornix URL, fair floor", Median(urlP), Median(fairFast), "ms",
            "at most 1.05 x the fair floor's fast mode");
    // Where the gap to the fair floor comes from: the floor asks for its
    // page before it shows its window, the program after (its first paint
    // is held to a bare window's). The same floor started the program's way
    // is what the engine allows that order.
    Compare("first paint, vornix URL", Median(paintURL), Median(paintFair), "ms",
            "against the fair floor, which paints once its page is asked for");
    if (!paintFirstLoads.empty())
        Compare("first load, vornix URL, window first", Median(urlP), Median(paintFirstLoads), "ms",
                "against the fair floor showing its window first, fast in " +
                    std::to_string(paintFirstLoads.size()) + " of " + std::to_string(runs) + " runs");
    Row(("first load, vornix URL, " + std::to_string(kCacheFiles) + " cache files").c_str(), Median(cachedLoads),
        Median(emptyLoads), "ms", "at most 1.05 x an empty data folder");
    Row("first load, vornix URL, blocking on", Median(blockingOnLoads), Median(blockingOffLoads), "ms",
        "at most 1.03 x blocking off, the filters compiled before");
    const std::string favorites = std::to_string(kFavorites) + " favorites";
    Row(("first paint, " + favorites + ", icons known").c_str(), Median(iconsPaint), Median(noIconsPaint), "ms",
        "at most 1.05 x the same favorites, no icon known");
    Row(("first load, " + favorites + ", icons known").c_str(), Median(iconsLoad), Median(noIconsLoad), "ms",
        "at most 1.05 x the same favorites, no icon known");
    std::printf("  %-34s %9.1f MiB vs %9.1f MiB  %+.1f MiB (goal: at most +25 MiB; fair floor settled: %.1f MiB)%s\n",
                "memory at the load, vornix URL", MiB(Median(pssLoadP)), MiB(Median(pssLoadFair)),
                MiB(Median(pssLoadP) - Median(pssLoadFair)), MiB(Median(pssSettledFair)),
                spareBeforeLoad ? (" -- the spare came before the load in " + std::to_string(spareBeforeLoad) +
                                   " runs").c_str() : "");
    std::printf("  %-34s %+9.1f MiB (made once the first page has loaded and the program is idle)\n",
                "memory of the spare view", MiB(Median(spareKb)));
    std::printf("  %-34s %9.1f ms (max %.1f ms; goal: each at most 100 ms)\n", "new tab 2-10 to load event",
                Median(tabs), *std::max_element(tabs.begin(), tabs.end()));
    std::printf("  %-34s %9.1f MiB vs %9.1f MiB  %+.1f MiB (goal: at most +15 MiB)\n", "memory, one tab (Pss)",
                MiB(Median(pss1P)), MiB(Median(pss1B)), MiB(Median(pss1P) - Median(pss1B)));
    std::printf("  %-34s %9.1f MiB (goal: at most 884 MiB)\n", "memory, ten tabs (Pss)", MiB(Median(pss10)));
    std::printf("  %-34s %9.3f x where they began (goal: at most 1.05 x)\n",
                ("memory after " + cycles + " open/close cycles").c_str(), Median(cyclesRatio));
    // The start of `vornix URL`, each step's median in the order they come.
    std::vector<std::pair<double, std::string>> timeline;
    for (const auto& [step, at] : steps) timeline.emplace_back(Median(at), step);
    timeline.emplace_back(Median(urlP), "loaded");
    std::sort(timeline.begin(), timeline.end());
    std::printf("the start of vornix URL, median ms from the process's start (of %d runs)\n", runs);
    double before = 0;
    for (const auto& [at, step] : timeline) {
        std::printf("  %-34s %9.1f ms  %+8.1f ms\n", step.c_str(), at, at - before);
        before = at;
    }
    return 0;
}
