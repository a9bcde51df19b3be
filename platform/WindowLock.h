#pragma once
// The window-update lock: one for the whole process. While it is held the
// locked window does not redraw; a second lock while one is held does
// nothing; unlocking lets it draw again.
#include <gtkmm/widget.h>

void LockWindowUpdate(Gtk::Widget& widget);
void UnlockWindowUpdate();
bool WindowUpdateLocked();
