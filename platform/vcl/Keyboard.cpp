/*
 * Translates GDK key events for the program's handlers and settles who gets a key first.
 * VirtualKeyOf maps key values to numeric codes, ShortcutOf reduces an event to a comparable pair
 * of key and modifiers, and the last two functions put the input method ahead of other handling.
 */
#include "platform/vcl/Keyboard.h"

#include <gdk/gdkkeysyms.h>
#include <utility>

unsigned short VirtualKeyOf(guint keyval)
{
    static constexpr std::pair<guint, unsigned short> table[] = {
        {GDK_KEY_BackSpace, 8}, {GDK_KEY_Tab, 9},       {GDK_KEY_Return, 13},   {GDK_KEY_KP_Enter, 13},
        {GDK_KEY_Escape, 27},   {GDK_KEY_space, 32},    {GDK_KEY_Page_Up, 33},  {GDK_KEY_Page_Down, 34},
        {GDK_KEY_End, 35},      {GDK_KEY_Home, 36},     {GDK_KEY_Left, 37},     {GDK_KEY_Up, 38},
        {GDK_KEY_Right, 39},    {GDK_KEY_Down, 40},     {GDK_KEY_Insert, 45},   {GDK_KEY_Delete, 46},
        {GDK_KEY_KP_Delete, 46}, {GDK_KEY_Shift_L, 16}, {GDK_KEY_Shift_R, 16},  {GDK_KEY_Control_L, 17},
        {GDK_KEY_Control_R, 17}, {GDK_KEY_Alt_L, 18},   {GDK_KEY_Alt_R, 18},
    };
    // The table holds the keys that follow no arithmetic rule; left and right modifiers share one
    // code, as do both Enter keys.
    for (const auto& [gdk, vk] : table)
        if (gdk == keyval) return vk;
    // Lower case folds onto upper case: GDK_KEY_c gives 'A' + 2 = 67, the same as GDK_KEY_C.
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return static_cast<unsigned short>('A' + keyval - GDK_KEY_a);
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return static_cast<unsigned short>(keyval);
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return static_cast<unsigned short>(keyval);
    // Function keys run consecutively, so F5 gives 112 + 4 = 116.
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return static_cast<unsigned short>(112 + keyval - GDK_KEY_F1);
    return 0;
}

TShortcut ShortcutOf(const GdkEventKey& event)
{
    // Shift and Caps Lock change the case of the key value, so lowering it lets one table entry
    // match either way.
    guint keyval = gdk_keyval_to_lower(event.keyval);
    if (keyval == GDK_KEY_ISO_Left_Tab) keyval = GDK_KEY_Tab;
    // Lock keys and the input method's own marks are no part of a shortcut.
    const guint modifiers = event.state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK);
    return {keyval, modifiers};
}

bool operator==(const TShortcut& a, const TShortcut& b)
{
    return a.keyval == b.keyval && a.modifiers == b.modifiers;
}

bool InputMethodTakes(GtkWidget* widget, GdkEventKey* event)
{
    // The type checks fail for null, so a missing widget ends in false.
    if (GTK_IS_ENTRY(widget)) return gtk_entry_im_context_filter_keypress(GTK_ENTRY(widget), event);
    if (GTK_IS_TEXT_VIEW(widget)) return gtk_text_view_im_context_filter_keypress(GTK_TEXT_VIEW(widget), event);
    return false;
}

bool PressKeyInEntry(GtkEntry* entry, GdkEventKey* event, const std::function<bool(GdkEventKey*)>& own)
{
    if (gtk_entry_im_context_filter_keypress(entry, event)) return true;
    if (own && own(event)) return true;
    // The entry's own handler would offer the key to the input method again:
    // what it does past that is done here instead. A key no binding takes
    // goes on to the entry's parents.
    g_signal_stop_emission_by_name(entry, "key-press-event");
    // Enter and Escape end a composition, so the input method's state is reset before the bindings
    // run.
    if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter || event->keyval == GDK_KEY_ISO_Enter ||
        event->keyval == GDK_KEY_Escape)
        gtk_entry_reset_im_context(entry);
    return gtk_bindings_activate_event(G_OBJECT(entry), event);
}
