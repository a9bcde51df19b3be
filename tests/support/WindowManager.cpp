#include "support/WindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <csignal>
#include <string>
#include <vector>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/vcl/Form.h"
#include "support/WaitUntil.h"

namespace test {

namespace {

Display* XDisplay()
{
    return gdk_x11_display_get_xdisplay(gdk_display_get_default());
}

// Asks a program to end and waits for it. openbox can hang in its own exit
// (inside libX11, waiting for a lock it holds itself, when an event arrives
// while it closes the display): after a while it is killed.
void EndProcess(pid_t pid)
{
    kill(pid, SIGTERM);
    if (WaitUntil([pid] { return waitpid(pid, nullptr, WNOHANG) == pid; }, 5000)) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The windows a root window property lists.
std::vector<Window> RootWindows(const char* property, long max)
{
    Display* dpy = XDisplay();
    const Atom atom = XInternAtom(dpy, property, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Window> found;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), atom, 0, max, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32) {
        const auto* windows = reinterpret_cast<Window*>(data);
        found.assign(windows, windows + count);
    }
    if (data) XFree(data);
    return found;
}

// The window a running EWMH window manager names on the root window.
Window SupportingWindow()
{
    const auto found = RootWindows("_NET_SUPPORTING_WM_CHECK", 1);
    return found.size() == 1 ? found[0] : None;
}

std::string NetName(Window window)
{
    Display* dpy = XDisplay();
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* value = nullptr;
    std::string name;
    gdk_x11_display_error_trap_push(gdk_display_get_default());
    if (XGetWindowProperty(dpy, window, XInternAtom(dpy, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(dpy, "UTF8_STRING", False), &type, &format, &items, &left, &value) == Success &&
        value)
        name.assign(reinterpret_cast<const char*>(value), items);
    gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
    if (value) XFree(value);
    return name;
}

bool IsClass(Window window, const char* name)
{
    XClassHint hint{};
    if (!XGetClassHint(XDisplay(), window, &hint)) return false;
    const bool same = hint.res_class && std::string(hint.res_class) == name;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return same;
}

}  // namespace

WindowManager::WindowManager()
{
    if (!gdk_display_get_default()) return;
    // A window manager that ended leaves its check window's id on the root
    // window, and the X server gives the next client the same ids: forget it,
    // so only the new one's counts.
    Display* dpy = XDisplay();
    XDeleteProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False));
    XSync(dpy, False);
    pid_ = fork();
    if (pid_ == 0) {
        execlp("openbox", "openbox", "--replace", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid_ < 0) return;
    // Managing once it names a supporting window of its own.
    const bool up = WaitUntil(
        [&] {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return true;
            }
            return SupportingWindow() != None;
        },
        // A loaded machine may take a while to start it.
        20000);
    if (!up && pid_ > 0) {
        EndProcess(pid_);
        pid_ = -1;
    }
    // Let it take the windows that are already there.
    WaitUntil([] { return false; }, 100);
}

WindowManager::~WindowManager()
{
    if (pid_ <= 0) return;
    EndProcess(pid_);
    XSync(XDisplay(), False);
    WaitUntil([] { return false; }, 50);
}

void SetDesktopColor(unsigned long color)
{
    Display* dpy = XDisplay();
    const unsigned long r = color & 255, g = (color >> 8) & 255, b = (color >> 16) & 255;
    // A true-colour screen, as the tests' display is: the pixel is 0xRRGGBB.
    XSetWindowBackground(dpy, DefaultRootWindow(dpy), r << 16 | g << 8 | b);
    XClearWindow(dpy, DefaultRootWindow(dpy));
    XSync(dpy, False);
}

ScreenGeometry GeometryOf(Gtk::Window& window)
{
    auto gdkWindow = window.get_window();
    if (!gdkWindow) return {};
    Display* dpy = XDisplay();
    const Window xid = gdk_x11_window_get_xid(gdkWindow->gobj());
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(dpy, xid, &attributes)) return {};
    ScreenGeometry g;
    Window child = None;
    XTranslateCoordinates(dpy, xid, DefaultRootWindow(dpy), 0, 0, &g.x, &g.y, &child);
    g.width = attributes.width;
    g.height = attributes.height;
    return g;
}

bool Viewable(Gtk::Window& window)
{
    auto gdkWindow = window.get_window();
    if (!gdkWindow) return false;
    // Asked from the window's own events, also while it goes away: a window
    // X no longer knows is not shown.
    GdkDisplay* display = gdk_display_get_default();
    gdk_x11_display_error_trap_push(display);
    XWindowAttributes attributes{};
    const bool known = XGetWindowAttributes(XDisplay(), gdk_x11_window_get_xid(gdkWindow->gobj()), &attributes);
    const bool failed = gdk_x11_display_error_trap_pop(display) != 0;
    return known && !failed && attributes.map_state == IsViewable;
}

bool ShowManaged(TForm& form)
{
    form.Show();
    const bool shown = WaitUntil(
        [&] { return GeometryOf(form.Window()).width == form.Width() && form.Window().is_active(); }, 5000);
    // Let the first drawing and the window manager's late reports arrive.
    WaitUntil([] { return false; }, 100);
    return shown;
}

unsigned long WindowTitled(const std::string& title)
{
    // Managed windows are in the window manager's list; without one they
    // are the root window's children.
    std::vector<Window> windows = RootWindows("_NET_CLIENT_LIST", 1024);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(XDisplay(), DefaultRootWindow(XDisplay()), &root, &parent, &children, &count) && children) {
        windows.insert(windows.end(), children, children + count);
        XFree(children);
    }
    for (Window w : windows)
        if (NetName(w) == title) return w;
    return 0;
}

unsigned long ActiveWindow()
{
    const auto found = RootWindows("_NET_ACTIVE_WINDOW", 1);
    return found.size() == 1 ? found[0] : 0;
}

OtherProgramWindow::OtherProgramWindow(int x, int y)
{
    const std::string geometry = "300x100+" + std::to_string(x) + "+" + std::to_string(y);
    pid_ = fork();
    if (pid_ == 0) {
        execlp("xmessage", "xmessage", "-geometry", geometry.c_str(), "another program", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid_ < 0) return;
    WaitUntil(
        [&] {
            for (Window w : RootWindows("_NET_CLIENT_LIST", 1024))
                if (IsClass(w, "Xmessage")) handle_ = w;
            return handle_ != 0;
        },
        5000);
}

OtherProgramWindow::~OtherProgramWindow()
{
    if (pid_ <= 0) return;
    EndProcess(pid_);
    XSync(XDisplay(), False);
}

}  // namespace test
