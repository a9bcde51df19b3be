#pragma once
// The window-update lock: one for the whole process. While it is held the
// locked widget does not redraw: it goes on showing what it showed when it
// was locked. A second lock while one is held does nothing; unlocking lets
// it draw again. A widget that is not on the screen is not locked.
//
// The toolkit's own freeze (gdk_window_freeze_updates) is not used: it
// stops the frame clock of the whole top-level window, which also holds
// back that window's pointer events until the thaw.
#include <gtkmm/widget.h>

void LockWindowUpdate(Gtk::Widget& widget);
void UnlockWindowUpdate();
bool WindowUpdateLocked();
// Whether the lock holds `widget`.
bool WindowUpdateLocked(const Gtk::Widget& widget);
