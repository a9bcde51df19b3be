// The glue between the toolkit's event loop, the pages and the desktop: key
// presses meant for the active page go to its browser first, the window's
// keys run its commands, and activating the program brings a minimised main
// window back.
#include "app/MAIN.h"
#include "browsing/CHILDWIN.h"
#include "browsing/Tab.h"
#include "browsing/WriteTrouble.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/ViewContainer.h"
#include "platform/web/WebBrowserDownload.h"

namespace {
// How long a window key pressed in a page waits for the page's say before
// the window runs it: a page answers in milliseconds unless a script holds it.
constexpr int kPageKeyAnswerMs = 1000;

// The widget that a key event is going to: the focus of its window.
GtkWidget* KeyTarget(GdkEvent* event)
{
    GtkWidget* widget = gtk_get_event_widget(event);
    if (!widget) return nullptr;
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    return GTK_IS_WINDOW(top) ? gtk_window_get_focus(GTK_WINDOW(top)) : nullptr;
}

// The keys that open a context menu; in an edit box its own, in a page the
// page's, elsewhere the command menu.
bool IsMenuKey(const GdkEventKey& event)
{
    const TShortcut key = ShortcutOf(event);
    return key == TShortcut{GDK_KEY_Menu, 0} || key == TShortcut{GDK_KEY_F10, GDK_SHIFT_MASK};
}

// Whether the focus of `window` lies in `area`.
bool FocusIn(Gtk::Window& window, TControl& area)
{
    GtkWidget* focus = gtk_window_get_focus(window.gobj());
    return focus && gtk_widget_is_ancestor(focus, area.Widget().gobj());
}
}  // namespace

void TMainForm::BindApplicationHooks()
{
    Application().OnMessage = [this](GdkEvent* m, bool& h) { AppMessages(m, h); };
    Application().OnActivate = [this](TObject* s) { AppActiveMessages(s); };
    // A logout or a shutdown closes the window as its close button does.
    Application().OnEndSession = [this] { Close(); };
    // A download reports wherever the user is, whichever tab it came from.
    TWebBrowserDownload::OnStatusTextChange = [this](const std::string& text) { ShowStatus(text); };
    // So does a record that cannot be written, or can be again.
    WriteTrouble().OnStatus = [this](const std::string& text) { ShowStatus(text); };
    // The window sees a key before the widget with the focus. A page has the
    // first say over its keys: the engine hands back those the page and its
    // editing leave, which then rise from the page to the view area. Outside
    // the page, the page's commands act on it too.
    Window().signal_key_press_event().connect(
        [this](GdkEventKey* e) {
            GtkWidget* focus = gtk_window_get_focus(Window().gobj());
            if (FocusIn(Window(), *ClientArea)) return OfferKeyToPage(e, focus);
            if (IsMenuKey(*e) && !(focus && GTK_IS_ENTRY(focus))) {
                ShowCommandMenu();
                return true;
            }
            return RunKeyCommand(e, focus) || RunPageCommand(e, focus);
        },
        false);
    ClientArea->Widget().signal_key_press_event().connect([this](GdkEventKey* e) { return PageLeftKey(e); }, false);
}

bool TMainForm::OfferKeyToPage(GdkEventKey* event, GtkWidget* focus)
{
    const KeyCommand* command = KeyCommandOf(*event);
    TIEWindow* view = ActiveView();
    if (!command || !view) return false;
    const TKeyPress press = KeyPressOf(*event);
    const std::shared_ptr<TKeyPress> offered = offeredKey_.lock();
    // The page handed the key back: on to the view area, where it runs.
    // Another press of the same keys in the same burst looks the same, but
    // comes from the display.
    const bool handedBack = !Application().FromDisplay(reinterpret_cast<GdkEvent*>(event));
    if (handedBack && offered && *offered == press) return false;
    // Handed back after its command ran without the page's say.
    if (handedBack && overdueKey_ == press) {
        overdueKey_ = {};
        return true;
    }
    // A page that has not answered the last key yet has no say over it or
    // this one: the last one's command runs now, this one's after it, as
    // they came (two Ctrl+W close two tabs, though the first one's page
    // goes before it could answer).
    if (offered) {
        overdueKey_ = *offered;
        offeredKey_.reset();
        (this->*offeredRun_)();
        return RunKeyCommand(event, focus);
    }
    // A page that does not answer has no say: the window's keys work
    // whatever the page does.
    if (!view->WebBrowser1.Responding()) return RunKeyCommand(event, focus);
    auto asked = std::make_shared<TKeyPress>(press);
    offeredKey_ = asked;
    offeredRun_ = command->run;
    view->WebBrowser1.AskAnswer(kPageKeyAnswerMs, [this, asked, run = command->run](bool answered) {
        if (offeredKey_.lock() != asked) return;  // handed back, and run
        offeredKey_.reset();
        if (answered) return;  // the page kept it
        overdueKey_ = *asked;
        (this->*run)();
    });
    return false;
}

bool TMainForm::PageLeftKey(GdkEventKey* event)
{
    if (const std::shared_ptr<TKeyPress> offered = offeredKey_.lock(); offered && *offered == KeyPressOf(*event))
        offeredKey_.reset();
    return RunKeyCommand(event, gtk_window_get_focus(Window().gobj()));
}

const std::vector<TMainForm::KeyCommand>& TMainForm::KeyCommands()
{
    static const std::vector<KeyCommand> commands = {
        {{GDK_KEY_t, GDK_CONTROL_MASK}, &TMainForm::NewTabByKey},
        {{GDK_KEY_w, GDK_CONTROL_MASK}, &TMainForm::CloseActiveTab},
        {{GDK_KEY_t, GDK_CONTROL_MASK | GDK_SHIFT_MASK}, &TMainForm::ReopenClosedTab},
        {{GDK_KEY_Tab, GDK_CONTROL_MASK}, &TMainForm::NextTab},
        {{GDK_KEY_Page_Down, GDK_CONTROL_MASK}, &TMainForm::NextTab},
        {{GDK_KEY_Tab, GDK_CONTROL_MASK | GDK_SHIFT_MASK}, &TMainForm::PreviousTab},
        {{GDK_KEY_Page_Up, GDK_CONTROL_MASK}, &TMainForm::PreviousTab},
        {{GDK_KEY_l, GDK_CONTROL_MASK}, &TMainForm::FocusAddressbar},
        {{GDK_KEY_F6, 0}, &TMainForm::FocusAddressbar},
        {{GDK_KEY_d, GDK_CONTROL_MASK}, &TMainForm::AddFavoriteByKey},
        {{GDK_KEY_h, GDK_CONTROL_MASK}, &TMainForm::ShowHistoryByKey},
        {{GDK_KEY_b, GDK_CONTROL_MASK | GDK_SHIFT_MASK}, &TMainForm::ToggleFavoritesPanel},
        {{GDK_KEY_F10, 0}, &TMainForm::ShowCommandMenu},
        {{GDK_KEY_j, GDK_CONTROL_MASK}, &TMainForm::ShowDownloads},
    };
    return commands;
}

const TMainForm::KeyCommand* TMainForm::KeyCommandOf(const GdkEventKey& event)
{
    const TShortcut key = ShortcutOf(event);
    for (const KeyCommand& command : KeyCommands())
        if (command.key == key) return &command;
    return nullptr;
}

bool TMainForm::RunKeyCommand(GdkEventKey* event, GtkWidget* focus)
{
    const KeyCommand* command = KeyCommandOf(*event);
    if (!command) return false;
    // A key the input method takes is its own, never a command.
    if (!InputMethodTakes(focus, event)) (this->*command->run)();
    return true;
}

bool TMainForm::RunPageCommand(GdkEventKey* event, GtkWidget* focus)
{
    TIEWindow* view = ActiveView();
    if (!view || !TWebBrowser::IsPageCommand(*event)) return false;
    if (InputMethodTakes(focus, event)) return true;
    return view->WebBrowser1.RunPageCommand(event);
}

void TMainForm::NewTabByKey()
{
    Navigation.N20Click(this);
    FocusAddressbar();
}

void TMainForm::CloseActiveTab()
{
    Tabs.CloseCurrentTab();
}

void TMainForm::ReopenClosedTab() { Tabs.ReopenClosedTab(); }

// The menu's commands, as the menu runs them.
void TMainForm::AddFavoriteByKey() { N26->Click(); }

void TMainForm::ShowHistoryByKey() { H1->Click(); }

void TMainForm::ToggleFavoritesPanel() { N29->Click(); }

void TMainForm::ShowCommandMenu()
{
    // The key that asked, when there is one: the menu takes the keyboard from it.
    GdkEvent* trigger = gtk_get_current_event();
    PopupMenu2->PopupBelow(ToolBarPanel, trigger);
    if (trigger) gdk_event_free(trigger);
}

void TMainForm::NextTab() { SwitchTab(+1); }

void TMainForm::PreviousTab() { SwitchTab(-1); }

void TMainForm::SwitchTab(int step)
{
    const bool inPage = FocusIn(Window(), *ClientArea);
    TIEWindow* view = Tabs.ActivateNeighbour(step);
    // The user goes on in the page they now see.
    if (view && inPage) view->WebBrowser1.Widget().child_focus(Gtk::DIR_TAB_FORWARD);
}

void TMainForm::FocusAddressbar()
{
    Addressbar->SetFocus();
    Addressbar->SelectAll();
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
