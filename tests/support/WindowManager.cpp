#include "support/WindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "support/WaitUntil.h"

namespace test {

namespace {

Display* XDisplay()
{
    return gdk_x11_display_get_xdisplay(gdk_display_get_default());
}

// The window a running EWMH window manager names on the root window.
Window SupportingWindow()
{
    Display* dpy = XDisplay();
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window found = None;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        data && count == 1)
        found = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return found;
}

}  // namespace

WindowManager::WindowManager()
{
    if (!gdk_display_get_default()) return;
    const Window before = SupportingWindow();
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
            const Window now = SupportingWindow();
            return now != None && now != before;
        },
        5000);
    if (!up && pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Let it take the windows that are already there.
    WaitUntil([] { return false; }, 100);
}

WindowManager::~WindowManager()
{
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    XSync(XDisplay(), False);
    WaitUntil([] { return false; }, 50);
}

}  // namespace test
