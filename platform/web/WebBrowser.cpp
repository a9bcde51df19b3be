#include "platform/web/WebBrowser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <iterator>
#include <utility>
#include <vector>

#include <glibmm/exceptionhandler.h>
#include <glibmm/main.h>
#include <webkit2/webkit2.h>

#include "platform/base/GObjectRef.h"
#include "platform/base/SignalConnection.h"
#include "platform/base/StartTrace.h"
#include "platform/store/FavoritesFolder.h"
#include "platform/store/Registry.h"
#include "platform/store/ShortcutIcons.h"
#include "platform/vcl/Keyboard.h"
#include "platform/web/ContentFilters.h"
#include "platform/web/SiteIcons.h"
#include "platform/web/WebBrowserDownload.h"
#include "platform/web/WebBrowserEncoding.h"
#include "platform/web/WebBrowserPages.h"
#include "platform/web/WebContext.h"

namespace {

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

constexpr const char* kBookmarkletScheme = "javascript:";
// The script world of the program's own questions and changes to a page.
constexpr const char* kProgramWorld = "browser";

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

// Where `item` lies in `list` from its current entry (0), or 0 when it is
// no longer there.
int HistoryPosition(WebKitBackForwardList* list, WebKitBackForwardListItem* item)
{
    for (int distance = 0;; ++distance) {
        WebKitBackForwardListItem* back = webkit_back_forward_list_get_nth_item(list, -distance);
        WebKitBackForwardListItem* forward = webkit_back_forward_list_get_nth_item(list, distance);
        if (back == item) return -distance;
        if (forward == item) return distance;
        if (!back && !forward) return 0;
    }
}

// The zoom levels that zooming in and out steps through.
constexpr double kZoomLevels[] = {0.3, 0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.2, 1.33, 1.5, 1.7, 2.0, 2.4, 3.0};

bool IsSchemeName(const std::string& text)
{
    if (text.empty() || !g_ascii_isalpha(text[0])) return false;
    for (char c : text)
        if (!g_ascii_isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

// A port after a host's colon: digits up to the end or the path.
bool IsPortAt(const std::string& text, size_t at)
{
    size_t end = at;
    while (end < text.size() && g_ascii_isdigit(text[end])) ++end;
    return end > at && (end == text.size() || std::string("/?#").find(text[end]) != std::string::npos);
}

// Letters, digits, '-', '.', '_', an IPv6 address's brackets and colons, a
// port, and the bytes of a name in another script.
bool IsHostLike(const std::string& host)
{
    if (host.empty()) return false;
    for (unsigned char c : host)
        if (c < 0x80 && !g_ascii_isalnum(c) && std::string("-._:[]").find(static_cast<char>(c)) == std::string::npos)
            return false;
    return true;
}

constexpr const char* kBlankPage = "about:blank";

// Whether two addresses name the same page once the escapes are read: the
// engine writes "%61" as "a".
bool SameAddress(const std::string& a, const std::string& b)
{
    gchar* x = g_uri_unescape_string(a.c_str(), nullptr);
    gchar* y = g_uri_unescape_string(b.c_str(), nullptr);
    const bool same = x && y && g_strcmp0(x, y) == 0;
    g_free(x);
    g_free(y);
    return same;
}

// Of a page's icon links, one a line as "<address>\t<sizes>" (the sizes
// as the link declares them, "16x16 32x32"), the address of the smallest
// icon at least `side` pixels wide and high; "" when none declares one.
std::string LargeIconAddress(const std::string& links, int side)
{
    std::string best;
    int bestSide = 0;
    std::istringstream lines(links);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        std::istringstream sizes(line.substr(tab + 1));
        for (std::string size; sizes >> size;) {
            int width = 0, height = 0;
            if (std::sscanf(size.c_str(), "%dx%d", &width, &height) != 2 &&
                std::sscanf(size.c_str(), "%dX%d", &width, &height) != 2)
                continue;
            const int smaller = std::min(width, height);
            if (smaller >= side && (bestSide == 0 || smaller < bestSide)) {
                bestSide = smaller;
                best = line.substr(0, tab);
            }
        }
    }
    return best;
}

// Downloads of every view, followed whatever becomes of the view.
// A web process starts: its pages learn which sites may show notifications.
void SeedNotificationPermissions(WebKitWebContext* context, gpointer)
{
    if (!TWebBrowser::NotificationAnswers) return;
    const auto [allowed, denied] = TWebBrowser::NotificationAnswers();
    const auto origins = [](const std::vector<std::string>& sites) {
        GList* list = nullptr;
        for (const std::string& site : sites)
            if (WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(site.c_str()))
                list = g_list_prepend(list, origin);
        return list;
    };
    GList* allow = origins(allowed);
    GList* deny = origins(denied);
    webkit_web_context_initialize_notification_permissions(context, allow, deny);
    g_list_free_full(allow, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
    g_list_free_full(deny, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
}

std::string OriginText(WebKitSecurityOrigin* origin)
{
    char* text = origin ? webkit_security_origin_to_string(origin) : nullptr;
    const std::string result = text ? text : "";
    g_free(text);
    return result;
}

void DownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer)
{
    TWebBrowserDownload::Follow(download);
}

// The status line while a page loads, as the Windows control told it.
std::string Opening(const std::string& url) { return "サイト " + url + " を開いています..."; }
std::string Waiting(const std::string& url) { return "サイト " + url + " からの応答を待っています..."; }
std::string Reading(const std::string& url) { return "ページ " + url + " を読み込んでいます..."; }
constexpr const char* kDone = "ページが表示されました";
// A page the content filters blocked, in place of kCannotShow; the engine
// lets nothing else it blocks be seen.
constexpr const char* kBlocked = "このページへのリクエストをブロックしました";
constexpr const char* kStopped = "読み込みを中止しました";
constexpr const char* kCannotShow = "ページを表示できません";
constexpr const char* kNotResponding = "このページは応答していません (更新ボタンで終了できます)";

}  // namespace

// The engine view and the handlers of its signals.
struct TWebBrowser::Engine {
    Engine(TWebBrowser& owner, const Engine* relatedTo);
    ~Engine()
    {
        CancelTitleQuery();
        if (iconQuery) g_cancellable_cancel(iconQuery.get());
        questions.clear();
        connections.clear();
        // A closed page's process ends with it: left alone, one running a
        // script without end went on for many seconds. Not while a page it
        // opened, or its opener, is still shown by the same process.
        if (processUsers.use_count() == 1) webkit_web_view_terminate_web_process(view.get());
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Asks the page for its title; TitleAnswered raises the URL in its place
    // if it has none.
    void QueryTitle(TWebBrowser& owner);
    void CancelTitleQuery();

    // Whether the top document has moved within itself to the history's
    // current entry; raises that as a completed navigation.
    void FollowSameDocument(TWebBrowser& owner);
    // Ends the history steps on their way once their entry is reached.
    void CheckHistoryArrival();

    GObjectRef<WebKitWebView> view;           // our own reference; the box holds another
    // Shared by the engines whose views share a web process: a page and the
    // windows it opened.
    std::shared_ptr<int> processUsers;
    GObjectRef<GCancellable> titleQuery;      // the question in flight, if any
    GObjectRef<GCancellable> iconQuery;       // the page's icons asked for, if any
    // Where the history steps asked for lead, until the view is there.
    GObjectRef<WebKitBackForwardListItem> historyTarget;
    bool provisional = false;  // a new document is on its way, not yet committed
    bool rereading = false;    // the load reads the same document again, in another encoding
    bool composing = false;    // the page's input method is composing text
    std::string completed;     // the URL last raised as completed
    std::string started;       // the URL the load in progress was started for
    // The address Navigate asked for, until its load starts; then that
    // address, while the load goes there unredirected; then, for our page
    // for its failure until the next load, the engine's form of it ("%61"
    // written "a") and the address as it was asked for.
    std::string asked, askedFor, failedUri, failedAs;
    bool loadFailed = false;   // the load in progress failed; its end says nothing more
    // One of our own pages is on its way, and the status once it is there.
    bool ownPageAsked = false, ownPageLoading = false;
    bool ownPageShown = false;  // the document shown is one of our own pages
    std::string ownPageStatus;
    // The certificate refused for the page shown in its place, and where.
    GObjectRef<GTlsCertificate> refused;
    std::string refusedUrl;
    // The questions of AskAnswer on their way.
    struct Question;
    std::vector<std::shared_ptr<Question>> questions;
    TWebBrowserEncoding encoding;               // after view: gone first
    std::vector<SignalConnection> connections;  // after view: disconnected first

    static void TitleChanged(WebKitWebView* view, GParamSpec*, gpointer self);
    static void IconChanged(WebKitWebView* view, GParamSpec* property, gpointer self);
    void QueryLargeIcon(TWebBrowser& owner);
    static void IconsAnswered(GObject* source, GAsyncResult* result, gpointer self);
    static void UriChanged(WebKitWebView* view, GParamSpec*, gpointer self);
    static gboolean Scroll(WebKitWebView*, GdkEventScroll* event, gpointer self);
    static void PreeditStarted(WebKitInputMethodContext*, gpointer self);
    static void PreeditFinished(WebKitInputMethodContext*, gpointer self);
    static void TitleAnswered(GObject* view, GAsyncResult* result, gpointer self);
    static void QuestionAnswered(GObject* view, GAsyncResult* result, gpointer question);
    static void LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean LoadFailed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error, gpointer self);
    static void ResourceLoadStarted(WebKitWebView* view, WebKitWebResource*, WebKitURIRequest* request, gpointer self);
    static void ResponsivenessChanged(WebKitWebView* view, GParamSpec*, gpointer self);
    static void HistoryChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer self);
    static void MouseTargetChanged(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer self);
    static GtkWidget* Create(WebKitWebView* view, WebKitNavigationAction*, gpointer self);
    static void Close(WebKitWebView*, gpointer self);
    static gboolean ScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
    static gboolean Pressed(WebKitWebView*, GdkEvent*, gpointer self);
    static gboolean Authenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer self);
    static gboolean TlsRefused(WebKitWebView*, const char* uri, GTlsCertificate* certificate,
                               GTlsCertificateFlags errors, gpointer self);
    static void InsecureContent(WebKitWebView*, WebKitInsecureContentEvent, gpointer self);
    static gboolean PermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer self);
    static gboolean PermissionQuery(WebKitWebView*, WebKitPermissionStateQuery* query, gpointer self);
    static gboolean ShowNotification(WebKitWebView*, WebKitNotification* notification, gpointer self);
    static void WebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer self);
    static gboolean DecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self);
};

// One question of AskAnswer: answered, timed out, or dropped with its
// browser, whichever comes first.
struct TWebBrowser::Engine::Question {
    GObjectRef<GCancellable> cancel{g_cancellable_new()};
    sigc::connection timer;
    std::function<void(bool answered)> done;  // null once told

    ~Question()
    {
        timer.disconnect();
        g_cancellable_cancel(cancel.get());
    }
    void Tell(bool answered)
    {
        if (!done) return;
        const std::function<void(bool)> told = std::exchange(done, nullptr);
        timer.disconnect();
        Raise(told, answered);
    }
};

TWebBrowser::Engine::Engine(TWebBrowser& owner, const Engine* relatedTo)
    : processUsers(relatedTo ? relatedTo->processUsers : std::make_shared<int>())
{
    GtkWidget* widget = GTK_WIDGET(relatedTo ? NewRelatedWebView(relatedTo->view.get()) : NewWebView());
    view.reset(WEBKIT_WEB_VIEW(g_object_ref_sink(widget)));
    // The one web context lives as long as the process.
    static const gulong notifications = g_signal_connect(webkit_web_view_get_context(view.get()),
                                                         "initialize-notification-permissions",
                                                         G_CALLBACK(SeedNotificationPermissions), nullptr);
    (void)notifications;
    static const gulong downloads =
        g_signal_connect(webkit_web_view_get_context(view.get()), "download-started", G_CALLBACK(DownloadStarted), nullptr);
    (void)downloads;
    webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view.get()), DeveloperTools);
    // Every window a script asks for comes to Create, which decides: the
    // engine's own rule drops those opened unasked without a word.
    webkit_settings_set_javascript_can_open_windows_automatically(webkit_web_view_get_settings(view.get()), TRUE);
    gtk_box_pack_start(GTK_BOX(owner.box_.gobj()), widget, TRUE, TRUE, 0);
    gtk_widget_show(widget);
    encoding.Attach(view.get());

    static const SignalBinding kViewSignals[] = {
        {"notify::title", G_CALLBACK(TitleChanged)},
        {"notify::uri", G_CALLBACK(UriChanged)},
        {"notify::favicon", G_CALLBACK(IconChanged)},
        {"notify::is-loading", G_CALLBACK(IconChanged)},
        {"scroll-event", G_CALLBACK(Scroll)},
        {"load-changed", G_CALLBACK(LoadChanged)},
        {"load-failed", G_CALLBACK(LoadFailed)},
        {"resource-load-started", G_CALLBACK(ResourceLoadStarted)},
        {"notify::is-web-process-responsive", G_CALLBACK(ResponsivenessChanged)},
        {"mouse-target-changed", G_CALLBACK(MouseTargetChanged)},
        {"create", G_CALLBACK(Create)},
        {"close", G_CALLBACK(Close)},
        {"script-dialog", G_CALLBACK(ScriptDialog)},
        {"button-press-event", G_CALLBACK(Pressed)},
        {"key-press-event", G_CALLBACK(Pressed)},
        {"authenticate", G_CALLBACK(Authenticate)},
        {"load-failed-with-tls-errors", G_CALLBACK(TlsRefused)},
        {"insecure-content-detected", G_CALLBACK(InsecureContent)},
        {"permission-request", G_CALLBACK(PermissionRequest)},
        {"query-permission-state", G_CALLBACK(PermissionQuery)},
        {"show-notification", G_CALLBACK(ShowNotification)},
        {"web-process-terminated", G_CALLBACK(WebProcessTerminated)},
        {"decide-policy", G_CALLBACK(DecidePolicy)},
    };
    ConnectSignals(connections, view.get(), kViewSignals, &owner);
    connections.emplace_back(webkit_web_view_get_back_forward_list(view.get()), "changed",
                             G_CALLBACK(HistoryChanged), &owner);
    if (WebKitInputMethodContext* im = webkit_web_view_get_input_method_context(view.get())) {
        connections.emplace_back(im, "preedit-started", G_CALLBACK(PreeditStarted), &owner);
        connections.emplace_back(im, "preedit-finished", G_CALLBACK(PreeditFinished), &owner);
    }
    owner.findBar_.Attach(view.get());
}

void TWebBrowser::Engine::UriChanged(WebKitWebView*, GParamSpec*, gpointer self)
{
    auto* owner = static_cast<TWebBrowser*>(self);
    owner->engine_->FollowSameDocument(*owner);
}

void TWebBrowser::Engine::FollowSameDocument(TWebBrowser& owner)
{
    // The view's URL also changes when a load is asked for or starts; only
    // when the history's current entry has it has the document got there.
    CheckHistoryArrival();
    if (provisional) return;
    const std::string url = owner.LocationURL();
    WebKitBackForwardListItem* current =
        webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view.get()));
    if (url.empty() || url == completed || !current || url != webkit_back_forward_list_item_get_uri(current)) return;
    completed = url;
    if (url != kBlankPage) owner.blank_ = false;
    owner.UpdateCommandState();
    Raise(owner.OnNavigateComplete2, url);
}

void TWebBrowser::Engine::CheckHistoryArrival()
{
    WebKitBackForwardListItem* current =
        webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view.get()));
    if (historyTarget && historyTarget.get() == current) historyTarget.reset();
}

gboolean TWebBrowser::Engine::Scroll(WebKitWebView*, GdkEventScroll* event, gpointer self)
{
    if (!(event->state & GDK_CONTROL_MASK)) return FALSE;
    auto* owner = static_cast<TWebBrowser*>(self);
    double dx = 0, dy = 0;
    if (event->direction == GDK_SCROLL_SMOOTH) gdk_event_get_scroll_deltas(reinterpret_cast<GdkEvent*>(event), &dx, &dy);
    if (event->direction == GDK_SCROLL_UP || dy < 0)
        owner->ZoomIn();
    else if (event->direction == GDK_SCROLL_DOWN || dy > 0)
        owner->ZoomOut();
    return TRUE;
}

void TWebBrowser::Engine::PreeditStarted(WebKitInputMethodContext*, gpointer self)
{
    static_cast<TWebBrowser*>(self)->engine_->composing = true;
}

void TWebBrowser::Engine::PreeditFinished(WebKitInputMethodContext*, gpointer self)
{
    static_cast<TWebBrowser*>(self)->engine_->composing = false;
}

void TWebBrowser::Engine::TitleChanged(WebKitWebView* view, GParamSpec*, gpointer self)
{
    auto* owner = static_cast<TWebBrowser*>(self);
    owner->sessionStale_ = true;  // the history's entry has the title
    // A new document starts without a title; the URL stands in for a missing
    // one when its load has finished.
    const char* title = webkit_web_view_get_title(view);
    if (title && *title) Raise(owner->OnTitleChange, std::string(title));
}

void TWebBrowser::Engine::IconChanged(WebKitWebView* view, GParamSpec* property, gpointer self)
{
    auto* owner = static_cast<TWebBrowser*>(self);
    // The engine's own keeps out of the way of a larger one for the page.
    if (g_strcmp0(property->name, "favicon") == 0 && owner->largeIconFor_ != owner->LocationURL()) {
        owner->icon_ = SiteIconAtScale(webkit_web_view_get_favicon(view), ScreenScale());
        // Every list that shows the page has its icon at once.
        TSiteIcons::Shared().Learn(owner->LocationURL(), owner->icon_);
    }
    Raise(owner->OnIconChange);
}

void TWebBrowser::Engine::QueryTitle(TWebBrowser& owner)
{
    CancelTitleQuery();
    titleQuery.reset(g_cancellable_new());
    // In a world of its own, where the page's scripts cannot change the answer.
    webkit_web_view_evaluate_javascript(view.get(), "document.title", -1, kProgramWorld, nullptr, titleQuery.get(),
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

void TWebBrowser::Engine::QuestionAnswered(GObject* source, GAsyncResult* result, gpointer data)
{
    const std::unique_ptr<std::weak_ptr<Question>> question(static_cast<std::weak_ptr<Question>*>(data));
    GError* error = nullptr;
    GObjectRef<JSCValue> answer(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error));
    g_clear_error(&error);
    // A failure is an answer too (the process has gone); a question dropped
    // with its browser is no longer there.
    if (const std::shared_ptr<Question> asked = question->lock()) asked->Tell(true);
}

void TWebBrowser::Engine::LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
{
    auto* self = static_cast<TWebBrowser*>(data);
    Engine& engine = *self->engine_;
    self->sessionStale_ = true;
    if (event == WEBKIT_LOAD_STARTED) {
        engine.provisional = true;
        engine.loadFailed = false;
        engine.rereading = engine.encoding.LoadStarted();
        engine.ownPageLoading = std::exchange(engine.ownPageAsked, false);
        UseContentFilters(view, self->LocationURL(), engine.ownPageLoading);
        if (engine.ownPageLoading) return;
        engine.failedUri.clear();
        engine.failedAs.clear();
        engine.askedFor = std::exchange(engine.asked, "");
        engine.started = self->LocationURL();
        Raise(self->OnStatusTextChange, Opening(self->LocationURL()));
        // A browser's first page has nothing else to be known by.
        if (engine.completed.empty() && !engine.rereading) Raise(self->OnUntitledDocument, self->LocationURL());
    } else if (event == WEBKIT_LOAD_REDIRECTED) {
        engine.askedFor.clear();
        UseContentFilters(view, self->LocationURL(), engine.ownPageLoading);
        Raise(self->OnStatusTextChange, Waiting(self->LocationURL()));
    } else if (event == WEBKIT_LOAD_COMMITTED) {
        engine.provisional = false;
        // The engine refuses a port it blocks (e.g. 9, 25) without a
        // failure: it commits an empty page in its place.
        if (const std::string blocked = std::exchange(engine.started, "");
            blocked.rfind("http", 0) == 0 && self->LocationURL() == kBlankPage) {
            GError* error = g_error_new_literal(WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT,
                                                "restricted port");
            LoadFailed(view, event, blocked.c_str(), error, data);
            g_error_free(error);
            return;
        }
        engine.ownPageShown = engine.ownPageLoading;
        if (!engine.ownPageLoading) {
            engine.refused.reset();
            engine.refusedUrl.clear();
        }
        if (!engine.rereading) self->used_ = self->dialogsSuppressed_ = false;
        GTlsCertificate* certificate = nullptr;
        GTlsCertificateFlags errors{};
        const bool https = !engine.ownPageLoading && self->LocationURL().rfind("https:", 0) == 0;
        self->SetSecurity(!https ? TSecurity::Plain
                          : webkit_web_view_get_tls_info(view, &certificate, &errors) && errors == 0 ? TSecurity::Secure
                                                                                                      : TSecurity::NotSecure);
        engine.CheckHistoryArrival();
        engine.CancelTitleQuery();
        self->recovery_ = self->recovery_ == Recovery::Loading ? Recovery::Shown : Recovery::None;
        self->UpdateCommandState();
        engine.completed = self->LocationURL();
        if (engine.completed != kBlankPage) self->blank_ = false;
        // The same document read again is no navigation, and keeps its title.
        if (!engine.rereading) {
            Raise(self->OnNavigateComplete2, engine.completed);
            Raise(self->OnUntitledDocument, engine.completed);
        }
        if (!engine.ownPageLoading) {
            Raise(self->OnStatusTextChange, Reading(engine.completed));
            // What a page of ours shows of the user's reaches it here, never
            // through its scheme.
            self->RunProgramScript(LocalPageScriptFor(engine.completed));
        }
        engine.encoding.LoadCommitted();
    } else if (event == WEBKIT_LOAD_FINISHED) {
        // A load that failed before it committed leaves the last document.
        engine.provisional = false;
        engine.encoding.LoadFinished();
        if (std::exchange(engine.loadFailed, false)) return;
        Raise(self->OnStatusTextChange,
              std::exchange(engine.ownPageLoading, false) ? std::exchange(engine.ownPageStatus, "") : kDone);
        // The engine reports a document's title only after its load has
        // finished, so whether it has one is asked of the page; the answer
        // comes after the title.
        const char* title = webkit_web_view_get_title(view);
        if (!title || !*title) self->engine_->QueryTitle(*self);
        if (!engine.ownPageShown && ScreenScale() > 1) engine.QueryLargeIcon(*self);
    }
}

// The engine keeps one icon of a page, its smallest; a screen at a larger
// scale is given the smallest of the page's icons that fills it.
void TWebBrowser::Engine::QueryLargeIcon(TWebBrowser& owner)
{
    if (iconQuery) g_cancellable_cancel(iconQuery.get());
    iconQuery.reset(g_cancellable_new());
    static constexpr char kIcons[] =
        "Array.from(document.querySelectorAll('link[rel~=icon i]'))"
        ".map(l => l.href + '\\t' + (l.sizes ? l.sizes.value : '')).join('\\n')";
    webkit_web_view_evaluate_javascript(view.get(), kIcons, -1, kProgramWorld, nullptr, iconQuery.get(),
                                        IconsAnswered, &owner);
}

void TWebBrowser::Engine::IconsAnswered(GObject* source, GAsyncResult* result, gpointer data)
{
    GError* error = nullptr;
    GObjectRef<JSCValue> answer(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error));
    const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_clear_error(&error);
    if (cancelled || !answer || !jsc_value_is_string(answer.get())) return;
    auto* self = static_cast<TWebBrowser*>(data);
    char* text = jsc_value_to_string(answer.get());
    const std::string links = text;
    g_free(text);
    const int scale = ScreenScale();
    const std::string href = LargeIconAddress(links, kSiteIconSize * scale);
    if (href.empty()) return;
    const std::string page = self->LocationURL();
    // The page's icon is looked at as the engine's is: once, then cached.
    LoadWebIcon(href, scale, true, [alive = std::weak_ptr<char>(self->alive_), self, page](SiteIcon icon) {
        if (!icon || alive.expired() || self->LocationURL() != page) return;
        self->largeIconFor_ = page;
        self->icon_ = icon;
        TSiteIcons::Shared().Learn(page, icon);
        Raise(self->OnIconChange);
    });
}

gboolean TWebBrowser::Engine::LoadFailed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error,
                                         gpointer data)
{
    auto* self = static_cast<TWebBrowser*>(data);
    Engine& engine = *self->engine_;
    engine.loadFailed = true;
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
        Raise(self->OnStatusTextChange, std::string(kStopped));
        return TRUE;
    }
    // A download took the load over, and reports itself; one of our own
    // pages that fails is not replaced by another.
    if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
        if (!webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(engine.view.get())))
            Raise(self->OnOnlyDownload);
        return TRUE;
    }
    if (g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD) || engine.ownPageLoading)
        return TRUE;
    const std::string url = uri ? uri : "";
    if (!url.empty() && !engine.askedFor.empty() && SameAddress(url, engine.askedFor)) {
        engine.failedUri = url;
        engine.failedAs = engine.askedFor;
    }
    const char* status = g_error_matches(error, WEBKIT_POLICY_ERROR, kBlockedByContentFilter) ? kBlocked : kCannotShow;
    Raise(self->OnStatusTextChange, std::string(status));
    // The page names the address as the address box shows it.
    const std::string shown = engine.failedAs.empty() ? url : engine.failedAs;
    self->ShowOwnPage(BrowserPageHtml(LoadFailedPage(error), shown), url, status);
    return TRUE;
}

void TWebBrowser::Engine::ResourceLoadStarted(WebKitWebView*, WebKitWebResource*, WebKitURIRequest* request,
                                              gpointer data)
{
    // The request for the document on its way has gone to the server.
    auto* self = static_cast<TWebBrowser*>(data);
    const Engine& engine = *self->engine_;
    const char* uri = webkit_uri_request_get_uri(request);
    if (engine.provisional && !engine.ownPageLoading && uri && uri == self->LocationURL())
        Raise(self->OnStatusTextChange, Waiting(uri));
}

void TWebBrowser::Engine::ResponsivenessChanged(WebKitWebView* view, GParamSpec*, gpointer data)
{
    const bool responsive = webkit_web_view_get_is_web_process_responsive(view);
    Raise(static_cast<TWebBrowser*>(data)->OnStatusTextChange, std::string(responsive ? "" : kNotResponding));
}

void TWebBrowser::Engine::HistoryChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer self)
{
    auto* owner = static_cast<TWebBrowser*>(self);
    owner->sessionStale_ = true;
    owner->UpdateCommandState();
    // Going back or forward within a document may move the entry after the URL.
    owner->engine_->FollowSameDocument(*owner);
}

void TWebBrowser::Engine::MouseTargetChanged(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer data)
{
    const char* link = webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
    Raise(static_cast<TWebBrowser*>(data)->OnStatusTextChange, std::string(link ? link : ""));
}

GtkWidget* TWebBrowser::Engine::Create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data)
{
    auto* self = static_cast<TWebBrowser*>(data);
    // One press of the user's opens one window: a script that opens many on
    // one click gets the first.
    const bool asked = webkit_navigation_action_is_user_gesture(action) && std::exchange(self->popupPress_, false);
    if (!asked && !(self->PopupsAllowed && self->PopupsAllowed(OriginOf(self->LocationURL())))) {
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        Raise(self->OnPopupBlocked, std::string(uri && *uri ? uri : kBlankPage));
        return nullptr;
    }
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

void TWebBrowser::Engine::Close(WebKitWebView*, gpointer data)
{
    auto* self = static_cast<TWebBrowser*>(data);
    // The page agreed to go, after TryClose asked it.
    if (self->closeDone_) return self->CloseAnswered(true);
    Raise(self->OnWindowClosing);
}

gboolean TWebBrowser::Engine::Pressed(WebKitWebView*, GdkEvent*, gpointer data)
{
    auto* self = static_cast<TWebBrowser*>(data);
    self->used_ = self->popupPress_ = true;
    return FALSE;
}

gboolean TWebBrowser::Engine::Authenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer data)
{
    auto* self = static_cast<TWebBrowser*>(data);
    // The engine's own box is never shown: it would not be drawn before a
    // tab's first page, and it speaks no Japanese.
    if (!self->OnLogin) {
        webkit_authentication_request_cancel(request);
        return TRUE;
    }
    Raise(self->OnLogin, std::make_shared<TLoginRequest>(request));
    return TRUE;
}

gboolean TWebBrowser::Engine::TlsRefused(WebKitWebView*, const char* uri, GTlsCertificate* certificate,
                                         GTlsCertificateFlags errors, gpointer data)
{
    auto* self = static_cast<TWebBrowser*>(data);
    Engine& engine = *self->engine_;
    engine.loadFailed = true;
    const std::string url = uri ? uri : "";
    const TCertificateProblem problem = DescribeCertificate(url, certificate, errors);
    Raise(self->OnStatusTextChange, std::string(kCannotShow));
    self->ShowOwnPage(BrowserPageHtml(CertificatePage(problem), url), url, kCannotShow);
    // After ShowOwnPage: the page on its way is this refusal's.
    engine.refused.reset(certificate ? G_TLS_CERTIFICATE(g_object_ref(certificate)) : nullptr);
    engine.refusedUrl = url;
    Raise(self->OnCertificateError, problem);
    return TRUE;
}

void TWebBrowser::Engine::InsecureContent(WebKitWebView*, WebKitInsecureContentEvent, gpointer data)
{
    auto* self = static_cast<TWebBrowser*>(data);
    if (self->security_ == TSecurity::Secure) self->SetSecurity(TSecurity::NotSecure);
}

gboolean TWebBrowser::Engine::ScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data)
{
    auto* self = static_cast<TWebBrowser*>(data);
    const bool beforeUnload = webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
    if (self->OnScriptDialog && (beforeUnload || !self->dialogsSuppressed_)) {
        auto asked = std::make_shared<TScriptDialog>(dialog);
        if (beforeUnload && self->closeDone_) {
            // The user answers now, however long it takes.
            self->closeTimer_.disconnect();
            self->closeQuestionShown_ = true;
            asked->OnAnswer = [alive = std::weak_ptr<TWebBrowser*>(self->self_)](bool leave) {
                if (const auto browser = alive.lock(); browser && !leave) (*browser)->CloseAnswered(false);
            };
        }
        Raise(self->OnScriptDialog, asked);
        return TRUE;
    }
    if (!self->silent_ && !self->dialogsSuppressed_) return FALSE;
    // Unanswered, confirm() gives false and prompt() null; a page may always
    // be left, or a silent browser could be held on it for good.
    if (beforeUnload) webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
    return TRUE;
}

gboolean TWebBrowser::Engine::PermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer data)
{
    auto* self = static_cast<TWebBrowser*>(data);
    if (!self->OnPermissionRequest && !self->silent_) return FALSE;
    const std::string origin = OriginOf(self->LocationURL());
    auto asked = std::make_shared<TPermissionRequest>(request, origin);
    // Our own pages have nothing to ask for; neither has a request of a
    // kind never granted.
    if (!self->OnPermissionRequest || self->ShowsOwnPage() || origin.empty() || asked->Permissions().empty()) {
        asked->Deny();
        return TRUE;
    }
    Raise(self->OnPermissionRequest, asked);
    return TRUE;
}

gboolean TWebBrowser::Engine::PermissionQuery(WebKitWebView*, WebKitPermissionStateQuery* query, gpointer)
{
    const char* name = webkit_permission_state_query_get_name(query);
    const std::string origin = OriginText(webkit_permission_state_query_get_security_origin(query));
    const std::optional<bool> answer =
        PermissionAnswer && name ? PermissionAnswer(origin, name) : std::optional<bool>();
    webkit_permission_state_query_finish(query, !answer    ? WEBKIT_PERMISSION_STATE_PROMPT
                                                : *answer ? WEBKIT_PERMISSION_STATE_GRANTED
                                                          : WEBKIT_PERMISSION_STATE_DENIED);
    return TRUE;
}

gboolean TWebBrowser::Engine::ShowNotification(WebKitWebView*, WebKitNotification* notification, gpointer data)
{
    auto* self = static_cast<TWebBrowser*>(data);
    if (!self->OnNotification) return FALSE;
    const char* title = webkit_notification_get_title(notification);
    const char* body = webkit_notification_get_body(notification);
    Raise(self->OnNotification, std::string(title ? title : ""), std::string(body ? body : ""),
          OriginOf(self->LocationURL()));
    return TRUE;
}

void TWebBrowser::Engine::WebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                               gpointer data)
{
    auto* self = static_cast<TWebBrowser*>(data);
    // Say that the page is gone instead of leaving an empty view. Under the
    // page's own URL, so that Refresh loads the page again; nothing loads
    // it unasked, so a page that ends its process at once never runs in a
    // loop.
    if (self->recovery_ != Recovery::None) return;
    self->recovery_ = Recovery::Loading;
    const std::string url = self->LocationURL();
    const bool memory = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT;
    const std::string status = memory ? kMemoryExceeded : kCannotShow;
    Raise(self->OnStatusTextChange, status);
    self->ShowOwnPage(BrowserPageHtml(memory ? MemoryExceededPage() : CrashedPage(), url),
                      url.empty() ? kBlankPage : url, status);
}

void TWebBrowser::SuppressPageDialogs() { dialogsSuppressed_ = true; }

bool TWebBrowser::AcceptCertificate()
{
    if (!engine_ || !engine_->refused || engine_->refusedUrl.empty()) return false;
    const TCertificateProblem problem = DescribeCertificate(engine_->refusedUrl, nullptr, 0);
    // Never for a page of ours: those are no site's.
    if (problem.host.empty() || IsLocalSchemeURL(engine_->refusedUrl)) return false;
    webkit_web_context_allow_tls_certificate_for_host(webkit_web_view_get_context(View()), engine_->refused.get(),
                                                      problem.host.c_str());
    const std::string url = std::exchange(engine_->refusedUrl, "");
    engine_->refused.reset();
    Navigate(url);
    return true;
}

void TWebBrowser::SetSecurity(TSecurity security)
{
    if (security == security_) return;
    security_ = security;
    Raise(OnSecurityChange);
}

bool TWebBrowser::MayAskBeforeClose() const
{
    return View() && used_ && !ShowsOwnPage() && Responding();
}

void TWebBrowser::TryClose(std::function<void(bool close)> done)
{
    if (!MayAskBeforeClose()) return Raise(done, true);
    const bool waiting = static_cast<bool>(closeDone_);
    closeDone_ = std::move(done);
    if (waiting) return;
    closeQuestionShown_ = false;
    // A page that neither agrees nor asks in this time is not waited for.
    constexpr int kAnswerMs = 1500;
    closeTimer_ = Glib::signal_timeout().connect(
        [this] {
            CloseAnswered(true);
            return false;
        },
        kAnswerMs);
    webkit_web_view_try_close(View());
}

void TWebBrowser::CloseAnswered(bool close)
{
    closeTimer_.disconnect();
    Raise(std::exchange(closeDone_, nullptr), close);
}

std::string TWebBrowser::OriginOf(const std::string& url)
{
    GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri) return "";
    std::string origin;
    if (const char* host = g_uri_get_host(uri); host && *host) {
        origin = std::string(g_uri_get_scheme(uri)) + "://" + host;
        if (g_uri_get_port(uri) > 0) origin += ":" + std::to_string(g_uri_get_port(uri));
    }
    g_uri_unref(uri);
    return origin;
}

void TWebBrowser::ShowOwnPage(const std::string& html, const std::string& url, const std::string& status)
{
    engine_->ownPageAsked = true;
    engine_->ownPageStatus = status;
    webkit_web_view_load_alternate_html(View(), html.c_str(), url.c_str(), nullptr);
}

std::string CompleteAddress(const std::string& typed)
{
    if (typed.empty()) return typed;
    if (typed[0] == '/') {
        gchar* uri = g_filename_to_uri(typed.c_str(), nullptr, nullptr);
        const std::string result = uri ? uri : typed;
        g_free(uri);
        return result;
    }
    const size_t hostEnd = typed.find_first_of("/?#");
    const std::string host = typed.substr(0, hostEnd);
    const size_t colon = host.find(':');
    // "localhost:8080/x" is a host and a port, not the scheme "localhost".
    if (colon != std::string::npos && IsSchemeName(host.substr(0, colon)) && !IsPortAt(typed, colon + 1)) return typed;
    return IsHostLike(host) ? "http://" + typed : typed;
}

TWebBrowser::TWebBrowser() : box_(Gtk::ORIENTATION_VERTICAL)
{
    box_.pack_end(findBar_.Widget(), Gtk::PACK_SHRINK);
}

TWebBrowser::~TWebBrowser()
{
    closeTimer_.disconnect();
}

WebKitWebView* TWebBrowser::Application()
{
    if (!engine_) {
        const Engine* related = g_requester && g_requester != this ? g_requester->engine_.get() : nullptr;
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
    engine_->historyTarget.reset();
    const std::string address = CompleteAddress(url);
    blank_ = (!navigated_ || blank_) && address == kBlankPage;
    navigated_ = true;
    FilterFor(address);
    engine_->asked = address;
    webkit_web_view_load_uri(ViewForUserAction(), address.c_str());
    // What the engine did before its web process could start on the page:
    // on the first load, starting that process and setting up its GL.
    TraceStartStep("load-asked");
}

void TWebBrowser::GoBack() { TravelHistory(-1); }

void TWebBrowser::GoForward() { TravelHistory(+1); }

void TWebBrowser::TravelHistory(int step)
{
    WebKitWebView* view = ViewForUserAction();
    if (!view) return;
    // Steps taken before the entry they lead to has been reached add up, so
    // that two quick steps back go two entries back.
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view);
    const int from = engine_->historyTarget ? HistoryPosition(list, engine_->historyTarget.get()) : 0;
    WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(list, from + step);
    if (!item) return;
    engine_->historyTarget.reset(WEBKIT_BACK_FORWARD_LIST_ITEM(g_object_ref(item)));
    FilterFor(webkit_back_forward_list_item_get_uri(item));
    webkit_web_view_go_to_back_forward_list_item(view, item);
}

void TWebBrowser::Refresh()
{
    WebKitWebView* view = ViewForUserAction();
    if (!view) return;
    FilterFor(LocationURL());
    webkit_web_view_reload(view);
}

void TWebBrowser::FilterFor(const std::string& url)
{
    // Before the engine's web process starts the load, which decides what
    // of the page itself is blocked or hidden; the start of the load is too
    // late for that, and only follows where a page navigates itself.
    UseContentFilters(View(), url, false);
}

std::string TWebBrowser::LocationURL() const
{
    if (held_) return held_->url;
    const char* uri = View() ? webkit_web_view_get_uri(View()) : nullptr;
    // Our page for a failed load shows the address as it was asked for.
    if (uri && !engine_->failedAs.empty() && uri == engine_->failedUri) return engine_->failedAs;
    return uri ? uri : "";
}

std::string TWebBrowser::LocationName() const
{
    const char* title = held_ ? held_->title.c_str() : View() ? webkit_web_view_get_title(View()) : nullptr;
    return title && *title ? title : LocationURL();
}

const std::string& TWebBrowser::SessionState()
{
    if (held_) return held_->state;
    if (!sessionStale_) return sessionState_;
    sessionStale_ = false;
    sessionState_.clear();
    if (!View()) return sessionState_;
    WebKitWebViewSessionState* state = webkit_web_view_get_session_state(View());
    GBytes* bytes = webkit_web_view_session_state_serialize(state);
    webkit_web_view_session_state_unref(state);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    sessionState_.assign(data ? data : "", size);
    g_bytes_unref(bytes);
    return sessionState_;
}

bool TWebBrowser::SessionStateStale() const
{
    return !held_ && sessionStale_ && View();
}

void TWebBrowser::HoldSession(const std::string& state, const std::string& url, const std::string& title)
{
    held_ = std::make_unique<HeldSession>(HeldSession{state, url, title});
}

void TWebBrowser::ShowDeveloperTools(bool on)
{
    if (engine_) webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(engine_->view.get()), on);
}

void TWebBrowser::LoadSession()
{
    if (!held_) return;
    const std::unique_ptr<HeldSession> held = std::move(held_);
    WebKitWebView* view = Application();
    GBytes* bytes = g_bytes_new(held->state.data(), held->state.size());
    WebKitWebViewSessionState* state = webkit_web_view_session_state_new(bytes);
    g_bytes_unref(bytes);
    WebKitBackForwardListItem* current = nullptr;
    if (state) {
        webkit_web_view_restore_session_state(view, state);
        webkit_web_view_session_state_unref(state);
        current = webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view));
    }
    // A first page that never came, or failed, leaves no entry or another
    // one (the blank page the view began on): the address it stood for
    // loads again, after the history there is.
    if (!current || (!held->url.empty() && held->url != webkit_back_forward_list_item_get_uri(current) &&
                     held->url != webkit_back_forward_list_item_get_original_uri(current)))
        return Navigate(held->url.empty() ? kBlankPage : held->url);
    // A blank tab of the last run is blank again.
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view);
    blank_ = webkit_back_forward_list_get_length(list) == 1 &&
             g_strcmp0(webkit_back_forward_list_item_get_uri(current), kBlankPage) == 0;
    navigated_ = true;
    FilterFor(webkit_back_forward_list_item_get_uri(current));
    webkit_web_view_go_to_back_forward_list_item(ViewForUserAction(), current);
}

bool TWebBrowser::ShowsOwnPage() const
{
    if (!engine_) return false;
    const Engine& engine = *engine_;
    // The document shown stays until the next one commits: the one asked
    // for counts as well as the one there.
    return engine.ownPageShown || engine.ownPageAsked || engine.ownPageLoading || IsLocalSchemeURL(engine.completed) ||
           IsLocalSchemeURL(LocationURL());
}

bool TWebBrowser::IsBookmarklet(const std::string& url)
{
    return g_ascii_strncasecmp(url.c_str(), kBookmarkletScheme, std::strlen(kBookmarkletScheme)) == 0;
}

bool TWebBrowser::RunBookmarklet(const std::string& url)
{
    if (!IsBookmarklet(url) || LocationURL().empty() || ShowsOwnPage()) return false;
    const std::string code = url.substr(std::strlen(kBookmarkletScheme));
    // As browsers do; an address that is no valid percent-encoding runs as
    // it stands.
    char* decoded = g_uri_unescape_string(code.c_str(), nullptr);
    const std::string script = decoded ? decoded : code;
    g_free(decoded);
    webkit_web_view_evaluate_javascript(View(), script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    return true;
}

void TWebBrowser::RunProgramScript(const std::string& script)
{
    // A held history has no page to run in yet.
    if (script.empty() || !View() || held_ || LocationURL().empty()) return;
    webkit_web_view_evaluate_javascript(View(), script.data(), static_cast<gssize>(script.size()), kProgramWorld,
                                        nullptr, nullptr, nullptr, nullptr);
}

struct TWebBrowser::Accelerator {
    TShortcut key;
    bool (*action)(TWebBrowser&);  // false: the key was not for the browser after all
    bool inPageOnly;                // outside the page the key is the focus's own
};

const TWebBrowser::Accelerator* TWebBrowser::AcceleratorOf(const GdkEventKey& event)
{
    using Action = bool (*)(TWebBrowser&);
    static const Action reload = [](TWebBrowser& b) { return b.Refresh(), true; };
    static const Action zoomIn = [](TWebBrowser& b) { return b.ZoomIn(), true; };
    static const Action zoomOut = [](TWebBrowser& b) { return b.ZoomOut(), true; };
    static const Action resetZoom = [](TWebBrowser& b) { return b.ResetZoom(), true; };
    static const Accelerator kAccelerators[] = {
        {{GDK_KEY_F5, 0}, reload, false},
        {{GDK_KEY_r, GDK_CONTROL_MASK}, reload, false},
        {{GDK_KEY_Left, GDK_MOD1_MASK}, [](TWebBrowser& b) { return b.GoBack(), true; }, false},
        {{GDK_KEY_Right, GDK_MOD1_MASK}, [](TWebBrowser& b) { return b.GoForward(), true; }, false},
        {{GDK_KEY_f, GDK_CONTROL_MASK}, [](TWebBrowser& b) { return b.findBar_.Open(), true; }, false},
        // Plus is a shifted key on most keyboards, equal its unshifted self.
        {{GDK_KEY_plus, GDK_CONTROL_MASK}, zoomIn, false},
        {{GDK_KEY_plus, GDK_CONTROL_MASK | GDK_SHIFT_MASK}, zoomIn, false},
        {{GDK_KEY_equal, GDK_CONTROL_MASK}, zoomIn, false},
        {{GDK_KEY_KP_Add, GDK_CONTROL_MASK}, zoomIn, false},
        {{GDK_KEY_minus, GDK_CONTROL_MASK}, zoomOut, false},
        {{GDK_KEY_KP_Subtract, GDK_CONTROL_MASK}, zoomOut, false},
        {{GDK_KEY_0, GDK_CONTROL_MASK}, resetZoom, false},
        {{GDK_KEY_KP_0, GDK_CONTROL_MASK}, resetZoom, false},
        {{GDK_KEY_p, GDK_CONTROL_MASK}, [](TWebBrowser& b) { return b.Print(), true; }, false},
        // Esc in the find bar closes it; on a page that has loaded it is the
        // page's own.
        {{GDK_KEY_Escape, 0},
         [](TWebBrowser& b) {
             if (b.findBar_.HasFocus() || !b.Busy()) return false;
             return b.Stop(), true;
         },
         true},
    };
    if (event.type != GDK_KEY_PRESS) return nullptr;
    const TShortcut key = ShortcutOf(event);
    for (const Accelerator& a : kAccelerators)
        if (a.key == key) return &a;
    return nullptr;
}

bool TWebBrowser::TranslateAccelerator(GdkEventKey* event)
{
    if (!event || !View() || engine_->composing) return false;
    const Accelerator* accelerator = AcceleratorOf(*event);
    return accelerator && accelerator->action(*this);
}

bool TWebBrowser::IsPageCommand(const GdkEventKey& event)
{
    const Accelerator* accelerator = AcceleratorOf(event);
    return accelerator && !accelerator->inPageOnly;
}

bool TWebBrowser::RunPageCommand(GdkEventKey* event)
{
    return event && IsPageCommand(*event) && TranslateAccelerator(event);
}

void TWebBrowser::AskAnswer(int ms, std::function<void(bool answered)> done)
{
    // Without a page there is no process to wait for.
    if (!View()) return Raise(done, true);
    std::erase_if(engine_->questions, [](const auto& q) { return !q->done; });
    auto question = std::make_shared<Engine::Question>();
    question->done = std::move(done);
    engine_->questions.push_back(question);
    // In the browser's own world, where no script of the page can answer.
    webkit_web_view_evaluate_javascript(View(), "0", -1, "browser", nullptr, question->cancel.get(),
                                        Engine::QuestionAnswered, new std::weak_ptr<Engine::Question>(question));
    question->timer = Glib::signal_timeout().connect(
        [weak = std::weak_ptr<Engine::Question>(question)] {
            if (const auto asked = weak.lock()) asked->Tell(false);
            return false;
        },
        ms);
}

void TWebBrowser::SetFocus()
{
    if (WebKitWebView* view = View()) gtk_widget_grab_focus(GTK_WIDGET(view));
}

double TWebBrowser::ZoomLevel() const
{
    return View() ? webkit_web_view_get_zoom_level(View()) : 1.0;
}

void TWebBrowser::ZoomIn()
{
    for (double level : kZoomLevels)
        if (level > ZoomLevel() + 0.001) return SetZoom(level);
}

void TWebBrowser::ZoomOut()
{
    for (auto it = std::rbegin(kZoomLevels); it != std::rend(kZoomLevels); ++it)
        if (*it < ZoomLevel() - 0.001) return SetZoom(*it);
}

void TWebBrowser::ResetZoom() { SetZoom(1.0); }

void TWebBrowser::SetZoom(double level)
{
    if (View()) webkit_web_view_set_zoom_level(View(), level);
}

std::string TWebBrowser::PrintFileURI() const
{
    // The user's documents folder; the home folder where the desktop names none.
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    const std::string folder = documents ? documents : g_get_home_dir();
    const std::string title = LocationName();
    const std::string name = TFavoritesFolder::SafeName(title.empty() ? "出力" : title) + ".pdf";
    gchar* path = g_build_filename(folder.c_str(), name.c_str(), nullptr);
    gchar* uri = g_filename_to_uri(path, nullptr, nullptr);
    const std::string result = uri ? uri : "";
    g_free(uri);
    g_free(path);
    return result;
}

void TWebBrowser::Print()
{
    if (!View()) return;
    GObjectRef<WebKitPrintOperation> operation(webkit_print_operation_new(View()));
    // Printed to a file, the page goes where the user keeps documents, not
    // into the working folder (for the installed program, its own).
    GObjectRef<GtkPrintSettings> settings(gtk_print_settings_new());
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, PrintFileURI().c_str());
    webkit_print_operation_set_print_settings(operation.get(), settings.get());
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(View()));
    webkit_print_operation_run_dialog(operation.get(), GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
}

void TWebBrowser::Stop()
{
    if (View()) webkit_web_view_stop_loading(View());
}

bool TWebBrowser::Filtered() const
{
    return View() && ViewFiltered(View());
}

bool TWebBrowser::Busy() const
{
    return View() && webkit_web_view_is_loading(View());
}

bool TWebBrowser::Responding() const
{
    return !View() || webkit_web_view_get_is_web_process_responsive(View());
}

void TWebBrowser::EndWebProcess()
{
    if (View()) webkit_web_view_terminate_web_process(View());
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

gboolean TWebBrowser::Engine::DecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                           WebKitPolicyDecisionType type, gpointer self)
{
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        static_cast<TWebBrowser*>(self)->engine_->encoding.Responded(WEBKIT_RESPONSE_POLICY_DECISION(decision));
        // What the engine cannot show is saved, as the Windows control did;
        // the engine itself saves what the server calls an attachment.
        if (webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision)))
            return FALSE;
        webkit_policy_decision_download(decision);
        return TRUE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (NavigationFilter && !NavigationFilter(uri ? uri : "")) {
        webkit_policy_decision_ignore(decision);
    } else if (webkit_navigation_action_get_mouse_button(action) == GDK_BUTTON_MIDDLE &&
               webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
        // A link's page for a window behind this one, whatever its target.
        webkit_policy_decision_ignore(decision);
        Raise(static_cast<TWebBrowser*>(self)->OnOpenBehind, std::string(uri ? uri : ""));
    } else if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        UseNavigation(view, decision);
    } else {
        return FALSE;  // a new window: the engine asks for one
    }
    return TRUE;
}

std::string TWebBrowser::Encoding() const
{
    return engine_ ? engine_->encoding.Encoding() : "";
}

std::string TWebBrowser::ChosenEncoding() const
{
    return engine_ ? engine_->encoding.Chosen() : "";
}

void TWebBrowser::SetEncoding(const std::string& charset)
{
    if (engine_) engine_->encoding.Choose(charset);
}

void TWebBrowser::GoHome()
{
    TRegistry registry;
    const bool kept = !HomePageKey.empty() && registry.OpenKeyReadOnly(HomePageKey);
    const std::string home = kept ? registry.ReadString("HomePage") : std::string();
    Navigate(home.empty() ? DefaultHomePage : home);
}
