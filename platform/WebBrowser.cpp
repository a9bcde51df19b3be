#include "platform/WebBrowser.h"

#include <utility>
#include <vector>

#include <glibmm/exceptionhandler.h>
#include <webkit2/webkit2.h>

#include "platform/GObjectRef.h"
#include "platform/Registry.h"
#include "platform/WebContext.h"

namespace {

// One signal handler, disconnected when the owner goes, so the engine never
// calls back into a browser that no longer exists.
class SignalConnection {
public:
    SignalConnection(gpointer instance, const char* signal, GCallback callback, gpointer data)
        : instance_(instance), id_(g_signal_connect(instance, signal, callback, data))
    {
    }
    SignalConnection(SignalConnection&& other) noexcept
        : instance_(other.instance_), id_(std::exchange(other.id_, 0))
    {
    }
    SignalConnection(const SignalConnection&) = delete;
    SignalConnection& operator=(const SignalConnection&) = delete;
    SignalConnection& operator=(SignalConnection&&) = delete;
    ~SignalConnection()
    {
        if (id_) g_signal_handler_disconnect(instance_, id_);
    }

private:
    gpointer instance_;
    gulong id_;
};

// Runs one of the program's event handlers. Exceptions must not unwind
// through the engine's C code: like gtkmm's own signals, they go to the
// application's exception handler.
template <typename Handler, typename... Args>
void Raise(const Handler& handler, Args&&... args)
{
    if (!handler) return;
    try {
        handler(std::forward<Args>(args)...);
    } catch (...) {
        Glib::exception_handlers_invoke();
    }
}

// The browser whose page is asking for a new window, while its
// OnNewWindow2 handler runs.
TWebBrowser* g_requester = nullptr;

class RequesterScope {
public:
    explicit RequesterScope(TWebBrowser* requester) : previous_(std::exchange(g_requester, requester)) {}
    ~RequesterScope() { g_requester = previous_; }
    RequesterScope(const RequesterScope&) = delete;
    RequesterScope& operator=(const RequesterScope&) = delete;

private:
    TWebBrowser* previous_;
};

constexpr const char* kCrashPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>ページを表示できません</title></head>"
    "<body><h1>ページを表示できません</h1>"
    "<p>このページを表示していたプロセスが終了しました。再読み込みするか、別のページを開いてください。</p>"
    "</body></html>";

}  // namespace

// The engine view and the handlers of its signals.
struct TWebBrowser::Engine {
    Engine(TWebBrowser& owner, WebKitWebView* relatedTo);
    ~Engine() { CancelTitleQuery(); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Asks the page for its title; TitleAnswered raises the URL in its place
    // if it has none.
    void QueryTitle(TWebBrowser& owner);
    void CancelTitleQuery();

    GObjectRef<WebKitWebView> view;           // our own reference; the box holds another
    GObjectRef<GCancellable> titleQuery;      // the question in flight, if any
    std::vector<SignalConnection> connections;  // after view: disconnected first

    static void TitleChanged(WebKitWebView* view, GParamSpec*, gpointer self);
    static void TitleAnswered(GObject* view, GAsyncResult* result, gpointer self);
    static void LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static void HistoryChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer self);
    static void MouseTargetChanged(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer self);
    static GtkWidget* Create(WebKitWebView* view, WebKitNavigationAction*, gpointer self);
    static gboolean ScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
    static gboolean PermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer self);
    static void WebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer self);
    static gboolean DecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self);
};

TWebBrowser::Engine::Engine(TWebBrowser& owner, WebKitWebView* relatedTo)
{
    GtkWidget* widget = relatedTo ? webkit_web_view_new_with_related_view(relatedTo)
                                  : webkit_web_view_new_with_context(SharedWebContext());
    view.reset(WEBKIT_WEB_VIEW(g_object_ref_sink(widget)));
    gtk_box_pack_start(GTK_BOX(owner.box_.gobj()), widget, TRUE, TRUE, 0);
    gtk_widget_show(widget);

    struct Binding {
        const char* signal;
        GCallback callback;
    };
    static const Binding kViewSignals[] = {
        {"notify::title", G_CALLBACK(TitleChanged)},
        {"load-changed", G_CALLBACK(LoadChanged)},
        {"mouse-target-changed", G_CALLBACK(MouseTargetChanged)},
        {"create", G_CALLBACK(Create)},
        {"script-dialog", G_CALLBACK(ScriptDialog)},
        {"permission-request", G_CALLBACK(PermissionRequest)},
        {"web-process-terminated", G_CALLBACK(WebProcessTerminated)},
        {"decide-policy", G_CALLBACK(DecidePolicy)},
    };
    for (const Binding& b : kViewSignals) connections.emplace_back(view.get(), b.signal, b.callback, &owner);
    connections.emplace_back(webkit_web_view_get_back_forward_list(view.get()), "changed",
                             G_CALLBACK(HistoryChanged), &owner);
}

void TWebBrowser::Engine::TitleChanged(WebKitWebView* view, GParamSpec*, gpointer self)
{
    // A new document starts without a title; the URL stands in for a missing
    // one when its load has finished.
    const char* title = webkit_web_view_get_title(view);
    if (title && *title) Raise(static_cast<TWebBrowser*>(self)->OnTitleChange, std::string(title));
}

void TWebBrowser::Engine::QueryTitle(TWebBrowser& owner)
{
    CancelTitleQuery();
    titleQuery.reset(g_cancellable_new());
    // In a world of its own, where the page's scripts cannot change the answer.
    webkit_web_view_evaluate_javascript(view.get(), "document.title", -1, "browser", nullptr, titleQuery.get(),
                                        TitleAnswered, &owner);
}

void TWebBrowser::Engine::CancelTitleQuery()
{
    if (titleQuery) g_cancellable_cancel(titleQuery.get());
    titleQuery.reset();
}

void TWebBrowser::Engine::TitleAnswered(GObject* source, GAsyncResult* result, gpointer data)
{
    GError* error = nullptr;
    GObjectRef<JSCValue> answer(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error));
    const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_clear_error(&error);
    // Cancelled: the browser is gone, or its page was replaced.
    if (cancelled) return;
    auto* self = static_cast<TWebBrowser*>(data);
    std::string title;
    if (answer && jsc_value_is_string(answer.get())) {
        char* text = jsc_value_to_string(answer.get());
        title = text;
        g_free(text);
    }
    const char* known = webkit_web_view_get_title(WEBKIT_WEB_VIEW(source));
    if (title.empty() && (!known || !*known)) Raise(self->OnTitleChange, self->LocationURL());
}

void TWebBrowser::Engine::LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
{
    auto* self = static_cast<TWebBrowser*>(data);
    if (event == WEBKIT_LOAD_COMMITTED) {
        self->historyOffset_ = 0;
        self->engine_->CancelTitleQuery();
        self->recovery_ = self->recovery_ == Recovery::Loading ? Recovery::Shown : Recovery::None;
        self->UpdateCommandState();
        Raise(self->OnNavigateComplete2, self->LocationURL());
    } else if (event == WEBKIT_LOAD_FINISHED) {
        // The engine reports a document's title only after its load has
        // finished, so whether it has one is asked of the page; the answer
        // comes after the title.
        const char* title = webkit_web_view_get_title(view);
        if (!title || !*title) self->engine_->QueryTitle(*self);
    }
}

void TWebBrowser::Engine::HistoryChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer self)
{
    static_cast<TWebBrowser*>(self)->UpdateCommandState();
}

void TWebBrowser::Engine::MouseTargetChanged(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer data)
{
    const char* link = webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
    Raise(static_cast<TWebBrowser*>(data)->OnStatusTextChange, std::string(link ? link : ""));
}

GtkWidget* TWebBrowser::Engine::Create(WebKitWebView* view, WebKitNavigationAction*, gpointer data)
{
    auto* self = static_cast<TWebBrowser*>(data);
    WebKitWebView* ppDisp = nullptr;
    bool cancel = false;
    {
        RequesterScope scope(self);
        Raise(self->OnNewWindow2, ppDisp, cancel);
    }
    // The requesting view itself can never be its own new window.
    if (cancel || !ppDisp || ppDisp == view) return nullptr;
    // The receiving browser keeps its reference: the engine takes none.
    return GTK_WIDGET(ppDisp);
}

gboolean TWebBrowser::Engine::ScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self)
{
    if (!static_cast<TWebBrowser*>(self)->silent_) return FALSE;
    // Unanswered, confirm() gives false and prompt() null; a page may always
    // be left, or a silent browser could be held on it for good.
    if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
        webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
    return TRUE;
}

gboolean TWebBrowser::Engine::PermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer self)
{
    if (!static_cast<TWebBrowser*>(self)->silent_) return FALSE;
    webkit_permission_request_deny(request);
    return TRUE;
}

void TWebBrowser::Engine::WebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer data)
{
    auto* self = static_cast<TWebBrowser*>(data);
    // Say that the page is gone instead of leaving an empty view. Under the
    // page's own URL, so that Refresh loads the page again.
    if (self->recovery_ != Recovery::None) return;
    self->recovery_ = Recovery::Loading;
    const std::string url = self->LocationURL();
    webkit_web_view_load_alternate_html(view, kCrashPage, url.empty() ? "about:blank" : url.c_str(), nullptr);
}

TWebBrowser::TWebBrowser() : box_(Gtk::ORIENTATION_VERTICAL) {}

TWebBrowser::~TWebBrowser() = default;

WebKitWebView* TWebBrowser::Application()
{
    if (!engine_) {
        WebKitWebView* related = g_requester && g_requester != this ? g_requester->View() : nullptr;
        engine_ = std::make_unique<Engine>(*this, related);
    }
    return engine_->view.get();
}

WebKitWebView* TWebBrowser::View() const
{
    return engine_ ? engine_->view.get() : nullptr;
}

WebKitWebView* TWebBrowser::ViewForUserAction()
{
    recovery_ = Recovery::None;
    return View();
}

void TWebBrowser::Navigate(const std::string& url)
{
    Application();
    webkit_web_view_load_uri(ViewForUserAction(), url.c_str());
}

void TWebBrowser::GoBack() { TravelHistory(-1); }

void TWebBrowser::GoForward() { TravelHistory(+1); }

void TWebBrowser::TravelHistory(int step)
{
    WebKitWebView* view = ViewForUserAction();
    if (!view) return;
    // Steps taken before the page they lead to has arrived add up, so that
    // two quick steps back go two pages back.
    WebKitBackForwardListItem* item =
        webkit_back_forward_list_get_nth_item(webkit_web_view_get_back_forward_list(view), historyOffset_ + step);
    if (!item) return;
    historyOffset_ += step;
    webkit_web_view_go_to_back_forward_list_item(view, item);
}

void TWebBrowser::Refresh()
{
    if (WebKitWebView* view = ViewForUserAction()) webkit_web_view_reload(view);
}

std::string TWebBrowser::LocationURL() const
{
    const char* uri = View() ? webkit_web_view_get_uri(View()) : nullptr;
    return uri ? uri : "";
}

std::string TWebBrowser::LocationName() const
{
    const char* title = View() ? webkit_web_view_get_title(View()) : nullptr;
    return title && *title ? title : LocationURL();
}

bool TWebBrowser::TranslateAccelerator(GdkEventKey* event)
{
    struct Accelerator {
        guint keyval;  // lower case
        guint modifiers;
        void (TWebBrowser::*operation)();
        const char* editingCommand;  // instead of an operation
    };
    static const Accelerator kAccelerators[] = {
        {GDK_KEY_F5, 0, &TWebBrowser::Refresh, nullptr},
        {GDK_KEY_r, GDK_CONTROL_MASK, &TWebBrowser::Refresh, nullptr},
        {GDK_KEY_Left, GDK_MOD1_MASK, &TWebBrowser::GoBack, nullptr},
        {GDK_KEY_Right, GDK_MOD1_MASK, &TWebBrowser::GoForward, nullptr},
        {GDK_KEY_c, GDK_CONTROL_MASK, nullptr, WEBKIT_EDITING_COMMAND_COPY},
        {GDK_KEY_x, GDK_CONTROL_MASK, nullptr, WEBKIT_EDITING_COMMAND_CUT},
        {GDK_KEY_v, GDK_CONTROL_MASK, nullptr, WEBKIT_EDITING_COMMAND_PASTE},
        {GDK_KEY_a, GDK_CONTROL_MASK, nullptr, WEBKIT_EDITING_COMMAND_SELECT_ALL},
    };
    if (!event || event->type != GDK_KEY_PRESS || !View()) return false;
    const guint keyval = gdk_keyval_to_lower(event->keyval);
    const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    for (const Accelerator& a : kAccelerators) {
        if (a.keyval != keyval || a.modifiers != modifiers) continue;
        if (a.operation)
            (this->*a.operation)();
        else
            webkit_web_view_execute_editing_command(View(), a.editingCommand);
        return true;
    }
    return false;
}

bool TWebBrowser::ContainsWindow(GtkWidget* widget) const
{
    return widget && gtk_widget_is_ancestor(widget, GTK_WIDGET(box_.gobj()));
}

void TWebBrowser::UpdateCommandState()
{
    struct Command {
        int command;
        gboolean (*available)(WebKitWebView*);
        bool TWebBrowser::*last;
    };
    static const Command kCommands[] = {
        {CSC_NAVIGATEFORWARD, webkit_web_view_can_go_forward, &TWebBrowser::canGoForward_},
        {CSC_NAVIGATEBACK, webkit_web_view_can_go_back, &TWebBrowser::canGoBack_},
    };
    for (const Command& c : kCommands) {
        const bool now = c.available(View());
        if (now == this->*c.last) continue;
        this->*c.last = now;
        Raise(OnCommandStateChange, c.command, now);
    }
}

gboolean TWebBrowser::Engine::DecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                           WebKitPolicyDecisionType type, gpointer)
{
    if (!NavigationFilter || type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (NavigationFilter(uri ? uri : "")) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void TWebBrowser::GoHome()
{
    TRegistry registry;
    const std::string home = registry.OpenKeyReadOnly(kHomePageKey) ? registry.ReadString("HomePage") : std::string();
    Navigate(home.empty() ? DefaultHomePage : home);
}
