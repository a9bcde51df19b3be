#pragma once
// Virtual key codes of GDK key values, as the program's key handlers see them,
// and key combinations as the program's key tables name them.
#include <functional>

#include <gtk/gtk.h>

unsigned short VirtualKeyOf(guint keyval);
inline constexpr unsigned short VK_ESCAPE = 27;

// A key with the modifiers held for it, as every key table of the program
// (the window's commands, the browser's accelerators) names it: the key in
// lower case, Tab for the Tab that Shift turns into ISO_Left_Tab, and any of
// Ctrl, Shift and Alt; other modifiers and lock keys play no part.
struct TShortcut {
    guint keyval;
    guint modifiers;
};

// One press of a key, known again in the copy of its event that the web
// engine hands back when a page leaves the key.
struct TKeyPress {
    guint32 time = 0;
    guint16 keycode = 0;
    guint keyval = 0;
    bool operator==(const TKeyPress&) const = default;
};
inline TKeyPress KeyPressOf(const GdkEventKey& event) { return {event.time, event.hardware_keycode, event.keyval}; }

// The shortcut a key press gives.
TShortcut ShortcutOf(const GdkEventKey& event);
bool operator==(const TShortcut& a, const TShortcut& b);

// Offers a key press to the input method of `widget`, if it is a text field
// (null is none); true when the method takes the key: it has acted on it.
// Each press is offered once: XIM takes a press offered again for a new
// one and sends it back once more, so that it never arrives.
bool InputMethodTakes(GtkWidget* widget, GdkEventKey* event);

// A key press handler of an entry that runs before the entry's own: the
// key goes to the entry's input method first, then, if the method leaves
// it, to `own`, and if that leaves it (returns false) to the entry's
// editing keys, without the input method being asked again. Connect it
// before the entry's default handler.
bool PressKeyInEntry(GtkEntry* entry, GdkEventKey* event, const std::function<bool(GdkEventKey*)>& own);
