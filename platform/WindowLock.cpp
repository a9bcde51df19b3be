/*
 * Remembers the frozen window itself, not its widget, so unlocking thaws the same window even if
 * the widget has changed since.
 */
#include "platform/WindowLock.h"

namespace {
Glib::RefPtr<Gdk::Window> g_locked;
}

void LockWindowUpdate(Gtk::Widget& widget)
{
    if (g_locked) return;
    auto window = widget.get_window();
    if (!window) return;
    g_locked = window;
    g_locked->freeze_updates();
}

void UnlockWindowUpdate()
{
    if (!g_locked) return;
    g_locked->thaw_updates();
    g_locked.reset();
}

bool WindowUpdateLocked() { return bool(g_locked); }
