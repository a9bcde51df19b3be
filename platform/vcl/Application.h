#pragma once
// The application object: title, main loop, the error box every unhandled
// platform error ends in, and plain message boxes.
#include <functional>
#include <gdk/gdk.h>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/GObjectRef.h"
#include "platform/vcl/Component.h"

typedef struct _GApplication GApplication;

class TForm;
namespace Gtk {
class Window;
}

class TApplication : public TComponent {
public:
    TApplication() : TComponent(nullptr) {}

    std::string Title;
    TForm* MainForm = nullptr;

    // Selects X11 and initialises GTK; installs the handler that shows every
    // error escaping an event handler in the error box.
    void Initialize(int& argc, char**& argv);
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // The desktop ends the session: SIGTERM, which a logout or a shutdown
    // sends. OnEndSession closes the program's windows as a close does, and
    // the loop ends after it whatever boxes are open: nobody is left to read
    // them, and the desktop does not wait.
    void EndSession();
    bool EndingSession() const { return endingSession_; }
    std::function<void()> OnEndSession;

    // The error box: the message, titled with the application's title. It
    // does not block, so the handler that failed can end and the program
    // goes on. A message whose box is still open opens no second one.
    void ShowException(const std::string& message);
    // A modal message box with an OK button, titled with `caption`, over
    // `parent` (the main form when null): a dialog passes itself, so the box
    // never opens behind it.
    void MessageBox(const std::string& text, const std::string& caption, Gtk::Window* parent = nullptr);
    // A modal question with the buttons はい and いいえ, like MessageBox; true
    // for はい. Every box names its buttons in Japanese, whatever the locale.
    bool Confirm(const std::string& text, const std::string& caption, Gtk::Window* parent = nullptr);

    // The message hook: every event passes here before the toolkit
    // dispatches it; a handler that sets Handled drops the event.
    std::function<void(GdkEvent* Msg, bool& Handled)> OnMessage;
    // The program became the active application: one of its windows took
    // the focus while none had it.
    TNotifyEvent OnActivate;
    // What the hook does with one event; public so tests can feed it.
    void HandleEvent(GdkEvent* event);
    // Whether `event` is the one the display sent that is being dispatched
    // now, and not a copy that a widget (the web view, with a key its page
    // left) hands on later.
    bool FromDisplay(const GdkEvent* event) const { return event && event == dispatching_; }

    // The program as one instance per user: registers `id` on the session
    // bus. When another process holds it already, hands it `urls` as they
    // are (none: asks it only to come to the front) and answers false: this
    // process has nothing more to do. An empty id, or no session bus, makes
    // this process an instance of its own (true).
    bool RegisterInstance(const std::string& id, const std::vector<std::string>& urls);
    // Another start of the program handed over these addresses (empty when
    // it was started without any). Only addresses the command line would
    // take arrive here; the others are refused on receipt, and a hand-over
    // of nothing else but them does not arrive.
    std::function<void(const std::vector<std::string>& urls)> OnOpenURLs;

    // When set, message and error boxes go here instead of to the screen
    // (tests record them).
    std::function<void(const std::string& caption, const std::string& text)> MessageSink;
    // When set, questions go here instead of to the screen, and it answers them.
    std::function<bool(const std::string& caption, const std::string& text)> ConfirmSink;

    // The program's application id on the desktop.
    std::string Id;
    // A desktop notification (GNotification) titled `title`, saying `body`;
    // one of the same `name` replaces it. A program that did not register
    // as the single instance registers under Id as one of many first.
    // Without a session bus nothing is shown.
    void Notify(const std::string& name, const std::string& title, const std::string& body);
    // When set, notifications go here instead of to the desktop.
    std::function<void(const std::string& title, const std::string& body)> NotificationSink;

private:
    void TrackActivation(GdkEvent* event);
    void OpenURLs(const std::vector<std::string>& urls);
    void OpenHandedURLs(const std::vector<std::string>& handed);
    GObjectRef<GApplication> instance_;
    bool terminated_ = false;
    bool endingSession_ = false;
    const GdkEvent* dispatching_ = nullptr;
    bool active_ = false;
    std::set<std::string> openErrors_;  // the messages of the open error boxes
};

TApplication& Application();
// The address a command-line argument names: an http, https or file URL as
// it is (a file URL of this machine, with or without a query or a
// fragment), an absolute file path as a file URL; nothing for anything else.
std::optional<std::string> CommandLineURL(const std::string& argument);
// Installs the handler for errors escaping GTK signal handlers.
void InstallExceptionHandler();
