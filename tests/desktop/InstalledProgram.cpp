#include "desktop/InstalledProgram.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    if (out != -1) posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    if (err != -1) posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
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
std::string Capture(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& cwd,
                    int& status)
{
    int pipe_[2];
    status = -1;
    if (pipe(pipe_) != 0) return "";
    const pid_t pid = Spawn(argv, env, cwd, pipe_[1], -1);
    close(pipe_[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while (pid > 0 && (n = read(pipe_[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
    close(pipe_[0]);
    int raw = 0;
    if (pid > 0 && waitpid(pid, &raw, 0) == pid && WIFEXITED(raw)) status = WEXITSTATUS(raw);
    return text;
}

void Stop(pid_t pid)
{
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (!WaitUntil([pid] { return waitpid(pid, nullptr, WNOHANG) != 0; }, 5000)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

Display* XDisplay()
{
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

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
Window FindWindow(pid_t pid, int minWidth, int minHeight)
{
    Display* dpy = XDisplay();
    std::vector<Window> pending{DefaultRootWindow(dpy)};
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
                    attributes.width >= minWidth && attributes.height >= minHeight) {
                    const Window found = children[i];
                    XFree(children);
                    return found;
                }
                next.push_back(children[i]);
            }
            if (children) XFree(children);
        }
        pending.swap(next);
    }
    return 0;
}

}  // namespace

InstalledProgram::InstalledProgram()
{
    int status = -1;
    const std::string log = Capture({VORNIX_CMAKE, "--install", VORNIX_BINARY_DIR, "--prefix", Prefix().string()},
                                    Environment(), work_.Path(), status);
    if (status != 0) {
        failure_ = "cmake --install failed: " + log;
        return;
    }
    int pipe_[2];
    if (pipe(pipe_) != 0) {
        failure_ = "no pipe";
        return;
    }
    fcntl(pipe_[0], F_SETFD, FD_CLOEXEC);
    busPid_ = Spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, Environment(), work_.Path(),
                    pipe_[1], -1);
    close(pipe_[1]);
    char c;
    while (busPid_ > 0 && read(pipe_[0], &c, 1) == 1 && c != '\n') bus_ += c;
    close(pipe_[0]);
    if (bus_.empty()) failure_ = "no session bus (dbus-daemon)";
}

InstalledProgram::~InstalledProgram()
{
    for (pid_t pid : started_) Stop(pid);
    Stop(busPid_);
}

std::vector<std::string> InstalledProgram::Environment() const
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (Inherited(*e)) env.emplace_back(*e);
    env.push_back("HOME=" + Home().string());
    // The desktop finds the installed entry and program as a user's would.
    env.push_back("XDG_DATA_DIRS=" + (Prefix() / "share").string() + ":/usr/local/share:/usr/share");
    env.push_back("PATH=" + (Prefix() / "bin").string() + ":/usr/local/bin:/usr/bin:/bin");
    if (!bus_.empty()) env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus_);
    return env;
}

pid_t InstalledProgram::Start(const std::string& program, const std::vector<std::string>& args)
{
    // A bare name is the installed program's, as the PATH of the child
    // finds it (the lookup searches the test's own PATH).
    const fs::path installed = Prefix() / "bin" / program;
    std::vector<std::string> argv{program.find('/') == std::string::npos && fs::exists(installed) ? installed.string() : program};
    argv.insert(argv.end(), args.begin(), args.end());
    const int err = open((work_.Path() / ("stderr-" + std::to_string(started_.size()))).c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t pid = Spawn(argv, Environment(), work_.Path(), -1, err);
    if (err != -1) close(err);
    if (pid > 0) started_.push_back(pid);
    return pid;
}

ProgramEnd InstalledProgram::Run(const std::string& program, const std::vector<std::string>& args, int ms)
{
    const size_t index = started_.size();
    const pid_t pid = Start(program, args);
    ProgramEnd end;
    int raw = 0;
    if (pid > 0 && WaitUntil([&] { return waitpid(pid, &raw, WNOHANG) == pid; }, ms)) {
        started_.erase(started_.begin() + index);
        end.exitCode = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    end.errors = ReadFile(work_.Path() / ("stderr-" + std::to_string(index)));
    return end;
}

bool InstalledProgram::Ended(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == pid; }

std::vector<std::string> InstalledProgram::AccessibleTree(pid_t pid, bool showingOnly)
{
    int status = -1;
    std::vector<std::string> argv{kPython, (SourceDir() / "tests/desktop/atspi_tree.py").string(), std::to_string(pid)};
    if (showingOnly) argv.push_back("--showing");
    std::istringstream text(Capture(argv, Environment(), work_.Path(), status));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        // Without the depth: "role<TAB>name".
        const auto tab = line.find('\t');
        lines.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
    }
    return lines;
}

bool InstalledProgram::ActivateAccessible(pid_t pid, const std::string& name)
{
    int status = -1;
    Capture({kPython, (SourceDir() / "tests/desktop/atspi_tree.py").string(), std::to_string(pid), "--click", name},
            Environment(), work_.Path(), status);
    return status == 0;
}

unsigned long WaitForWindowOf(pid_t pid, int minWidth, int minHeight)
{
    Window found = 0;
    WaitUntil([&] { return (found = FindWindow(pid, minWidth, minHeight)) != 0; }, 60000);
    return found;
}

WindowPixels CaptureWindow(unsigned long window)
{
    WindowPixels shot;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(XDisplay(), window, &attributes)) return shot;
    XImage* image = XGetImage(XDisplay(), window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return shot;
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.pixels.reserve(static_cast<size_t>(shot.width) * shot.height);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) shot.pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return shot;
}

void WindowOrigin(unsigned long window, int& x, int& y)
{
    Window child;
    XTranslateCoordinates(XDisplay(), window, DefaultRootWindow(XDisplay()), 0, 0, &x, &y, &child);
}

bool WindowViewable(unsigned long window)
{
    XWindowAttributes attributes{};
    XSync(XDisplay(), False);
    return XGetWindowAttributes(XDisplay(), window, &attributes) && attributes.map_state == IsViewable;
}

void IconifyWindow(unsigned long window)
{
    XIconifyWindow(XDisplay(), window, DefaultScreen(XDisplay()));
    XFlush(XDisplay());
}

}  // namespace test
