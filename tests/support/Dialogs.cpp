#include "support/Dialogs.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/dialog.h>

#include <chrono>
#include <functional>

#include "support/RealInput.h"

namespace test {

namespace {

// Every button inside `widget`, in the order the dialog holds them.
void CollectButtons(GtkWidget* widget, std::vector<GtkButton*>& buttons)
{
    if (GTK_IS_BUTTON(widget) && gtk_widget_get_mapped(widget)) buttons.push_back(GTK_BUTTON(widget));
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer data) { CollectButtons(child, *static_cast<std::vector<GtkButton*>*>(data)); },
            &buttons);
}

std::string CaptionOf(GtkButton* button)
{
    const char* label = gtk_button_get_label(button);
    std::string caption = label ? label : "";
    if (gtk_button_get_use_underline(button)) std::erase(caption, '_');
    return caption;
}

struct Answer {
    std::string caption;
    std::vector<std::string>* captions;
    std::chrono::steady_clock::time_point deadline;
    // The dialog clicked, until it goes (a weak pointer), and when; where
    // the button was seen the tick before, for a dialog the window manager
    // is still placing.
    GtkWidget* dialog = nullptr;
    std::chrono::steady_clock::time_point clickedAt;
    TPoint lastSeen{-1, -1};

    ~Answer()
    {
        if (dialog) g_object_remove_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(&dialog));
    }
};

// The mapped dialog with a button captioned `caption`, that button, and the
// captions of all its buttons.
GtkButton* FindButton(const std::string& caption, GtkWidget*& dialog, std::vector<std::string>& captions)
{
    GList* toplevels = gtk_window_list_toplevels();
    GtkButton* target = nullptr;
    for (GList* it = toplevels; it && !target; it = it->next) {
        GtkWidget* window = GTK_WIDGET(it->data);
        if (!GTK_IS_DIALOG(window) || !gtk_widget_get_mapped(window)) continue;
        std::vector<GtkButton*> buttons;
        CollectButtons(window, buttons);
        captions.clear();
        for (GtkButton* button : buttons) {
            captions.push_back(CaptionOf(button));
            if (captions.back() == caption) target = button;
        }
        if (target) dialog = window;
    }
    g_list_free(toplevels);
    return target;
}

void Click(const TPoint& at)
{
    // The user lets go of the press that opened the box first: while it is
    // held, the window it went to has the pointer.
    GdkDisplay* display = gdk_display_get_default();
    GdkModifierType held{};
    gdk_window_get_device_position(gdk_get_default_root_window(),
                                   gdk_seat_get_pointer(gdk_display_get_default_seat(display)), nullptr, nullptr, &held);
    for (unsigned button = 1; button <= 3; ++button)
        if (held & (GDK_BUTTON1_MASK << (button - 1))) ReleaseButton(button);
    MovePointer(at.X, at.Y);
    PressButton();
    ReleaseButton();
}

gboolean TryToAnswer(gpointer data)
{
    auto* answer = static_cast<Answer*>(data);
    const auto now = std::chrono::steady_clock::now();
    // Clicked, and gone: answered. Still there a second later: the click
    // missed (the dialog moved), so it is tried again.
    if (answer->dialog && !gtk_widget_get_mapped(answer->dialog)) {
        delete answer;
        return G_SOURCE_REMOVE;
    }
    if (answer->clickedAt != std::chrono::steady_clock::time_point() && !answer->dialog) {
        delete answer;
        return G_SOURCE_REMOVE;
    }
    if (now > answer->deadline) {
        ADD_FAILURE() << "no dialog with a button \"" << answer->caption << "\" came, or it stayed";
        delete answer;
        // Dialogs left open are closed, so that the test goes on.
        GList* open = gtk_window_list_toplevels();
        for (GList* it = open; it; it = it->next)
            if (GTK_IS_DIALOG(it->data) && gtk_widget_get_mapped(GTK_WIDGET(it->data)))
                gtk_dialog_response(GTK_DIALOG(it->data), GTK_RESPONSE_DELETE_EVENT);
        g_list_free(open);
        return G_SOURCE_REMOVE;
    }
    if (answer->dialog && now - answer->clickedAt < std::chrono::seconds(1)) return G_SOURCE_CONTINUE;
    GtkWidget* dialog = nullptr;
    std::vector<std::string> captions;
    GtkButton* target = FindButton(answer->caption, dialog, captions);
    if (!target) return G_SOURCE_CONTINUE;
    Gtk::Widget& widget = *Glib::wrap(GTK_WIDGET(target));
    const TPoint at = ScreenPos(widget, widget.get_allocated_width() / 2, widget.get_allocated_height() / 2);
    // Where it was a tick ago too: placed.
    const bool placed = at.X == answer->lastSeen.X && at.Y == answer->lastSeen.Y;
    answer->lastSeen = at;
    if (!placed) return G_SOURCE_CONTINUE;
    if (answer->captions) *answer->captions = captions;
    if (!answer->dialog) {
        answer->dialog = dialog;
        g_object_add_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(&answer->dialog));
    }
    answer->clickedAt = now;
    Click(at);
    return G_SOURCE_CONTINUE;
}

}  // namespace

void ClickDialogButtonWhenShown(const std::string& caption, std::vector<std::string>* captions)
{
    auto* answer = new Answer{caption, captions, std::chrono::steady_clock::now() + std::chrono::seconds(20)};
    g_timeout_add(50, TryToAnswer, answer);
}

}  // namespace test
