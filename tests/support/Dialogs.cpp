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
};

gboolean TryToAnswer(gpointer data)
{
    auto* answer = static_cast<Answer*>(data);
    GList* toplevels = gtk_window_list_toplevels();
    GtkButton* target = nullptr;
    std::vector<std::string> captions;
    for (GList* it = toplevels; it && !target; it = it->next) {
        GtkWidget* window = GTK_WIDGET(it->data);
        if (!GTK_IS_DIALOG(window) || !gtk_widget_get_mapped(window)) continue;
        std::vector<GtkButton*> buttons;
        CollectButtons(window, buttons);
        captions.clear();
        for (GtkButton* button : buttons) {
            captions.push_back(CaptionOf(button));
            if (captions.back() == answer->caption) target = button;
        }
    }
    g_list_free(toplevels);
    if (!target) {
        if (std::chrono::steady_clock::now() < answer->deadline) return G_SOURCE_CONTINUE;
        ADD_FAILURE() << "no dialog with a button \"" << answer->caption << "\" came";
        delete answer;
        // Dialogs with other buttons are closed, so that the test goes on.
        GList* open = gtk_window_list_toplevels();
        for (GList* it = open; it; it = it->next)
            if (GTK_IS_DIALOG(it->data) && gtk_widget_get_mapped(GTK_WIDGET(it->data)))
                gtk_dialog_response(GTK_DIALOG(it->data), GTK_RESPONSE_DELETE_EVENT);
        g_list_free(open);
        return G_SOURCE_REMOVE;
    }
    if (answer->captions) *answer->captions = captions;
    Gtk::Widget& widget = *Glib::wrap(GTK_WIDGET(target));
    const TPoint at = ScreenPos(widget, widget.get_allocated_width() / 2, widget.get_allocated_height() / 2);
    delete answer;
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
    return G_SOURCE_REMOVE;
}

}  // namespace

void ClickDialogButtonWhenShown(const std::string& caption, std::vector<std::string>* captions)
{
    auto* answer = new Answer{caption, captions, std::chrono::steady_clock::now() + std::chrono::seconds(20)};
    g_timeout_add(50, TryToAnswer, answer);
}

}  // namespace test
