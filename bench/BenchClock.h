#pragma once
// Time and the main loop for the benchmarks: milliseconds since a moment,
// the median of a set of figures, and running the loop until something
// holds or for a while.
#include <algorithm>
#include <chrono>
#include <vector>

#include <glib.h>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double MsSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The middle figure (the upper of the two middle ones); -1 for none.
inline double Median(std::vector<double> v)
{
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs the main loop until `done` holds; false after `timeout`.
template <class F>
bool RunUntil(F done, std::chrono::seconds timeout = std::chrono::seconds(30))
{
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        g_main_context_iteration(nullptr, TRUE);
    }
    return true;
}

// Runs the main loop for `ms` milliseconds.
inline void RunFor(int ms)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    const guint tick = g_timeout_add(10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (Clock::now() < end) g_main_context_iteration(nullptr, TRUE);
    g_source_remove(tick);
}

}  // namespace bench
