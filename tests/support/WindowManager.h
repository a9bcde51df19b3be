#pragma once
// A real window manager (openbox) on the test display, for tests of what a
// window manager decides: window geometry, moves, resizes, focus, stacking.
// Started by the constructor, which returns once it manages the screen;
// stopped by the destructor.
#include <sys/types.h>

namespace test {

class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool Running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

}  // namespace test

// Skips a test where no window manager can be started (openbox is installed
// by the test command).
#define REQUIRE_WINDOW_MANAGER(wm)                                                    \
    do {                                                                             \
        if (!(wm).Running()) GTEST_SKIP() << "needs a window manager (openbox)";     \
    } while (0)
