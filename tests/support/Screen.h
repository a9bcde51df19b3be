#pragma once
// What the screen shows, read back from the X server's root window: every
// window on it, menus and other programs' windows included, as a user sees
// them.
#include <map>

#include <gtkmm/widget.h>

#include "platform/vcl/Control.h"

namespace test {

// The colour at (x, y) of the screen.
TColor ScreenPixel(int screenX, int screenY);
// The colour the screen shows at (x, y) of `control`, or of a toolkit widget
// that is no control.
TColor ScreenPixel(TControl& control, int x, int y);
TColor ScreenPixel(Gtk::Widget& widget, int x, int y);
// How many pixels of each colour the screen shows in `area` of `control`.
std::map<TColor, int> ScreenColors(TControl& control, const TRect& area);
// How far apart two colours look: the sum of their channels' differences.
int ColorDistance(TColor a, TColor b);

}  // namespace test
