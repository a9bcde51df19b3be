// Start-up: the time from starting the process to the start page's load
// finished, for the program (its whole start: main window, about box, first
// tab) and for a bare WebKitGTK window loading the same page through the
// same scheme (bare_start_page, given the page the program makes with no
// favorites), started the same way, alternately, in the
// same run. Prints the medians and their ratio. Run on a display, e.g.
//   xvfb-run -a build/bench/bench_startup [runs]
// (as root in a container, with WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <webkit2/webkit2.h>

#include "app/MAIN.h"
#include "app/Program.h"
#include "app/StartPage.h"
#include "bench/BenchHome.h"
#include "browsing/CHILDWIN.h"
#include "platform/Application.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;

// The program's start as main() runs it, reporting the first tab's load.
int RunProgramChild(int argc, char** argv)
{
    TApplication& app = Application();
    app.Initialize(argc, argv);
    app.Title = kAppTitle;
    TMainForm* main = OpenProgramWindows();
    g_signal_connect(main->ViewList[0]->WebBrowser1.Application(), "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                         if (event != WEBKIT_LOAD_FINISHED) return;
                         std::printf("loaded\n");
                         std::fflush(stdout);
                         _exit(0);
                     }),
                     nullptr);
    app.Run();
    return 1;
}

// Starts `argv` and waits for its "loaded": milliseconds, or -1.
double TimeToLoaded(std::vector<std::string> args)
{
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto t0 = Clock::now();
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    double ms = -1;
    if (!failed) {
        std::string text;
        char buffer[64];
        ssize_t n;
        while (text.find("loaded\n") == std::string::npos && (n = read(out[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, n);
        if (text.find("loaded\n") != std::string::npos)
            ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(out[0]);
    return ms;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--program") == 0) return RunProgramChild(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    BenchHome home;
    // The program reads its themes and icons from the working folder.
    fs::current_path(VORNIX_SOURCE_DIR);
    const std::string self = fs::canonical("/proc/self/exe").string();
    const std::string bare = (fs::path(self).parent_path() / "bare_start_page").string();
    const std::string page = (home.Path() / "start.html").string();
    {
        std::FILE* file = std::fopen(page.c_str(), "wb");
        const std::string html = StartPageHtml(StartPageContent{});
        if (!file || std::fwrite(html.data(), 1, html.size(), file) != html.size() || std::fclose(file) != 0) return 1;
    }
    std::vector<double> program, baseline;
    // Warm both up once (the file cache), then alternate.
    TimeToLoaded({self, "--program"});
    TimeToLoaded({bare, page});
    for (int i = 0; i < runs; ++i) {
        program.push_back(TimeToLoaded({self, "--program"}));
        baseline.push_back(TimeToLoaded({bare, page}));
    }
    if (std::count(program.begin(), program.end(), -1.0) || std::count(baseline.begin(), baseline.end(), -1.0)) {
        std::fprintf(stderr, "bench_startup: a start did not load its page\n");
        return 1;
    }
    const double p = Median(program), b = Median(baseline);
    std::printf("process start to start page loaded (median of %d)\n", runs);
    std::printf("  vornix                 %8.1f ms\n", p);
    std::printf("  bare WebKitGTK window  %8.1f ms\n", b);
    std::printf("  ratio                  %8.2f x (goal: at most 1.1 x)\n", p / b);
    return 0;
}
