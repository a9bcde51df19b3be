#include "platform/vcl/Edit.h"

#include "platform/base/Text.h"
#include "platform/vcl/Keyboard.h"

#include <utility>

TEdit::TEdit(TComponent* owner) : TControl(owner), css_(Gtk::CssProvider::create())
{
    box_.set_visible_window(true);
    box_.add(entry_);
    entry_.show();
    entry_.set_has_frame(false);
    entry_.get_style_context()->add_provider(css_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    box_.get_style_context()->add_provider(css_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    ApplyStyle();
    entry_.signal_key_press_event().connect(
        [this](GdkEventKey* e) {
            // A key the input method takes (the Enter that commits a
            // conversion, say) is its own, never a command: on Windows it
            // arrives as a process key.
            return PressKeyInEntry(entry_.gobj(), e, [this](GdkEventKey* e) {
                unsigned short key = VirtualKeyOf(e->keyval);
                if (!OnKeyDown || !key) return false;
                OnKeyDown(this, key, ShiftFromModifiers(e->state));
                return key == 0;  // otherwise the edit box still handles the key itself
            });
        },
        false);
    entry_.signal_button_press_event().connect(
        [this](GdkEventButton* e) {
            if (e->type == GDK_BUTTON_PRESS && e->button == 1) {
                focusingClick_ = !entry_.has_focus();
                // A selection left from an earlier focus would make the
                // press the start of dragging it away.
                if (focusingClick_ && SelectOnFocus) entry_.select_region(0, 0);
            }
            return false;
        },
        false);
    entry_.signal_button_release_event().connect(
        [this](GdkEventButton* e) {
            int start = 0, end = 0;
            if (e->button == 1 && std::exchange(focusingClick_, false) && SelectOnFocus &&
                !entry_.get_selection_bounds(start, end))
                SelectAll();
            return false;
        },
        false);
    entry_.signal_focus_in_event().connect(
        [this](GdkEventFocus*) {
            // By the keyboard or by the program; a click selects on release.
            if (SelectOnFocus && !focusingClick_) SelectAll();
            return false;
        },
        false);
    entry_.signal_changed().connect([this] {
        if (settingText_) return;
        modified_ = true;
        // What the method composed is in the text: it has committed. Over
        // XIM, IBus says no more, and the box would wait for the end of a
        // composition that is over; a method that goes on composing says
        // so again.
        if (composing_) {
            composing_ = false;
            if (OnComposeChange) OnComposeChange(this);
        }
        if (OnChange) OnChange(this);
    });
    // The entry, a member, goes with the box: no handler outlives it.
    g_signal_connect(entry_.gobj(), "preedit-changed", G_CALLBACK(+[](GtkEntry*, const char* preedit, gpointer self) {
                         auto* edit = static_cast<TEdit*>(self);
                         const bool composing = preedit && *preedit;
                         if (composing == edit->composing_) return;
                         edit->composing_ = composing;
                         if (edit->OnComposeChange) edit->OnComposeChange(edit);
                     }),
                     this);
    void (*copy)(GtkEntry*, gpointer) = [](GtkEntry* entry, gpointer self) {
        auto* edit = static_cast<TEdit*>(self);
        int start = 0, end = 0;
        const Glib::ustring text = edit->entry_.get_text();
        if (!edit->CopiedAs || !edit->entry_.get_selection_bounds(start, end) || start != 0 ||
            end != static_cast<int>(text.size()))
            return;
        gtk_clipboard_set_text(gtk_widget_get_clipboard(GTK_WIDGET(entry), GDK_SELECTION_CLIPBOARD),
                               edit->CopiedAs(text).c_str(), -1);
        const guint signal = g_signal_get_invocation_hint(entry)->signal_id;
        // A cut takes the text away, as the entry's own does.
        if (signal == g_signal_lookup("cut-clipboard", GTK_TYPE_ENTRY)) edit->entry_.delete_text(0, -1);
        g_signal_stop_emission(entry, signal, 0);
    };
    for (const char* signal : {"copy-clipboard", "cut-clipboard"})
        g_signal_connect(entry_.gobj(), signal, G_CALLBACK(copy), this);
    entry_.signal_focus_out_event().connect(
        [this](GdkEventFocus*) {
            if (OnExit) OnExit(this);
            return false;
        },
        false);
    ConnectMouse(box_, false);
}

std::string TEdit::Text() const { return entry_.get_text(); }

void TEdit::SetText(const std::string& text)
{
    settingText_ = true;
    entry_.set_text(ToValidUtf8(text));
    settingText_ = false;
    modified_ = false;
}

void TEdit::SetTextAsTyped(const std::string& text)
{
    SetText(text);
    modified_ = true;
}

void TEdit::SetColors(TColor background, TColor text)
{
    background_ = background;
    foreground_ = text;
    ApplyStyle();
}

void TEdit::SetSelectionColors(TColor background, TColor text)
{
    selection_ = background;
    selectionText_ = text;
    ApplyStyle();
}

void TEdit::SetFont(const TFont& font)
{
    font_ = font;
    ApplyStyle();
}

void TEdit::SetFocus() { entry_.grab_focus(); }

void TEdit::SelectAll() { entry_.select_region(0, -1); }

void TEdit::ApplyStyle()
{
    const std::string css = "* { border: none; border-radius: 0; box-shadow: none; outline: none;"
                            " background-image: none; min-height: 0; padding: 0 2px; margin: 0;"
                            " background-color: " +
                            CssColor(background_) + "; color: " + CssColor(foreground_) + "; font-family: \"" + font_.Name +
                            "\"; font-size: " + std::to_string(std::abs(font_.Height)) + "px;" +
                            (font_.Bold ? " font-weight: bold;" : "") + " caret-color: " + CssColor(foreground_) +
                            "; } selection { background-color: " + CssColor(selection_) +
                            "; color: " + CssColor(selectionText_) + "; }";
    css_->load_from_data(css);
}
