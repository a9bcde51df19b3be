#pragma once
// The program as a user installs and starts it: `cmake --install` into a
// temporary prefix, a fresh home folder, a session bus of the test's own
// (so its single instance and its accessibility bus are the test's alone)
// and a working folder that is neither the home nor the build tree.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/Fixtures.h"

namespace test {

struct ProgramEnd {
    int exitCode = -1;  // -1: still running when the wait ended
    std::string errors;  // what it wrote to stderr
};

// An RGB pixel as 0xRRGGBB.
using Rgb = unsigned;

class InstalledProgram {
public:
    InstalledProgram();
    ~InstalledProgram();
    InstalledProgram(const InstalledProgram&) = delete;
    InstalledProgram& operator=(const InstalledProgram&) = delete;

    // False (with the reason in Failure()) when the install or the bus failed.
    bool Ready() const { return failure_.empty(); }
    const std::string& Failure() const { return failure_; }

    fs::path Prefix() const { return prefix_.Path(); }
    fs::path Home() const { return home_.Path(); }
    // $XDG_DATA_HOME/vornix of the fresh home.
    fs::path UserFolder() const { return home_.Path() / ".local/share/vornix"; }
    std::string SessionBus() const { return bus_; }

    // Starts `program` (a path, or a name found in the prefix's bin folder
    // first) with `args` from the working folder, with the accessibility
    // bridge on; ended with the fixture.
    pid_t Start(const std::string& program, const std::vector<std::string>& args);
    // Starts and waits up to `ms` for the end.
    ProgramEnd Run(const std::string& program, const std::vector<std::string>& args, int ms = 60000);
    // Whether `pid` has ended (reaping it).
    bool Ended(pid_t pid);

    // The accessible tree of `pid` as "role<TAB>name" lines, read over
    // AT-SPI by tests/desktop/atspi_tree.py; with `showingOnly`, only what
    // is on the screen.
    std::vector<std::string> AccessibleTree(pid_t pid, bool showingOnly = false);
    // Activates the accessible object of `pid` named `name`; true on success.
    bool ActivateAccessible(pid_t pid, const std::string& name);

private:
    std::vector<std::string> Environment() const;
    TempDir prefix_, home_, work_;
    std::string bus_;
    pid_t busPid_ = -1;
    std::vector<pid_t> started_;
    std::string failure_;
};

// The top-level window of `pid` that is on the screen and at least as
// large as `minWidth` x `minHeight`, waiting up to 60 s; 0 if none came.
unsigned long WaitForWindowOf(pid_t pid, int minWidth = 200, int minHeight = 100);
// The window's pixels as its screen shows them, row by row.
struct WindowPixels {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
WindowPixels CaptureWindow(unsigned long window);
// Where the window's top left corner lies on the screen.
void WindowOrigin(unsigned long window, int& x, int& y);
// Whether the window is shown (mapped and viewable), not minimised.
bool WindowViewable(unsigned long window);
// Asks the window manager to minimise the window, as its button does.
void IconifyWindow(unsigned long window);

}  // namespace test
