#include "platform/vcl/Application.h"

#include <thread>
#include <utility>

#include <fontconfig/fontconfig.h>
#include <gio/gio.h>
#include <glib-unix.h>
#include <signal.h>
#include <glibmm/exceptionhandler.h>
#include <glibmm/main.h>
#include <gtkmm/main.h>
#include <gtkmm/label.h>
#include <gtkmm/messagedialog.h>

#include "platform/base/Error.h"
#include "platform/vcl/Form.h"

TApplication& Application()
{
    static TApplication application;
    return application;
}

std::optional<std::string> CommandLineURL(const std::string& argument)
{
    if (argument.starts_with('/')) {
        gchar* uri = g_filename_to_uri(argument.c_str(), nullptr, nullptr);
        if (!uri) return std::nullopt;
        std::string url = uri;
        g_free(uri);
        return url;
    }
    // An address has no blanks or controls: such an argument is two run
    // together, or no address at all.
    for (unsigned char c : argument)
        if (c <= ' ' || c == 0x7F) return std::nullopt;
    const char* scheme = g_uri_peek_scheme(argument.c_str());  // lower case
    if (!scheme) return std::nullopt;
    const std::string name = scheme;
    if (name == "file") {
        // Only a file of this machine: a host would name another. The file
        // is named by what comes before a query or a fragment.
        const std::string file = argument.substr(0, argument.find_first_of("?#"));
        gchar* host = nullptr;
        gchar* path = g_filename_from_uri(file.c_str(), &host, nullptr);
        const bool local = path && (!host || g_ascii_strcasecmp(host, "localhost") == 0);
        g_free(path);
        g_free(host);
        return local ? std::optional<std::string>(argument) : std::nullopt;
    }
    if (name != "http" && name != "https") return std::nullopt;
    GUri* uri = g_uri_parse(argument.c_str(), G_URI_FLAGS_PARSE_RELAXED, nullptr);
    if (!uri) return std::nullopt;
    const char* host = g_uri_get_host(uri);
    const bool named = host && *host;
    g_uri_unref(uri);
    if (!named) return std::nullopt;
    return argument;
}

void InstallExceptionHandler()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    Glib::add_exception_handler([] {
        try {
            throw;
        } catch (const Exception& e) {
            Application().ShowException(e.Message());
        } catch (const Glib::Exception& e) {
            Application().ShowException(e.what());
        } catch (const std::exception& e) {
            Application().ShowException(e.what());
        }
    });
}

void TApplication::Initialize(int& argc, char**& argv)
{
    // The fonts' configuration is read on another core while the first
    // window is built: its layout measures text, which would wait for it.
    std::thread(FcInit).detach();
    gdk_set_allowed_backends("x11");
    gtk_init(&argc, &argv);
    Gtk::Main::init_gtkmm_internals();
    InstallExceptionHandler();
    gdk_event_handler_set([](GdkEvent* event, gpointer) { Application().HandleEvent(event); }, nullptr, nullptr);
    g_unix_signal_add(
        SIGTERM,
        [](gpointer) -> gboolean {
            Application().EndSession();
            return G_SOURCE_CONTINUE;
        },
        nullptr);
}

void TApplication::HandleEvent(GdkEvent* event)
{
    bool handled = false;
    if (OnMessage) {
        try {
            OnMessage(event, handled);
        } catch (...) {
            Glib::exception_handlers_invoke();
        }
    }
    TrackActivation(event);
    if (handled) return;
    const GdkEvent* outer = std::exchange(dispatching_, event);
    gtk_main_do_event(event);
    dispatching_ = outer;
}

void TApplication::TrackActivation(GdkEvent* event)
{
    if (event->type != GDK_FOCUS_CHANGE) return;
    if (event->focus_change.in) {
        if (active_) return;
        active_ = true;
        if (OnActivate) {
            try {
                OnActivate(this);
            } catch (...) {
                Glib::exception_handlers_invoke();
            }
        }
        return;
    }
    // Focus may pass straight to another of our windows: decide once the
    // toolkit has settled.
    Glib::signal_idle().connect_once([this] {
        GList* toplevels = gtk_window_list_toplevels();
        bool any = false;
        for (GList* it = toplevels; it; it = it->next) any = any || gtk_window_is_active(GTK_WINDOW(it->data));
        g_list_free(toplevels);
        active_ = any;
    });
}

namespace {
// The action another start activates on the running program, with its
// addresses as strings: as files they would be taken apart and rebuilt,
// which loses a query's "?" and a fragment.
constexpr const char* kOpenAction = "open-urls";
}  // namespace

bool TApplication::RegisterInstance(const std::string& id, const std::vector<std::string>& urls)
{
    if (id.empty()) return true;
    instance_.reset(g_application_new(id.c_str(), G_APPLICATION_DEFAULT_FLAGS));
    // The running program hears from the others through the activation
    // (a start without addresses) and the action.
    g_signal_connect(instance_.get(), "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
                         static_cast<TApplication*>(self)->OpenURLs({});
                     }),
                     this);
    GObjectRef<GSimpleAction> open(g_simple_action_new(kOpenAction, G_VARIANT_TYPE_STRING_ARRAY));
    g_signal_connect(open.get(), "activate", G_CALLBACK(+[](GSimpleAction*, GVariant* parameter, gpointer self) {
                         std::vector<std::string> urls;
                         gsize count = 0;
                         const gchar** handed = g_variant_get_strv(parameter, &count);
                         for (gsize i = 0; i < count; ++i) urls.emplace_back(handed[i]);
                         g_free(handed);
                         static_cast<TApplication*>(self)->OpenHandedURLs(urls);
                     }),
                     this);
    g_action_map_add_action(G_ACTION_MAP(instance_.get()), G_ACTION(open.get()));
    GError* error = nullptr;
    if (!g_application_register(instance_.get(), nullptr, &error)) {
        // Another bus problem than a missing bus: run on, as an instance of its own.
        g_printerr("%s\n", error->message);
        g_error_free(error);
        instance_.reset();
        return true;
    }
    if (!g_application_get_is_remote(instance_.get())) return true;
    if (urls.empty()) {
        g_application_activate(instance_.get());
    } else {
        std::vector<const gchar*> strings;
        for (const std::string& url : urls) strings.push_back(url.c_str());
        g_action_group_activate_action(G_ACTION_GROUP(instance_.get()), kOpenAction,
                                       g_variant_new_strv(strings.data(), static_cast<gssize>(strings.size())));
    }
    // The calls are queued on the connection: send them before this process ends.
    if (GDBusConnection* bus = g_application_get_dbus_connection(instance_.get()))
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    return false;
}

void TApplication::Notify(const std::string& name, const std::string& title, const std::string& body)
{
    if (NotificationSink) return NotificationSink(title, body);
    if (!instance_ && !Id.empty()) {
        instance_.reset(g_application_new(Id.c_str(), G_APPLICATION_NON_UNIQUE));
        if (!g_application_register(instance_.get(), nullptr, nullptr)) instance_.reset();
    }
    if (!instance_) return;
    GObjectRef<GNotification> notification(g_notification_new(title.c_str()));
    g_notification_set_body(notification.get(), body.c_str());
    g_application_send_notification(instance_.get(), name.c_str(), notification.get());
}

void TApplication::OpenHandedURLs(const std::vector<std::string>& handed)
{
    // Anyone on the user's bus may call: what arrives passes the command
    // line's own check, and only what passes opens.
    std::vector<std::string> urls;
    for (const std::string& text : handed) {
        if (std::optional<std::string> url = CommandLineURL(text))
            urls.push_back(*url);
        else
            g_printerr("vornix: \"%s\" は開けるアドレスではないため、開きません。\n", text.c_str());
    }
    if (!urls.empty()) OpenURLs(urls);
}

void TApplication::OpenURLs(const std::vector<std::string>& urls)
{
    if (!OnOpenURLs) return;
    try {
        OnOpenURLs(urls);
    } catch (...) {
        Glib::exception_handlers_invoke();
    }
}

void TApplication::Run()
{
    if (!terminated_) gtk_main();
}

void TApplication::EndSession()
{
    if (endingSession_) return;
    endingSession_ = true;
    try {
        if (OnEndSession) OnEndSession();
    } catch (...) {
        Glib::exception_handlers_invoke();
    }
    terminated_ = true;
    if (gtk_main_level() > 0) gtk_main_quit();
}

void TApplication::Terminate()
{
    if (terminated_) return;
    terminated_ = true;
    // The user still reads the error boxes that are open; the loop ends
    // when the last one closes.
    if (gtk_main_level() > 0 && openErrors_.empty()) gtk_main_quit();
}

namespace {
// Message boxes wrap long text, breaking a word without blanks (a long file
// name) where it must, and cut what still does not fit on the screen, so
// that their buttons are always within reach: 60 characters by 20 lines
// fit the smallest screens.
constexpr int kBoxChars = 60;
constexpr int kBoxLines = 20;

// A box's buttons, named in the program's language whatever the system's:
// the toolkit's own buttons follow the locale.
struct BoxButton {
    const char* caption;
    Gtk::ResponseType response;
};
constexpr BoxButton kOk[] = {{"OK", Gtk::RESPONSE_OK}};
constexpr BoxButton kYesNo[] = {{"はい", Gtk::RESPONSE_YES}, {"いいえ", Gtk::RESPONSE_NO}};

template <std::size_t N>
void AddButtons(Gtk::MessageDialog& box, const BoxButton (&buttons)[N])
{
    for (const BoxButton& button : buttons) box.add_button(button.caption, button.response);
    box.set_default_response(buttons[0].response);
}

void FitToScreen(Gtk::MessageDialog& box)
{
    for (Gtk::Widget* child : box.get_message_area()->get_children()) {
        auto* label = dynamic_cast<Gtk::Label*>(child);
        if (!label) continue;
        label->set_line_wrap(true);
        label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
        label->set_max_width_chars(kBoxChars);
        label->set_ellipsize(Pango::ELLIPSIZE_END);
        label->set_lines(kBoxLines);
    }
}
}  // namespace

void TApplication::ShowException(const std::string& message)
{
    if (MessageSink) {
        MessageSink(Title, message);
        return;
    }
    // A failure that repeats (a missing bitmap at every paint) opens no
    // second box while the first is open.
    if (!openErrors_.insert(message).second) return;
    auto* dialog = new Gtk::MessageDialog(message, false, Gtk::MESSAGE_ERROR, Gtk::BUTTONS_NONE, false);
    AddButtons(*dialog, kOk);
    dialog->set_title(Title);
    FitToScreen(*dialog);
    if (MainForm) dialog->set_transient_for(MainForm->Window());
    // The box owns itself until the user closes it.
    dialog->signal_response().connect([this, dialog, message](int) {
        delete dialog;
        openErrors_.erase(message);
        if (openErrors_.empty() && terminated_ && gtk_main_level() > 0) gtk_main_quit();
    });
    dialog->show();
}

void TApplication::MessageBox(const std::string& text, const std::string& caption, Gtk::Window* parent)
{
    if (MessageSink) {
        MessageSink(caption, text);
        return;
    }
    Gtk::MessageDialog dialog(text, false, Gtk::MESSAGE_OTHER, Gtk::BUTTONS_NONE, true);
    AddButtons(dialog, kOk);
    dialog.set_title(caption);
    FitToScreen(dialog);
    if (!parent && MainForm) parent = &MainForm->Window();
    if (parent) dialog.set_transient_for(*parent);
    dialog.run();
}

bool TApplication::Confirm(const std::string& text, const std::string& caption, Gtk::Window* parent)
{
    if (ConfirmSink) return ConfirmSink(caption, text);
    Gtk::MessageDialog dialog(text, false, Gtk::MESSAGE_QUESTION, Gtk::BUTTONS_NONE, true);
    AddButtons(dialog, kYesNo);
    dialog.set_title(caption);
    FitToScreen(dialog);
    if (!parent && MainForm) parent = &MainForm->Window();
    if (parent) dialog.set_transient_for(*parent);
    return dialog.run() == Gtk::RESPONSE_YES;
}
