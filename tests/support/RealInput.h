#pragma once
// Real input for GUI tests, through the X server's test extension: the
// events reach the program as a user's do, through the window system, any
// window manager, the toolkit and its input method. Nothing here calls a
// handler directly.
#include <string>

#include <gdk/gdk.h>

#include "platform/vcl/Control.h"

namespace test {

// Where (x, y) of `control` lies on the screen.
TPoint ScreenPos(TControl& control, int x, int y);
// Where (x, y) of a toolkit widget that is no control (a menu item) lies on
// the screen.
TPoint ScreenPos(Gtk::Widget& widget, int x, int y);

// Moves the pointer to a place on the screen, or of a control, and waits
// until the toolkit has seen the move.
void MovePointer(int screenX, int screenY);
void MovePointer(TControl& control, int x, int y);
// Presses or releases a mouse button (1 left, 2 middle, 3 right) where the
// pointer is.
void PressButton(unsigned button = 1);
void ReleaseButton(unsigned button = 1);
// A press and release at (x, y) of `control`.
void ClickAt(TControl& control, int x, int y, unsigned button = 1);
void DoubleClickAt(TControl& control, int x, int y, unsigned button = 1);
// Turns the wheel `notches` steps at (x, y) of `control`: down (towards
// the end) when positive, up when negative (buttons 5 and 4).
void WheelAt(TControl& control, int x, int y, int notches);
// Presses at (x, y) of `control`, moves the pointer one pixel toward the
// target (the move on which a program decides what the drag does) and waits
// until the program has handled it, then moves on to (x + dx, y + dy) in
// small steps and releases the button there. The input comes from a
// connection of its own, so the program may wait inside a handler until the
// button is up, as it does while a window manager moves or resizes it.
void DragFrom(TControl& control, int x, int y, int dx, int dy, unsigned button = 1);
// The first step of DragFrom along one axis: -1, 0 or 1.
inline int DragFirstStep(int d) { return (d > 0) - (d < 0); }

// Presses and releases keys: "a", "Return", "ctrl+t", "ctrl+shift+Tab",
// "alt+Left" (modifiers ctrl, shift, alt, super; the key as an X keysym
// name). Combinations separated by blanks ("ctrl+w ctrl+w") go out in one
// burst, as a key macro sends them: the program reads them together and
// handles them in one turn of its loop, before any idle work.
void PressKeys(const std::string& combinations);
// Holds a key down, or lets it go: "Control_L" held while the wheel turns.
void HoldKey(const std::string& name);
void LetGoKey(const std::string& name);
// Types ASCII text key by key.
void TypeText(const std::string& text);

// Lets every input sent so far reach the program and be handled.
void SettleInput(int ms = 50);
// Waits out the toolkit's double- and triple-click times, so that the next
// click on the same place is a click of its own.
void WaitOutDoubleClick();

}  // namespace test
