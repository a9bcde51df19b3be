/*
 * Bridges two input method interfaces: calls from the web engine are forwarded to a GTK input
 * context, and that context's signals are emitted again under the engine's signal names. One
 * object sits between them, holding the GTK context, a weak pointer to the view and a copy of the
 * text around the caret. UseWindowInputMethod creates it, ties it to the view's realize and
 * unrealize signals and then hands it to the view. Dispose undoes those ties, and Finalize frees
 * what is left.
 */
#include "platform/web/WebInputMethod.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/base/GObjectRef.h"

namespace {

// The engine's input method context, speaking for a toolkit context whose
// client window is the view's top level.
struct WindowInputMethod {
    // Must stay the first field: GObject casts between this struct and its parent by address
    // alone.
    WebKitInputMethodContext parent;
    // An owned reference, created in init and released in Dispose.
    GtkIMContext* im;
    // GObject sets this to null when the view goes away first, so it is checked before use.
    GtkWidget* view;  // weak: the view owns this context
    // A pointer, because GObject hands out raw memory and runs no C++ constructors; init allocates
    // the string and Finalize deletes it.
    std::string* surrounding;
    // A byte index into `surrounding`, never beyond its size.
    guint cursor;
};
struct WindowInputMethodClass {
    WebKitInputMethodContextClass parent;
};

// Declared ahead because Self needs the type before G_DEFINE_TYPE below has generated its getter.
GType WindowInputMethodType();
WindowInputMethod* Self(gpointer object)
{
    return G_TYPE_CHECK_INSTANCE_CAST(object, WindowInputMethodType(), WindowInputMethod);
}

// Also generates window_input_method_parent_class, through which Dispose and Finalize chain up.
G_DEFINE_TYPE(WindowInputMethod, window_input_method, WEBKIT_TYPE_INPUT_METHOD_CONTEXT)
GType WindowInputMethodType() { return window_input_method_get_type(); }

void SetEnablePreedit(WebKitInputMethodContext* context, gboolean enabled)
{
    gtk_im_context_set_use_preedit(Self(context)->im, enabled);
}

// The composition, with its underlined parts (the segment being converted
// among them) as the engine draws them.
void GetPreedit(WebKitInputMethodContext* context, gchar** text, GList** underlines, guint* cursorOffset)
{
    gchar* preedit = nullptr;
    PangoAttrList* attributes = nullptr;
    gint cursor = 0;
    gtk_im_context_get_preedit_string(Self(context)->im, &preedit, &attributes, &cursor);
    // Each out parameter may be null, so the list is built only when the engine asks for it.
    if (underlines) {
        *underlines = nullptr;
        const gint length = static_cast<gint>(std::strlen(preedit));
        // The iterator walks stretches of text over which the attributes stay the same, so each
        // marked stretch becomes one underline.
        PangoAttrIterator* it = pango_attr_list_get_iterator(attributes);
        do {
            gint start = 0, end = 0;
            pango_attr_iterator_range(it, &start, &end);
            // The last stretch may run to G_MAXINT, far past the text, and the pointer arithmetic
            // below needs an end inside it.
            end = std::min(end, length);
            const auto* underline =
                reinterpret_cast<PangoAttrInt*>(pango_attr_iterator_get(it, PANGO_ATTR_UNDERLINE));
            // A background colour counts as a mark too, since an input method may highlight a
            // segment without underlining it.
            const bool marked = (underline && underline->value != PANGO_UNDERLINE_NONE) ||
                                pango_attr_iterator_get(it, PANGO_ATTR_BACKGROUND);
            // In a do-while, `continue` still evaluates the condition, so the iterator moves on.
            // The range test drops empty stretches, such as the one of an empty composition.
            if (!marked || start >= end) continue;
            // Pango counts bytes while the engine wants characters: in a text of two three-byte
            // characters, the range 3 to 6 becomes 1 to 2.
            auto* mark = webkit_input_method_underline_new(
                static_cast<guint>(g_utf8_pointer_to_offset(preedit, preedit + start)),
                static_cast<guint>(g_utf8_pointer_to_offset(preedit, preedit + end)));
            if (const auto* color =
                    reinterpret_cast<PangoAttrColor*>(pango_attr_iterator_get(it, PANGO_ATTR_UNDERLINE_COLOR))) {
                // Pango's channels run from 0 to 65535 and GDK's from 0 to 1; Pango's colour has
                // no alpha, so the line is drawn opaque.
                const GdkRGBA rgba{color->color.red / 65535.0, color->color.green / 65535.0,
                                   color->color.blue / 65535.0, 1.0};
                webkit_input_method_underline_set_color(mark, &rgba);
            }
            *underlines = g_list_append(*underlines, mark);
        } while (pango_attr_iterator_next(it));
        pango_attr_iterator_destroy(it);
    }
    pango_attr_list_unref(attributes);
    if (cursorOffset) *cursorOffset = static_cast<guint>(std::max(cursor, 0));
    // The string passes to the caller, or is freed here when nobody takes it.
    if (text)
        *text = preedit;
    else
        g_free(preedit);
}

gboolean FilterKeyEvent(WebKitInputMethodContext* context, GdkEventKey* event)
{
    // TRUE means the input method has consumed the key, so the engine must not handle it as
    // ordinary typing as well.
    return gtk_im_context_filter_keypress(Self(context)->im, event);
}

void NotifyFocusIn(WebKitInputMethodContext* context) { gtk_im_context_focus_in(Self(context)->im); }

void NotifyFocusOut(WebKitInputMethodContext* context) { gtk_im_context_focus_out(Self(context)->im); }

// The engine gives the caret in the view's coordinates; the input method
// places its candidate window by the client window's.
void NotifyCursorArea(WebKitInputMethodContext* context, int x, int y, int width, int height)
{
    WindowInputMethod* self = Self(context);
    if (!self->view) return;
    GdkRectangle area{x, y, width, height};
    // Only the position is translated, the size stays. With the view 80 pixels below the window's
    // top, a caret at (10, 20) is reported at (10, 100).
    gtk_widget_translate_coordinates(self->view, gtk_widget_get_toplevel(self->view), x, y, &area.x, &area.y);
    gtk_im_context_set_cursor_location(self->im, &area);
}

void NotifySurrounding(WebKitInputMethodContext* context, const gchar* text, guint length, guint cursor, guint)
{
    WindowInputMethod* self = Self(context);
    // The text is copied because the input method may ask for it later, through
    // "retrieve-surrounding", when the engine's buffer may be gone. A null text is stored as an
    // empty one.
    self->surrounding->assign(text ? text : "", text ? length : 0);
    // Keeps the cursor inside the copy: 9 in a text of 5 bytes becomes 5.
    self->cursor = std::min<guint>(cursor, static_cast<guint>(self->surrounding->size()));
    gtk_im_context_set_surrounding(self->im, self->surrounding->data(), static_cast<gint>(self->surrounding->size()),
                                   static_cast<gint>(self->cursor));
}

void Reset(WebKitInputMethodContext* context) { gtk_im_context_reset(Self(context)->im); }

// What a page's field says of itself reaches the input method: a password
// field turns composing off, a number field may start in Latin.
void PassPurpose(GObject* object, GParamSpec*, gpointer)
{
    auto* context = WEBKIT_INPUT_METHOD_CONTEXT(object);
    static constexpr std::pair<WebKitInputPurpose, GtkInputPurpose> purposes[] = {
        {WEBKIT_INPUT_PURPOSE_FREE_FORM, GTK_INPUT_PURPOSE_FREE_FORM},
        {WEBKIT_INPUT_PURPOSE_DIGITS, GTK_INPUT_PURPOSE_DIGITS},
        {WEBKIT_INPUT_PURPOSE_NUMBER, GTK_INPUT_PURPOSE_NUMBER},
        {WEBKIT_INPUT_PURPOSE_PHONE, GTK_INPUT_PURPOSE_PHONE},
        {WEBKIT_INPUT_PURPOSE_URL, GTK_INPUT_PURPOSE_URL},
        {WEBKIT_INPUT_PURPOSE_EMAIL, GTK_INPUT_PURPOSE_EMAIL},
        {WEBKIT_INPUT_PURPOSE_PASSWORD, GTK_INPUT_PURPOSE_PASSWORD},
    };
    static constexpr std::pair<guint, guint> hints[] = {
        {WEBKIT_INPUT_HINT_SPELLCHECK, GTK_INPUT_HINT_SPELLCHECK},
        {WEBKIT_INPUT_HINT_LOWERCASE, GTK_INPUT_HINT_LOWERCASE},
        {WEBKIT_INPUT_HINT_UPPERCASE_CHARS, GTK_INPUT_HINT_UPPERCASE_CHARS},
        {WEBKIT_INPUT_HINT_UPPERCASE_WORDS, GTK_INPUT_HINT_UPPERCASE_WORDS},
        {WEBKIT_INPUT_HINT_UPPERCASE_SENTENCES, GTK_INPUT_HINT_UPPERCASE_SENTENCES},
        {WEBKIT_INPUT_HINT_INHIBIT_OSK, GTK_INPUT_HINT_INHIBIT_OSK},
    };
    // A purpose missing from the table stays free form.
    GtkInputPurpose purpose = GTK_INPUT_PURPOSE_FREE_FORM;
    for (const auto& [web, gtk] : purposes)
        if (web == webkit_input_method_context_get_input_purpose(context)) purpose = gtk;
    // Hints are flags, so they are translated one by one and joined; those without an entry are
    // dropped.
    guint hint = GTK_INPUT_HINT_NONE;
    for (const auto& [web, gtk] : hints)
        if (webkit_input_method_context_get_input_hints(context) & web) hint |= gtk;
    // Both properties are set together, whichever of the two notifications led here.
    g_object_set(Self(context)->im, "input-purpose", purpose, "input-hints", static_cast<GtkInputHints>(hint), nullptr);
}

// While the view is realized, its top level is the client window.
void Realized(GtkWidget* view, gpointer context)
{
    // GTK realizes parents before children, so the top level already has its window here.
    gtk_im_context_set_client_window(Self(context)->im, gtk_widget_get_window(gtk_widget_get_toplevel(view)));
}

// Runs before the view gives up its window, so the input method lets go of the client window in
// time.
void Unrealizing(GtkWidget*, gpointer context) { gtk_im_context_set_client_window(Self(context)->im, nullptr); }

void window_input_method_init(WindowInputMethod* self)
{
    self->im = gtk_im_multicontext_new();
    self->view = nullptr;
    self->surrounding = new std::string;
    self->cursor = 0;
    // Connected swapped, so the callback gets this object as its first argument; the same holds
    // for the next two signals.
    g_signal_connect_swapped(self->im, "preedit-start", G_CALLBACK(+[](gpointer context) {
                                 g_signal_emit_by_name(context, "preedit-started");
                             }),
                             self);
    g_signal_connect_swapped(self->im, "preedit-changed", G_CALLBACK(+[](gpointer context) {
                                 g_signal_emit_by_name(context, "preedit-changed");
                             }),
                             self);
    g_signal_connect_swapped(self->im, "preedit-end", G_CALLBACK(+[](gpointer context) {
                                 g_signal_emit_by_name(context, "preedit-finished");
                             }),
                             self);
    g_signal_connect(self->im, "commit", G_CALLBACK(+[](GtkIMContext*, const char* text, gpointer context) {
                         g_signal_emit_by_name(context, "committed", text);
                     }),
                     self);
    g_signal_connect(self->im, "retrieve-surrounding", G_CALLBACK(+[](GtkIMContext* im, gpointer context) -> gboolean {
                         const WindowInputMethod* self = Self(context);
                         gtk_im_context_set_surrounding(im, self->surrounding->data(),
                                                        static_cast<gint>(self->surrounding->size()),
                                                        static_cast<gint>(self->cursor));
                         // TRUE tells the input method that the surrounding text has been
                         // supplied.
                         return TRUE;
                     }),
                     self);
    g_signal_connect(self->im, "delete-surrounding",
                     G_CALLBACK(+[](GtkIMContext*, gint offset, gint count, gpointer context) -> gboolean {
                         // The signal is emitted through variable arguments, so the count must be
                         // cast to the exact unsigned type the engine's signal declares.
                         g_signal_emit_by_name(context, "delete-surrounding", offset, static_cast<guint>(count));
                         return TRUE;
                     }),
                     self);
    // These handlers sit on the object itself and go with it, so Dispose need not disconnect them.
    g_signal_connect(self, "notify::input-purpose", G_CALLBACK(PassPurpose), nullptr);
    g_signal_connect(self, "notify::input-hints", G_CALLBACK(PassPurpose), nullptr);
}

// May run more than once, so each part is guarded by a pointer that is null afterwards.
void Dispose(GObject* object)
{
    WindowInputMethod* self = Self(object);
    if (self->view) {
        // Removes both the realize and unrealize handlers, which would otherwise be called with a
        // dead context.
        g_signal_handlers_disconnect_by_data(self->view, self);
        // Without this GObject would later write null into freed memory.
        g_object_remove_weak_pointer(G_OBJECT(self->view), reinterpret_cast<gpointer*>(&self->view));
        self->view = nullptr;
    }
    if (self->im) {
        // Someone else may still hold the GTK context, so its handlers are removed before the
        // reference is dropped.
        g_signal_handlers_disconnect_by_data(self->im, self);
        gtk_im_context_set_client_window(self->im, nullptr);
        g_clear_object(&self->im);
    }
    G_OBJECT_CLASS(window_input_method_parent_class)->dispose(object);
}

void Finalize(GObject* object)
{
    // Freed here rather than in Dispose, because Finalize runs exactly once.
    delete Self(object)->surrounding;
    G_OBJECT_CLASS(window_input_method_parent_class)->finalize(object);
}

void window_input_method_class_init(WindowInputMethodClass* klass)
{
    G_OBJECT_CLASS(klass)->dispose = Dispose;
    G_OBJECT_CLASS(klass)->finalize = Finalize;
    WebKitInputMethodContextClass* context = WEBKIT_INPUT_METHOD_CONTEXT_CLASS(klass);
    context->set_enable_preedit = SetEnablePreedit;
    context->get_preedit = GetPreedit;
    context->filter_key_event = FilterKeyEvent;
    context->notify_focus_in = NotifyFocusIn;
    context->notify_focus_out = NotifyFocusOut;
    context->notify_cursor_area = NotifyCursorArea;
    context->notify_surrounding = NotifySurrounding;
    context->reset = Reset;
}

}  // namespace

void UseWindowInputMethod(WebKitWebView* view)
{
    GObjectRef<WindowInputMethod> context(Self(g_object_new(WindowInputMethodType(), nullptr)));
    WindowInputMethod* self = context.get();
    self->view = GTK_WIDGET(view);
    g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&self->view));
    g_signal_connect(view, "realize", G_CALLBACK(Realized), self);
    g_signal_connect(view, "unrealize", G_CALLBACK(Unrealizing), self);
    // A view that is already realized sends no further "realize" for now, so the window is set by
    // hand.
    if (gtk_widget_get_realized(GTK_WIDGET(view))) Realized(GTK_WIDGET(view), self);
    // The view takes its own reference, which keeps the context alive after the local one ends.
    webkit_web_view_set_input_method_context(view, WEBKIT_INPUT_METHOD_CONTEXT(self));
}
