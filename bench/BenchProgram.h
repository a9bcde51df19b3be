#pragma once
// The program started as a process of its own and watched from inside: a
// benchmark runs itself in a child mode that runs the program's entry with
// signal emission hooks, and the child says what happened, one line per
// event on stdout ("painted", "loaded", "pss 123456"). The parent starts
// the child in a fresh home and notes when each line arrived.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "bench/BenchClock.h"
#include "bench/BenchHome.h"
#include "support/ProcessTree.h"

extern char** environ;

namespace bench {

// ---- In the child ----------------------------------------------------------

inline void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

inline void After(int ms, std::function<void()> then)
{
    g_timeout_add(ms, [](gpointer data) -> gboolean {
        std::unique_ptr<std::function<void()>> f(static_cast<std::function<void()>*>(data));
        (*f)();
        return G_SOURCE_REMOVE;
    }, new std::function<void()>(std::move(then)));
}

namespace detail {
inline bool g_painted = false;
inline std::string g_awaited;
inline std::function<void()> g_onLoaded;

// The first window mapped is the main window: its first draw is the first
// paint. (GTK emits "draw" only to windows that have handlers.)
inline gboolean MapHook(GSignalInvocationHint*, guint, const GValue* params, gpointer)
{
    auto* window = static_cast<GObject*>(g_value_get_object(&params[0]));
    if (!GTK_IS_WINDOW(window)) return TRUE;
    g_signal_connect(window, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer) -> gboolean {
        if (!g_painted) Say("painted");
        g_painted = true;
        return FALSE;
    }), nullptr);
    return FALSE;  // once
}

inline gboolean LoadHook(GSignalInvocationHint*, guint, const GValue* params, gpointer)
{
    auto* view = WEBKIT_WEB_VIEW(g_value_get_object(&params[0]));
    if (g_value_get_enum(&params[1]) != WEBKIT_LOAD_FINISHED) return TRUE;
    const char* uri = webkit_web_view_get_uri(view);
    if (!g_onLoaded || !uri || std::string(uri).rfind(g_awaited, 0) != 0) return TRUE;
    auto then = std::move(g_onLoaded);
    g_onLoaded = nullptr;
    then();
    return TRUE;
}
}  // namespace detail

// Says "painted" at the main window's first draw, and lets AwaitLoad see
// every view's load event. Before the program's entry runs.
inline void WatchProgram()
{
    // Signals exist once their classes do.
    g_type_class_ref(GTK_TYPE_WINDOW);
    g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, detail::MapHook, nullptr, nullptr);
    g_type_class_ref(WEBKIT_TYPE_WEB_VIEW);
    g_signal_add_emission_hook(g_signal_lookup("load-changed", WEBKIT_TYPE_WEB_VIEW), 0, detail::LoadHook, nullptr,
                               nullptr);
}

// Calls `loaded` once, at the load event of the first page whose address
// starts with `prefix`; replaces the wait before.
inline void AwaitLoad(const std::string& prefix, std::function<void()> loaded)
{
    detail::g_awaited = prefix;
    detail::g_onLoaded = std::move(loaded);
}

// ---- In the parent ---------------------------------------------------------

// What one start reported: the time each event line arrived, in ms from
// the process's start, and the values of the lines that carry some.
struct Start {
    std::map<std::string, double> at;
    std::map<std::string, std::vector<double>> values;
    bool Has(const std::string& event) const { return at.count(event) > 0; }
};

// Ends `root` and every process it started (the engine's web and network
// processes outlive their program for a while), and waits until all are
// gone: what one start leaves running would slow the next.
inline void EndTree(pid_t root)
{
    const std::vector<int> tree = test::Descendants(test::Processes(false), root);
    kill(root, SIGKILL);
    for (int pid : tree) kill(pid, SIGKILL);
    int status = 0;
    waitpid(root, &status, 0);
    // The others are no children of ours: whoever adopted them reaps them.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    for (int pid : tree)
        while (test::Running(pid) && Clock::now() < deadline) usleep(2000);
}

// Starts `args` in a fresh home, once `prepare` has had its say about that
// home, and reads its lines until `last` or its end (or ten minutes: a busy
// machine).
inline Start Run(std::vector<std::string> args, const std::string& last,
                 const std::function<void(const BenchHome&)>& prepare = {})
{
    BenchHome home;
    if (prepare) prepare(home);
    Start start;
    int out[2];
    if (pipe(out) != 0) return start;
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
    if (!failed) {
        std::string text;
        const auto deadline = t0 + std::chrono::minutes(10);
        while (!start.Has(last) && Clock::now() < deadline) {
            pollfd p{out[0], POLLIN, 0};
            if (poll(&p, 1, 1000) <= 0) continue;
            char buffer[256];
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            const double ms = MsSince(t0);
            text.append(buffer, n);
            for (size_t end; (end = text.find('\n')) != std::string::npos; text.erase(0, end + 1)) {
                std::istringstream line(text.substr(0, end));
                std::string event;
                line >> event;
                start.at.emplace(event, ms);
                for (double v; line >> v;) start.values[event].push_back(v);
            }
        }
        EndTree(pid);
    }
    close(out[0]);
    return start;
}

// Each event of a start with the time it came (and its values) on stderr.
inline void Report(int run, const char* name, const Start& s)
{
    std::fprintf(stderr, "run %d, %s:", run, name);
    for (const auto& [event, ms] : s.at) {
        std::fprintf(stderr, " %s at %.0f ms", event.c_str(), ms);
        if (!s.values.count(event)) continue;
        const std::vector<double>& v = s.values.at(event);
        std::fprintf(stderr, " [");
        for (size_t k = 0; k < v.size(); ++k) std::fprintf(stderr, k ? " %.0f" : "%.0f", v[k]);
        std::fprintf(stderr, "]");
    }
    std::fprintf(stderr, "\n");
}

}  // namespace bench
