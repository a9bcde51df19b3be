/*
 * Drives the program through the X server's XTest extension, so that its events take the way of
 * real ones. Most helpers send on the toolkit's own connection, make a round trip to the server
 * and then run the main loop for a moment, which lets the program handle the input before the test
 * looks at the result. Positions inside a control are first turned into screen positions. DragFrom
 * is the exception: it plays its events from a second thread with a connection of its own.
 */
#include "support/RealInput.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <glibmm/main.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

#include "support/WaitUntil.h"

namespace test {

namespace {

Display* XDisplay()
{
    return gdk_x11_display_get_xdisplay(gdk_display_get_default());
}

void Flush()
{
    // Waits until the server has processed the requests. False keeps events that arrived meanwhile
    // in the queue, where the toolkit still needs them.
    XSync(XDisplay(), False);
}

unsigned KeycodeOf(const std::string& name)
{
    const KeySym sym = XStringToKeysym(name.c_str());
    // The checks record a failure but do not stop the test, so the caller goes on with the code it
    // gets.
    EXPECT_NE(sym, static_cast<KeySym>(NoSymbol)) << "no key named " << name;
    const KeyCode code = XKeysymToKeycode(XDisplay(), sym);
    EXPECT_NE(code, 0) << "no key for " << name;
    return code;
}

void Key(unsigned keycode, bool press)
{
    XTestFakeKeyEvent(XDisplay(), keycode, press ? True : False, CurrentTime);
    Flush();
}

// The keysym names of a typed character, with Shift when the keyboard needs it.
std::vector<std::string> KeysOf(char c)
{
    // Letters and digits are their own keysym names; these characters have longer ones.
    static const std::pair<char, const char*> kNames[] = {
        {' ', "space"}, {'.', "period"}, {'/', "slash"}, {':', "colon"}, {'-', "minus"},
        {'_', "underscore"}, {'#', "numbersign"}, {'?', "question"}, {'=', "equal"}, {'&', "ampersand"},
        {'%', "percent"}, {'+', "plus"}, {',', "comma"}, {'\n', "Return"},
    };
    std::string name(1, c);
    for (const auto& [ch, n] : kNames)
        if (ch == c) name = n;
    const KeySym sym = XStringToKeysym(name.c_str());
    const KeyCode code = XKeysymToKeycode(XDisplay(), sym);
    // The keysym the key gives unshifted: when it is another, Shift is needed.
    const bool shifted = code && XkbKeycodeToKeysym(XDisplay(), code, 0, 0) != sym;
    if (shifted) return {"Shift_L", name};
    return {name};
}

}  // namespace

TPoint ScreenPos(TControl& control, int x, int y)
{
    auto window = control.Widget().get_window();
    EXPECT_TRUE(window) << "the control is not on the screen";
    if (!window) return {};
    int ox = 0, oy = 0;
    window->get_origin(ox, oy);
    // A widget without a window of its own reports its parent's, so its place in that window has
    // to be added.
    if (!control.Widget().get_has_window()) {
        ox += control.Widget().get_allocation().get_x();
        oy += control.Widget().get_allocation().get_y();
    }
    return {ox + x, oy + y};
}

TPoint ScreenPos(Gtk::Widget& widget, int x, int y)
{
    Gtk::Widget* top = widget.get_toplevel();
    auto window = top->get_window();
    EXPECT_TRUE(window) << "the widget is not on the screen";
    if (!window) return {};
    int ox = 0, oy = 0, wx = 0, wy = 0;
    window->get_origin(ox, oy);
    // Goes through the toplevel, so it does not matter whether the widget has a window of its own.
    widget.translate_coordinates(*top, x, y, wx, wy);
    return {ox + wx, oy + wy};
}

void MovePointer(int screenX, int screenY)
{
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(XDisplay(), -1, screenX, screenY, CurrentTime);
    Flush();
    SettleInput(20);
}

void MovePointer(TControl& control, int x, int y)
{
    const TPoint at = ScreenPos(control, x, y);
    MovePointer(at.X, at.Y);
    // Also proves that the control itself saw the move, so that a click sent next does not come
    // too early.
    EXPECT_TRUE(WaitUntil([&] { return control.PointerPos().X == x && control.PointerPos().Y == y; }, 2000))
        << "the pointer did not reach (" << x << ", " << y << ")";
}

void PressButton(unsigned button)
{
    XTestFakeButtonEvent(XDisplay(), button, True, CurrentTime);
    Flush();
    SettleInput();
}

void ReleaseButton(unsigned button)
{
    XTestFakeButtonEvent(XDisplay(), button, False, CurrentTime);
    Flush();
    SettleInput();
}

void ClickAt(TControl& control, int x, int y, unsigned button)
{
    MovePointer(control, x, y);
    PressButton(button);
    ReleaseButton(button);
}

void DoubleClickAt(TControl& control, int x, int y, unsigned button)
{
    MovePointer(control, x, y);
    // Both clicks go out without running the main loop between them; a pause could exceed the
    // double-click time.
    for (int i = 0; i < 2; ++i) {
        XTestFakeButtonEvent(XDisplay(), button, True, CurrentTime);
        XTestFakeButtonEvent(XDisplay(), button, False, CurrentTime);
    }
    Flush();
    SettleInput();
}

void WheelAt(TControl& control, int x, int y, int notches)
{
    MovePointer(control, x, y);
    // X reports the wheel as buttons: 4 is up, 5 is down. Hence -3 notches are three clicks of
    // button 4.
    const unsigned button = notches > 0 ? 5 : 4;
    for (int i = 0; i < std::abs(notches); ++i) {
        XTestFakeButtonEvent(XDisplay(), button, True, CurrentTime);
        XTestFakeButtonEvent(XDisplay(), button, False, CurrentTime);
    }
    Flush();
    SettleInput();
}

// The main thread may be inside a nested loop of the drag, so the events come from a second
// thread. It opens its own connection rather than share the toolkit's between threads.
void DragFrom(TControl& control, int x, int y, int dx, int dy, unsigned button)
{
    const TPoint start = ScreenPos(control, x, y);
    MovePointer(start.X, start.Y);
    // The program tells the player when it has handled every event sent so
    // far: a low-priority source runs only when no event waits, so one run
    // after a round trip to the server means the events are handled. It
    // runs in nested loops too.
    std::atomic<int> asked{0}, answered{0};
    int seen = 0;
    bool synced = false;
    auto ack = Glib::signal_timeout().connect(
        [&] {
            const int now = asked.load();
            // Each question takes two runs of this source: the first fetches what the server has
            // sent, the second can come only when those events are handled, and answers.
            if (now == seen) return true;
            if (!synced) {
                gdk_display_sync(gdk_display_get_default());
                synced = true;
            } else {
                seen = now;
                synced = false;
                answered = now;
            }
            return true;
        },
        5, Glib::PRIORITY_LOW);
    std::atomic<bool> done{false};
    const std::string name = DisplayString(XDisplay());
    std::thread player([&] {
        Display* dpy = XOpenDisplay(name.c_str());
        if (dpy) {
            const auto pace = [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
            const auto moveTo = [&](int px, int py) {
                XTestFakeMotionEvent(dpy, -1, px, py, CurrentTime);
                XSync(dpy, False);
            };
            XTestFakeButtonEvent(dpy, button, True, CurrentTime);
            XSync(dpy, False);
            // The first move has to be handled before the rest follows, hence the question right
            // after it. The wait ends after 2000 pauses of 20 ms, about 40 seconds, which is
            // within the 60 the main thread allows.
            moveTo(start.X + DragFirstStep(dx), start.Y + DragFirstStep(dy));
            asked = 1;
            for (int i = 0; i < 2000 && answered.load() < 1; ++i) pace();
            constexpr int kSteps = 10;
            for (int i = 1; i <= kSteps; ++i) {
                pace();
                // Multiplying before dividing makes the last step exact: for dx = 55, step 3 is at
                // 16 and step 10 at 55.
                moveTo(start.X + dx * i / kSteps, start.Y + dy * i / kSteps);
            }
            pace();
            XTestFakeButtonEvent(dpy, button, False, CurrentTime);
            XSync(dpy, False);
            XCloseDisplay(dpy);
        }
        // Set even when no connection could be opened, so that the main thread does not wait in
        // vain.
        done = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return done.load(); }, 60000)) << "the drag did not end";
    // The thread and the timer refer to local variables, so both must be finished before this
    // function returns.
    player.join();
    ack.disconnect();
    SettleInput();
}

// Blanks separate combinations, '+' the keys within one: "ctrl+l F5" presses Control_L and l,
// releases l and then Control_L, and only then presses F5. The plus key itself must be written
// "plus".
void PressKeys(const std::string& combinations)
{
    static const std::pair<const char*, const char*> kModifiers[] = {
        {"ctrl", "Control_L"}, {"shift", "Shift_L"}, {"alt", "Alt_L"}, {"super", "Super_L"}};
    std::stringstream sequence(combinations);
    std::string combination;
    while (sequence >> combination) {
        std::vector<unsigned> codes;
        std::stringstream parts(combination);
        std::string part;
        while (std::getline(parts, part, '+')) {
            std::string name = part;
            for (const auto& [mod, sym] : kModifiers)
                if (part == mod) name = sym;
            codes.push_back(KeycodeOf(name));
        }
        // Modifiers go down first and come up last, as long as they are written first.
        for (unsigned code : codes) Key(code, true);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it) Key(*it, false);
    }
    SettleInput();
}

void HoldKey(const std::string& name)
{
    Key(KeycodeOf(name), true);
    SettleInput();
}

// Must follow HoldKey for the same name, or the server keeps the key pressed for whatever comes
// next.
void LetGoKey(const std::string& name)
{
    Key(KeycodeOf(name), false);
    SettleInput();
}

// Works byte by byte, so the text should be ASCII; each character's Shift is released before the
// next one.
void TypeText(const std::string& text)
{
    for (char c : text) {
        std::vector<unsigned> codes;
        for (const std::string& name : KeysOf(c)) codes.push_back(KeycodeOf(name));
        for (unsigned code : codes) Key(code, true);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it) Key(*it, false);
    }
    SettleInput();
}

void SettleInput(int ms)
{
    Flush();
    WaitUntil([] { return false; }, ms);
}

void WaitOutDoubleClick()
{
    // With a setting of 400 ms the wait is 2 * 400 + 50 = 850 ms.
    gint ms = 400;
    g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &ms, nullptr);
    // After a double-click, a press within twice the time of its first
    // press is a triple-click.
    SettleInput(2 * ms + 50);
}

}  // namespace test
