#pragma once
// A real window manager (openbox) on the test display, for tests of what a
// window manager decides: window geometry, moves, resizes, focus, stacking.
// Started by the constructor, which returns once it manages the screen;
// stopped by the destructor.
#include <sys/types.h>

#include <string>

#include <gtkmm/window.h>

class TForm;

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

// A window's place on the screen and its size, as the X server reports
// them (not as the toolkit last heard).
struct ScreenGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenGeometry&) const = default;
};
ScreenGeometry GeometryOf(Gtk::Window& window);
// Whether X shows the window: it and every window around it (the window
// manager's frame) are mapped.
bool Viewable(Gtk::Window& window);

// Shows `form` and waits until the window manager has mapped it at the size
// the form holds and made it active; false if it did not in time.
bool ShowManaged(TForm& form);

// Paints the desktop (the root window, where no window covers it) in one
// colour, 0x00BBGGRR like TColor.
void SetDesktopColor(unsigned long color);

// A top-level window of the display, of any program, titled `title`; 0 if
// none is.
unsigned long WindowTitled(const std::string& title);

// The window the window manager names active (_NET_ACTIVE_WINDOW), or 0.
unsigned long ActiveWindow();

// A window of another program on the test display (xmessage), shown at
// (x, y) and managed by the window manager when the constructor returns.
class OtherProgramWindow {
public:
    OtherProgramWindow(int x, int y);
    ~OtherProgramWindow();
    OtherProgramWindow(const OtherProgramWindow&) = delete;
    OtherProgramWindow& operator=(const OtherProgramWindow&) = delete;

    // Its top-level window as the window manager lists it; 0 if it failed.
    unsigned long Handle() const { return handle_; }

private:
    pid_t pid_ = -1;
    unsigned long handle_ = 0;
};

}  // namespace test

// Skips a test where no window manager can be started (openbox is installed
// by the test command).
#define REQUIRE_WINDOW_MANAGER(wm)                                                    \
    do {                                                                             \
        if (!(wm).Running()) GTEST_SKIP() << "needs a window manager (openbox)";     \
    } while (0)
