#include "support/WaitUntil.h"

#include <chrono>

#include <glib.h>

namespace test {

namespace {

// Wakes the main loop every 10 ms while it lives, so a condition changed by
// another thread is seen too.
class Tick {
public:
    Tick() : id_(g_timeout_add(10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr)) {}
    ~Tick() { g_source_remove(id_); }
    Tick(const Tick&) = delete;
    Tick& operator=(const Tick&) = delete;

private:
    guint id_;
};

}  // namespace

bool WaitUntil(const std::function<bool()>& done, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    const Tick tick;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        g_main_context_iteration(nullptr, TRUE);
    }
    return true;
}

}  // namespace test
