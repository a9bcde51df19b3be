/*
 * Starts programs as child processes in a private home, working folder and session bus, and
 * observes them from outside through X11 and an accessibility script. Every child goes through
 * Spawn: CaptureIn reads a helper's output over a pipe, while Start sends a program's output to
 * numbered files that WaitForEnd reads back. The sandbox's constructor must bring up the bus
 * first, because Environment() hands its address to whatever starts later. Pids stay in running_
 * until they are reaped, and the destructor stops what is left. The window functions at the end
 * share one X connection and find a program's windows by the pid they carry.
 */
#include "desktop/InstalledProgram.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <sstream>

#include "support/WaitUntil.h"

extern char** environ;

namespace test {

namespace {

// Debian's Python, whose modules hold pyatspi (not another one on the PATH).
constexpr const char* kPython = "/usr/bin/python3";

// What the child's environment drops from the test's own: the home, the
// user's folders and bus, and the switch that keeps the accessibility
// bridge off in the other tests.
bool Inherited(const std::string& entry)
{
    // Entries are compared as prefixes: "XDG_" has no "=", so it drops XDG_RUNTIME_DIR and
    // XDG_DATA_HOME alike. PATH is dropped because Environment() appends its own, and a name must
    // not appear twice.
    static const char* const kDropped[] = {"HOME=", "XDG_", "DBUS_SESSION_BUS_ADDRESS=", "NO_AT_BRIDGE=", "PATH="};
    for (const char* prefix : kDropped)
        if (entry.rfind(prefix, 0) == 0) return false;
    return true;
}

// Starts `argv` in `cwd` with `env`; stdout to `out` and stderr to `err`
// when they are not -1. -1 when it could not start.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& cwd, int out,
            int err)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The folder is changed in the child alone; the test's own working directory stays as it is.
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    // The duplicate made by dup2 does not inherit close-on-exec, so a file opened with O_CLOEXEC
    // still reaches the child as its stdout or stderr.
    if (out != -1) posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    if (err != -1) posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    // These arrays only borrow the characters of `argv` and `env`, and each must end in a null
    // pointer.
    std::vector<char*> args, vars;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
    args.push_back(nullptr);
    vars.push_back(nullptr);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), vars.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Runs `argv` to its end and returns what it printed; `status` gets its
// exit code (-1 when it did not start or did not exit).
std::string CaptureIn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& cwd,
                      int& status)
{
    int pipe_[2];
    status = -1;
    if (pipe(pipe_) != 0) return "";
    const pid_t pid = Spawn(argv, env, cwd, pipe_[1], -1);
    // The test's copy of the write end has to go before reading, or read() would never report the
    // end of the output.
    close(pipe_[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while (pid > 0 && (n = read(pipe_[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
    close(pipe_[0]);
    int raw = 0;
    // Waiting comes after the pipe is drained, so a child that prints more than the pipe holds
    // cannot block. An end by signal leaves `status` at -1.
    if (pid > 0 && waitpid(pid, &raw, 0) == pid && WIFEXITED(raw)) status = WEXITSTATUS(raw);
    return text;
}

void Stop(pid_t pid)
{
    // To kill(), 0 means the whole process group and -1 every process it may signal, so a pid from
    // a failed start must stop here.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    // Any result but 0 ends the wait: the pid when the child is reaped, or -1 when there is no
    // such child left. SIGKILL follows only after five seconds of no end.
    if (!WaitUntil([pid] { return waitpid(pid, nullptr, WNOHANG) != 0; }, 5000)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

Display* XDisplay()
{
    // Opened at the first call and kept for the life of the test process.
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

// Returns -1 when the property is absent or is not a single 32-bit cardinal. Xlib delivers format
// 32 items as longs, even where a long has 64 bits, hence the cast.
long CardinalProperty(Window window, const char* name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long value = -1;
    if (XGetWindowProperty(XDisplay(), window, XInternAtom(XDisplay(), name, False), 0, 1, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data && count == 1 && format == 32)
        value = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return value;
}

// Searches the root's children and their children (a reparenting window
// manager puts a frame between).
std::vector<Window> FindWindows(pid_t pid, int minWidth, int minHeight)
{
    Display* dpy = XDisplay();
    std::vector<Window> found;
    std::vector<Window> pending{DefaultRootWindow(dpy)};
    // Goes breadth first, at most three levels below the root. A window that matches is not
    // searched further, so its own children are not reported beside it.
    for (int level = 0; level < 3 && !pending.empty(); ++level) {
        std::vector<Window> next;
        for (Window parent : pending) {
            Window root, up, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(dpy, parent, &root, &up, &children, &count)) continue;
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes attributes{};
                if (CardinalProperty(children[i], "_NET_WM_PID") == pid &&
                    XGetWindowAttributes(dpy, children[i], &attributes) && attributes.map_state == IsViewable &&
                    attributes.width >= minWidth && attributes.height >= minHeight)
                    found.push_back(children[i]);
                else
                    next.push_back(children[i]);
            }
            if (children) XFree(children);
        }
        pending.swap(next);
    }
    return found;
}

}  // namespace

ProgramSandbox::ProgramSandbox()
{
    int pipe_[2];
    if (pipe(pipe_) != 0) {
        failure_ = "no pipe";
        return;
    }
    // Keeps the read end out of the daemon, which is to hold only the writing side.
    fcntl(pipe_[0], F_SETFD, FD_CLOEXEC);
    busPid_ = Spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, ProgramSandbox::Environment(),
                    work_.Path(), pipe_[1], -1);
    // With this copy closed, a daemon that dies before printing ends the loop below instead of
    // hanging it. The address is read byte by byte up to the newline, since the daemon keeps
    // running and its output does not end.
    close(pipe_[1]);
    char c;
    while (busPid_ > 0 && read(pipe_[0], &c, 1) == 1 && c != '\n') bus_ += c;
    close(pipe_[0]);
    if (bus_.empty()) failure_ = "no session bus (dbus-daemon)";
}

ProgramSandbox::~ProgramSandbox()
{
    // Programs are stopped before the bus they use; the temporary folders, being members, go only
    // after this body.
    for (pid_t pid : running_) Stop(pid);
    Stop(busPid_);
}

void ProgramSandbox::HoldThemes() const
{
    // Call it once per sandbox: without an overwrite option, fs::copy throws on files that are
    // already there.
    fs::copy(SourceDir() / "resources", WorkFolder() / "resources", fs::copy_options::recursive);
    WriteFile(WorkFolder() / "setting.ini", "[Theme]\r\nDir=default\r\n");
}

std::vector<std::string> ProgramSandbox::Environment() const
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (Inherited(*e)) env.emplace_back(*e);
    env.push_back("HOME=" + Home().string());
    env.push_back("PATH=/usr/local/bin:/usr/bin:/bin");
    if (!bus_.empty()) env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus_);
    return env;
}

std::string ProgramSandbox::Capture(const std::vector<std::string>& argv, int& status) const
{
    return CaptureIn(argv, Environment(), work_.Path(), status);
}

pid_t ProgramSandbox::Start(const std::string& program, const std::vector<std::string>& args)
{
    // The display names the accessibility bus a program finds first; a bus
    // an earlier test's process started there has gone with that process.
    // The program is to find the one of the sandbox's own session bus.
    XDeleteProperty(XDisplay(), DefaultRootWindow(XDisplay()), XInternAtom(XDisplay(), "AT_SPI_BUS", False));
    // Xlib buffers requests, so the deletion must be pushed out before the program starts.
    XFlush(XDisplay());
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    // The program's index in started_ names its files: the first writes stdout-0 and stderr-0, the
    // second stdout-1 and stderr-1.
    const std::string n = std::to_string(started_.size());
    const auto file = [&](const char* name) {
        return open((work_.Path() / (name + n)).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    };
    const int out = file("stdout-"), err = file("stderr-");
    std::vector<std::string> env = Environment();
    // The lookup of a bare name searches the child's PATH, not the test's.
    for (const std::string& entry : env) {
        // A program given with a slash is used as it is. For a bare name the first folder with an
        // executable of that name wins.
        if (entry.rfind("PATH=", 0) != 0 || program.find('/') != std::string::npos) continue;
        std::stringstream folders(entry.substr(5));
        for (std::string folder; std::getline(folders, folder, ':');)
            if (access((fs::path(folder) / program).c_str(), X_OK) == 0) {
                argv[0] = (fs::path(folder) / program).string();
                break;
            }
    }
    const pid_t pid = Spawn(argv, env, work_.Path(), out, err);
    if (out != -1) close(out);
    if (err != -1) close(err);
    // A failed start is recorded too, as -1, so that indexes and file numbers stay in step.
    started_.push_back(pid);
    if (pid > 0) running_.push_back(pid);
    return pid;
}

ProgramEnd ProgramSandbox::WaitForEnd(pid_t pid, int ms)
{
    ProgramEnd end;
    int raw = 0;
    if (pid > 0 && WaitUntil([&] { return waitpid(pid, &raw, WNOHANG) == pid; }, ms)) {
        running_.erase(std::remove(running_.begin(), running_.end(), pid), running_.end());
        // A program killed by SIGKILL (9) gives 137. When the wait runs out this is skipped:
        // exitCode stays -1, the pid stays in running_, and the output so far is still returned.
        end.exitCode = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    const auto index = std::to_string(std::find(started_.begin(), started_.end(), pid) - started_.begin());
    end.output = ReadFile(work_.Path() / ("stdout-" + index));
    end.errors = ReadFile(work_.Path() / ("stderr-" + index));
    return end;
}

ProgramEnd ProgramSandbox::Run(const std::string& program, const std::vector<std::string>& args, int ms)
{
    return WaitForEnd(Start(program, args), ms);
}

bool ProgramSandbox::Ended(pid_t pid)
{
    // waitpid reaps the child, so true comes only from the call that sees the end; asking again
    // about the same pid gives false.
    if (waitpid(pid, nullptr, WNOHANG) != pid) return false;
    // Once reaped, the number may be given to another process, so the destructor must not signal
    // it.
    running_.erase(std::remove(running_.begin(), running_.end(), pid), running_.end());
    return true;
}

std::vector<std::string> ProgramSandbox::AccessibleTree(pid_t pid, bool showingOnly)
{
    int status = -1;
    std::vector<std::string> argv{kPython, (SourceDir() / "tests/desktop/atspi_tree.py").string(), std::to_string(pid)};
    if (showingOnly) argv.push_back("--showing");
    std::istringstream text(Capture(argv, status));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        // Without the depth: "role<TAB>name".
        const auto tab = line.find('\t');
        // Cuts at the first tab only: "2<TAB>page tab<TAB>one" becomes "page tab<TAB>one".
        lines.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
    }
    return lines;
}

Lines ProgramSandbox::WaitForAccessible(pid_t pid, const std::function<bool(const Lines& tree)>& wanted,
                                        bool showingOnly)
{
    Lines tree;
    // The result of the wait is not passed on, so callers check the returned tree themselves.
    WaitUntil([&] { return wanted(tree = AccessibleTree(pid, showingOnly)); }, 60000);
    return tree;
}

bool ProgramSandbox::ActivateAccessible(pid_t pid, const std::string& name)
{
    int status = -1;
    Capture({kPython, (SourceDir() / "tests/desktop/atspi_tree.py").string(), std::to_string(pid), "--click", name},
            status);
    return status == 0;
}

std::string ProgramSandbox::AccessibleText(pid_t pid, const std::string& name)
{
    int status = -1;
    std::string text = Capture(
        {kPython, (SourceDir() / "tests/desktop/atspi_tree.py").string(), std::to_string(pid), "--text", name}, status);
    // Takes off one newline only; others belong to the text.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return status == 0 ? text : std::string();
}

InstalledProgram::InstalledProgram()
{
    // Without a bus the first failure is kept and nothing is installed.
    if (!Ready()) return;
    int status = -1;
    const std::string log = Capture({VORNIX_CMAKE, "--install", VORNIX_BINARY_DIR, "--prefix", Prefix().string()}, status);
    if (status != 0) failure_ = "cmake --install failed: " + log;
}

std::vector<std::string> InstalledProgram::Environment() const
{
    std::vector<std::string> env = ProgramSandbox::Environment();
    // The desktop finds the installed entry and program as a user's would.
    for (std::string& entry : env)
        if (entry.rfind("PATH=", 0) == 0) entry = "PATH=" + (Prefix() / "bin").string() + ":/usr/local/bin:/usr/bin:/bin";
    // The inherited value was already dropped with the other XDG_ entries, so this is the only
    // one.
    env.push_back("XDG_DATA_DIRS=" + (Prefix() / "share").string() + ":/usr/local/share:/usr/share");
    return env;
}

unsigned long WaitForWindowOf(pid_t pid, int minWidth, int minHeight)
{
    std::vector<Window> found;
    WaitUntil([&] { return !(found = FindWindows(pid, minWidth, minHeight)).empty(); }, 60000);
    // The search goes level by level, so the front is a window nearest to the root.
    return found.empty() ? 0 : found.front();
}

std::vector<unsigned long> WindowsOf(pid_t pid)
{
    const std::vector<Window> found = FindWindows(pid, 1, 1);
    return {found.begin(), found.end()};
}

bool Contains(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

long CountOf(const Lines& lines, const std::string& prefix)
{
    // With the prefix "page tab<TAB>", "page tab<TAB>one" counts and "page tab list<TAB>" does
    // not.
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

WindowPixels CaptureWindow(unsigned long window)
{
    WindowPixels shot;
    XWindowAttributes attributes{};
    // A window that cannot be read gives an empty shot of width 0; At() must not be called on it.
    if (!XGetWindowAttributes(XDisplay(), window, &attributes)) return shot;
    XImage* image = XGetImage(XDisplay(), window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return shot;
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.pixels.reserve(static_cast<size_t>(shot.width) * shot.height);
    // The row order is what At() relies on: at width 800, pixel (3, 2) is at 2 * 800 + 3 = 1603.
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) shot.pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return shot;
}

void WindowOrigin(unsigned long window, int& x, int& y)
{
    Window child;
    // Translating the window's own (0, 0) to the root gives screen coordinates even when a window
    // manager's frame is its parent.
    XTranslateCoordinates(XDisplay(), window, DefaultRootWindow(XDisplay()), 0, 0, &x, &y, &child);
}

bool WindowViewable(unsigned long window)
{
    XWindowAttributes attributes{};
    XSync(XDisplay(), False);
    // IsViewable also requires every ancestor to be mapped, so a window inside an unmapped frame
    // counts as not shown.
    return XGetWindowAttributes(XDisplay(), window, &attributes) && attributes.map_state == IsViewable;
}

void IconifyWindow(unsigned long window)
{
    // This only sends a request to the root window; a window manager must be running to act on it.
    XIconifyWindow(XDisplay(), window, DefaultScreen(XDisplay()));
    XFlush(XDisplay());
}

}  // namespace test
