#pragma once
// Programs started as a user starts them, in a sandbox of the test's own:
// the build tree's, and the installed one (`cmake --install` into a
// temporary prefix).
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/Fixtures.h"

namespace test {

struct ProgramEnd {
    int exitCode = -1;  // -1: still running when the wait ended; 128 + n: ended by signal n
    std::string errors;  // what it wrote to stderr
    std::string output;  // what it wrote to stdout
};

// An RGB pixel as 0xRRGGBB.
using Rgb = unsigned;

using Lines = std::vector<std::string>;
bool Contains(const Lines& lines, const std::string& line);
// How many of the lines start with `prefix`.
long CountOf(const Lines& lines, const std::string& prefix);

// Where programs start as a user starts them: a fresh home folder, a
// session bus of the test's own (so a single instance and the
// accessibility bus are the test's alone) and a working folder that is
// neither the home nor the build tree.
class ProgramSandbox {
public:
    ProgramSandbox();
    virtual ~ProgramSandbox();
    ProgramSandbox(const ProgramSandbox&) = delete;
    ProgramSandbox& operator=(const ProgramSandbox&) = delete;

    // False (with the reason in Failure()) when the bus or the setup failed.
    bool Ready() const { return failure_.empty(); }
    const std::string& Failure() const { return failure_; }

    fs::path Home() const { return home_.Path(); }
    fs::path WorkFolder() const { return work_.Path(); }
    // Gives the working folder what a user's folder of the built program
    // holds: the source tree's themes and a setting.ini naming the default.
    void HoldThemes() const;
    std::string SessionBus() const { return bus_; }

    // Starts `program` (a path, or a name found on the sandbox's PATH)
    // with `args` from the working folder, with the accessibility bridge
    // on; ended with the sandbox.
    pid_t Start(const std::string& program, const std::vector<std::string>& args);
    // Starts and waits up to `ms` for the end.
    ProgramEnd Run(const std::string& program, const std::vector<std::string>& args, int ms = 60000);
    // Waits up to `ms` for `pid` to end, reaping it: its exit code and what
    // it wrote, as Run gives them.
    ProgramEnd WaitForEnd(pid_t pid, int ms = 60000);
    // Whether `pid` has ended (reaping it).
    bool Ended(pid_t pid);

    // The accessible tree of `pid` as "role<TAB>name" lines, read over
    // AT-SPI by tests/desktop/atspi_tree.py; with `showingOnly`, only what
    // is on the screen.
    std::vector<std::string> AccessibleTree(pid_t pid, bool showingOnly = false);
    // Waits up to a minute until the accessible tree of `pid` (of what is on
    // the screen, with `showingOnly`) is as `wanted` says; the last tree read.
    Lines WaitForAccessible(pid_t pid, const std::function<bool(const Lines& tree)>& wanted, bool showingOnly = false);
    // Activates the accessible object of `pid` named `name`; true on success.
    bool ActivateAccessible(pid_t pid, const std::string& name);
    // The text that the accessible object of `pid` named `name` holds (an
    // edit box's), as a screen reader reads it; "" when there is none.
    std::string AccessibleText(pid_t pid, const std::string& name);

protected:
    // The environment of the programs started here.
    virtual std::vector<std::string> Environment() const;
    // Runs a setup command in the working folder; its output, and its exit
    // code in `status` (-1 when it did not start or did not exit).
    std::string Capture(const std::vector<std::string>& argv, int& status) const;
    std::string failure_;

private:
    TempDir home_, work_;
    std::string bus_;
    pid_t busPid_ = -1;
    std::vector<pid_t> started_;  // in the order started; ended ones stay
    std::vector<pid_t> running_;  // what the sandbox ends when it goes
};

// The program as a user installs it: `cmake --install` into a temporary
// prefix, started in a sandbox whose PATH and data folders find the
// installed programs and desktop entries first.
class InstalledProgram : public ProgramSandbox {
public:
    InstalledProgram();

    fs::path Prefix() const { return prefix_.Path(); }
    // $XDG_DATA_HOME/vornix of the fresh home.
    fs::path UserFolder() const { return Home() / ".local/share/vornix"; }

protected:
    std::vector<std::string> Environment() const override;

private:
    TempDir prefix_;
};

// The top-level window of `pid` that is on the screen and at least as
// large as `minWidth` x `minHeight`, waiting up to 60 s; 0 if none came.
unsigned long WaitForWindowOf(pid_t pid, int minWidth = 200, int minHeight = 100);
// Every top-level window of `pid` on the screen now, of any size.
std::vector<unsigned long> WindowsOf(pid_t pid);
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
