// The glue between the toolkit's event loop, the pages and the desktop: key
// presses meant for the active page go to its browser first, and activating
// the program brings a minimised main window back.
#include "app/MAIN.h"
#include "browsing/CHILDWIN.h"
#include "platform/Application.h"

namespace {
// The widget that a key event is going to: the focus of its window.
GtkWidget* KeyTarget(GdkEvent* event)
{
    GtkWidget* widget = gtk_get_event_widget(event);
    if (!widget) return nullptr;
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    return GTK_IS_WINDOW(top) ? gtk_window_get_focus(GTK_WINDOW(top)) : nullptr;
}
}  // namespace

void TMainForm::BindApplicationHooks()
{
    Application().OnMessage = [this](GdkEvent* m, bool& h) { AppMessages(m, h); };
    Application().OnActivate = [this](TObject* s) { AppActiveMessages(s); };
}

void TMainForm::AppMessages(GdkEvent* Msg, bool& Handled)
{
    TIEWindow* view = ActiveView();
    if (Msg->type == GDK_KEY_PRESS && view) {
        // Only key presses aimed at the page: not those of the edit boxes.
        GtkWidget* target = KeyTarget(Msg);
        if (!target || !view->WebBrowser1.ContainsWindow(target)) return;
        Handled = view->WebBrowser1.TranslateAccelerator(&Msg->key);
        return;
    }
    if (Msg->type == GDK_FOCUS_CHANGE && Msg->focus_change.in && WindowState() == TWindowState::wsMinimized)
        Restore();
}

void TMainForm::AppActiveMessages(TObject*)
{
    if (WindowState() != TWindowState::wsMinimized) return;
    Restore();
    Window().present();
}

void TMainForm::FormActivate(TObject*)
{
    if (WindowState() != TWindowState::wsMinimized) return;
    Restore();
    Show();
    SetForeWnd(Window());
}

void TMainForm::FormClick(TObject* Sender)
{
    FormActivate(Sender);
}

void TMainForm::SetForeWnd(Gtk::Window& target)
{
    // X11 leaves the choice of the active window to the window manager: the
    // closest request is to ask it to raise and focus the target.
    target.present();
}

void TMainForm::SetForeWnd(TWindowHandle target)
{
    ActivateWindow(target);
}
