#include "platform/web/WebContext.h"

#include <fcntl.h>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>
#include <unistd.h>

#include <glib/gstdio.h>
#include <glibmm/main.h>

#include <webkit2/webkit2.h>

#include "platform/base/GObjectRef.h"
#include "platform/base/StartTrace.h"
#include "platform/store/Registry.h"
#include "platform/web/SiteIcons.h"
#include "platform/web/WebContextMenu.h"
#include "platform/web/WebInputMethod.h"

namespace fs = std::filesystem;

namespace {

// The cookie store is made private before the engine writes to it: SQLite
// gives its journals the mode of the database, so it stays private as it
// grows. An existing store keeps its mode.
void MakeCookieStore(const fs::path& cookieStore)
{
    const int fd = g_open(cookieStore.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) close(fd);
}

// The engine ends a process whose memory is past this fraction of its limit.
constexpr double kKillFraction = 1.0;
// The engine's own ceiling for the default limit.
constexpr unsigned kDefaultLimitCapMiB = 3 * 1024;

WebMemoryLimits& MemoryLimits()
{
    static WebMemoryLimits limits;
    return limits;
}

}  // namespace

unsigned DefaultWebMemoryLimitMiB()
{
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return kDefaultLimitCapMiB;
    const unsigned long long mib = static_cast<unsigned long long>(pages) * pageSize / (1024 * 1024);
    return static_cast<unsigned>(std::min<unsigned long long>(mib, kDefaultLimitCapMiB));
}

void SetWebMemoryLimits(const WebMemoryLimits& limits) { MemoryLimits() = limits; }

WebKitWebContext* SharedWebContext()
{
    static const GObjectRef<WebKitWebContext> context = [] {
        // Cookies, cache and site data are the user's alone: the data
        // folder is private from its making. Nothing in it is walked or
        // changed: a start touches no file it does not write.
        MakeUserDataDir();
        const fs::path dir = UserDataDir();
        MakeCookieStore(dir / "cookies.sqlite");
        GObjectRef<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
            "base-data-directory", (dir / "WebData").c_str(),
            "base-cache-directory", (dir / "Cache").c_str(),
            nullptr));
        webkit_website_data_manager_set_tls_errors_policy(data.get(), WEBKIT_TLS_ERRORS_POLICY_FAIL);
        // Log-ins are kept by the desktop's secret store under our own
        // schema (LoginStore), where the user can see and clear them.
        webkit_website_data_manager_set_persistent_credential_storage_enabled(data.get(), FALSE);
        webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data.get()),
                                                     (dir / "cookies.sqlite").c_str(),
                                                     WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
        WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
        const WebMemoryLimits& limits = MemoryLimits();
        webkit_memory_pressure_settings_set_memory_limit(memory,
                                                         limits.limitMiB ? limits.limitMiB : DefaultWebMemoryLimitMiB());
        webkit_memory_pressure_settings_set_poll_interval(memory, limits.checkSeconds);
        webkit_memory_pressure_settings_set_kill_threshold(memory, kKillFraction);
        // What the 4.1 API sets only as the context is made.
        GObjectRef<WebKitWebContext> made(WEBKIT_WEB_CONTEXT(g_object_new(
            WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data.get(), "process-swap-on-cross-site-navigation-enabled",
            TRUE, "memory-pressure-settings", memory, nullptr)));
        webkit_memory_pressure_settings_free(memory);
        webkit_web_context_set_sandbox_enabled(made.get(), TRUE);
        // Our users read Japanese first: sites are asked for it
        // (Accept-Language), and text that says no language of its own is
        // taken as Japanese when its font is chosen.
        static const char* const kLanguages[] = {"ja", "en", nullptr};
        webkit_web_context_set_preferred_languages(made.get(), kLanguages);
        EnableSiteIconRecord(made.get());
        return made;
    }();
    return context.get();
}

namespace {

void ServeLocal(WebKitURISchemeRequest* request, gpointer data)
{
    const auto& handler = *static_cast<const LocalSchemeHandler*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    std::optional<LocalDocument> document;
    try {
        document = handler(uri ? uri : "");
    } catch (const std::exception& e) {
        // An error must not cross the engine's C callback: the load fails with it.
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, e.what());
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    if (!document) {
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s: not found", uri ? uri : "");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    const gsize length = document->body.size();
    GBytes* bytes = g_bytes_new(document->body.data(), length);
    GObjectRef<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    webkit_uri_scheme_request_finish(request, stream.get(), static_cast<gint64>(length),
                                     document->contentType.c_str());
}

}  // namespace

namespace {

// The spare ready for the next view; what is left of it at exit goes with
// the process. A spare a view has taken is held by that view (kHeldSpareKey)
// until its first page has come.
WebKitWebView* g_spare = nullptr;
// What makes the next spare, when one is on its way.
guint g_nextSpare = 0;
constexpr char kHeldSpareKey[] = "vornix-held-spare";
// A first load that shows nothing for this long (a javascript: address, a
// server that keeps it waiting) lets the next spare come all the same.
constexpr guint kNextSpareAtLatest = 1000;

// Without a GPU, the engine's GL is the CPU's emulation of one: it costs
// each web process some 55 MiB (140 against 84 MiB for a small page) and
// loads no page faster than the engine's own drawing without GL.
void SetDrawing(WebKitWebView* view)
{
    static const bool gpu = HasGpuRenderNode();
    if (!gpu)
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

// A view made as related to another shares that one's settings, and with
// them what one page's browser guesses about another's: each takes a copy
// of its own.
void KeepOwnSettings(WebKitWebView* view)
{
    WebKitSettings* shared = webkit_web_view_get_settings(view);
    GObjectRef<WebKitSettings> own(webkit_settings_new());
    guint count = 0;
    GParamSpec** properties = g_object_class_list_properties(G_OBJECT_GET_CLASS(shared), &count);
    for (guint i = 0; i < count; ++i) {
        const GParamFlags flags = properties[i]->flags;
        // What is deprecated does nothing but complain when read.
        if ((flags & G_PARAM_READWRITE) != G_PARAM_READWRITE || (flags & (G_PARAM_CONSTRUCT_ONLY | G_PARAM_DEPRECATED)))
            continue;
        GValue value = G_VALUE_INIT;
        g_value_init(&value, properties[i]->value_type);
        g_object_get_property(G_OBJECT(shared), properties[i]->name, &value);
        g_object_set_property(G_OBJECT(own.get()), properties[i]->name, &value);
        g_value_unset(&value);
    }
    g_free(properties);
    webkit_web_view_set_settings(view, own.get());
}

// A view sharing `related`'s process and, for now, its settings, but with
// content of its own: the user content manager, whose filters follow the
// page each view shows (ContentFilters.h).
WebKitWebView* NewViewRelatedTo(WebKitWebView* related)
{
    GObjectRef<WebKitUserContentManager> content(webkit_user_content_manager_new());
    return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings",
                                        webkit_web_view_get_settings(related), "user-content-manager", content.get(),
                                        nullptr));
}

void DropSpare(gpointer spare)
{
    gtk_widget_destroy(GTK_WIDGET(spare));
    g_object_unref(spare);
}

// What waits for the first page (AfterFirstPage); null once it is past.
std::unique_ptr<std::vector<std::function<void()>>> g_beforeFirstPage =
    std::make_unique<std::vector<std::function<void()>>>();

void RunAtIdle(std::function<void()> work) { Glib::signal_idle().connect_once(std::move(work), Glib::PRIORITY_LOW); }

// A first load that shows nothing for this long keeps nothing waiting.
constexpr guint kFirstPageAtLatest = 5;

// The first page is past: what waited for it runs.
void PastFirstPage()
{
    if (!g_beforeFirstPage) return;
    const auto waiting = std::move(g_beforeFirstPage);
    for (auto& work : *waiting) RunAtIdle(std::move(work));
}

// Makes the next spare after `delay` ms at the latest, or at idle when 0,
// unless there is one.
void MakeNextSpare(guint delay)
{
    if (g_spare) return;
    if (g_nextSpare) {
        if (delay) return;
        g_source_remove(g_nextSpare);
    }
    const GSourceFunc make = [](gpointer) -> gboolean {
        g_nextSpare = 0;
        PrepareSpareWebView();
        return G_SOURCE_REMOVE;
    };
    g_nextSpare = delay ? g_timeout_add_full(G_PRIORITY_LOW, delay, make, nullptr, nullptr)
                        : g_idle_add_full(G_PRIORITY_LOW, make, nullptr, nullptr);
}

// Where a view stands with its first page.
constexpr char kFirstPageKey[] = "vornix-first-page";
enum FirstPage { kNotAsked, kOnItsWay, kCame };

FirstPage FirstPageOf(WebKitWebView* view)
{
    return static_cast<FirstPage>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), kFirstPageKey)));
}

gboolean PaintBeforeFirstPage(GtkWidget* widget, cairo_t* cr, gpointer)
{
    GdkRGBA background;
    webkit_web_view_get_background_color(WEBKIT_WEB_VIEW(widget), &background);
    gdk_cairo_set_source_rgba(cr, &background);
    cairo_paint(cr);
    return TRUE;  // and not the engine
}

void FirstLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer)
{
    if (event != WEBKIT_LOAD_COMMITTED && event != WEBKIT_LOAD_FINISHED) return;
    g_object_set_data(G_OBJECT(view), kFirstPageKey, GINT_TO_POINTER(event == WEBKIT_LOAD_COMMITTED ? kCame : kNotAsked));
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(PaintBeforeFirstPage), nullptr);
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(FirstLoadChanged), nullptr);
    // With its page, the engine asks for the view to be drawn once it has
    // a frame of it (a draw asked for now would wait for that frame). A
    // first load that ends without a page (it failed, or became a
    // download) leaves the view to the engine, empty as before.
    if (event == WEBKIT_LOAD_FINISHED) gtk_widget_queue_draw(GTK_WIDGET(view));
}

// The engine's draw of a view waits for the web process to answer with a
// frame, for half a second at most, with the whole program standing still.
// A process that is still starting, or whose view is on its way to its
// first page, does not answer in time. So until its first page has come,
// a view is painted here instead, in its background colour, as the engine
// paints an empty view.
void PaintUntilFirstPage(WebKitWebView* view)
{
    if (FirstPageOf(view) != kNotAsked) return;
    g_object_set_data(G_OBJECT(view), kFirstPageKey, GINT_TO_POINTER(kOnItsWay));
    // Before the engine's own draw, which it stops.
    g_signal_connect(view, "draw", G_CALLBACK(PaintBeforeFirstPage), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(FirstLoadChanged), nullptr);
}

// Follows a new view's first load. At its commit the page is in the view's
// process, and the spare it took, if any, goes; so it does when the load
// fails or becomes a download, which commit nothing. Once the load has
// ended, or the view has gone, the next spare is made when the program is
// idle.
void FollowFirstLoad(WebKitWebView* view)
{
    struct Watch {
        WebKitWebView* view;
        std::vector<gulong> handlers;
        bool started = false;  // the load has begun
        static void Release(WebKitWebView* view) { g_object_set_data(G_OBJECT(view), kHeldSpareKey, nullptr); }
        static void Done(Watch* watch)
        {
            for (gulong handler : watch->handlers) g_signal_handler_disconnect(watch->view, handler);
            g_object_weak_unref(G_OBJECT(watch->view), Gone, watch);
            Release(watch->view);
            delete watch;
            PastFirstPage();
            MakeNextSpare(0);
        }
        static void Gone(gpointer data, GObject*)
        {
            const std::unique_ptr<Watch> watch(static_cast<Watch*>(data));
            // A view that goes without asking for a page has had none.
            if (watch->started) PastFirstPage();
            MakeNextSpare(0);
        }
    };
    auto* watch = new Watch{view, {}, false};
    g_object_weak_ref(G_OBJECT(view), Watch::Gone, watch);
    watch->handlers.push_back(g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
        if (event == WEBKIT_LOAD_STARTED) static_cast<Watch*>(data)->started = true;
        if (event == WEBKIT_LOAD_COMMITTED) Watch::Release(view);
        if (event == WEBKIT_LOAD_FINISHED) Watch::Done(static_cast<Watch*>(data));
    }), watch));
    // A failure, a download among them, is followed by the load's end.
    watch->handlers.push_back(g_signal_connect(view, "load-failed", G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent, const char*, GError*, gpointer) -> gboolean {
        Watch::Release(view);
        return FALSE;
    }), watch));
}

}  // namespace

void AfterFirstPage(std::function<void()> work)
{
    if (!g_beforeFirstPage) {
        RunAtIdle(std::move(work));
        return;
    }
    if (g_beforeFirstPage->empty())
        g_timeout_add_seconds(kFirstPageAtLatest, [](gpointer) -> gboolean {
            PastFirstPage();
            return G_SOURCE_REMOVE;
        }, nullptr);
    g_beforeFirstPage->push_back(std::move(work));
}

void PrepareSpareWebView()
{
    if (g_spare) return;
    g_spare = WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new_with_context(SharedWebContext())));
    SetDrawing(g_spare);
    // The process starts with the first load.
    webkit_web_view_load_uri(g_spare, "about:blank");
    TraceStartStep("spare-made");
}

WebKitWebView* NewWebView()
{
    WebKitWebView* view = g_spare ? NewViewRelatedTo(g_spare)
                                  : WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(SharedWebContext()));
    // Each view holds the spare it took, whatever the views before it still
    // hold: the next view takes the next spare.
    if (g_spare) {
        g_object_set_data_full(G_OBJECT(view), kHeldSpareKey, std::exchange(g_spare, nullptr), DropSpare);
        KeepOwnSettings(view);
    }
    SetDrawing(view);
    UseWindowInputMethod(view);
    UseJapaneseContextMenu(view);
    // Its first page is asked for next.
    PaintUntilFirstPage(view);
    FollowFirstLoad(view);
    MakeNextSpare(kNextSpareAtLatest);
    TraceStartStep("view-made");
    return view;
}

WebKitWebView* NewRelatedWebView(WebKitWebView* related)
{
    WebKitWebView* view = NewViewRelatedTo(related);
    KeepOwnSettings(view);
    SetDrawing(view);
    UseWindowInputMethod(view);
    UseJapaneseContextMenu(view);
    return view;
}

void UseNavigation(WebKitWebView* view, WebKitPolicyDecision* decision)
{
    PaintUntilFirstPage(view);
    webkit_policy_decision_use(decision);
}

bool HasGpuRenderNode(const std::string& driFolder)
{
    std::error_code error;
    for (fs::directory_iterator it(driFolder, error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

void ChooseEngineDrawing()
{
    // Without a GPU there are no DMA-BUF buffers to share, and setting up
    // GL to find that out cost the first web context some 100 ms.
    if (!HasGpuRenderNode()) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

namespace {
// By scheme, in lower case as the engine keeps schemes: what a committed
// page of it is given, if anything.
std::map<std::string, LocalPageScript>& LocalSchemes()
{
    static std::map<std::string, LocalPageScript> schemes;
    return schemes;
}

// The local scheme's entry of `url`, or null.
const LocalPageScript* LocalSchemeOf(const std::string& url)
{
    char* scheme = g_uri_parse_scheme(url.c_str());
    char* lower = scheme ? g_ascii_strdown(scheme, -1) : nullptr;
    const auto found = lower ? LocalSchemes().find(lower) : LocalSchemes().end();
    g_free(lower);
    g_free(scheme);
    return found == LocalSchemes().end() ? nullptr : &found->second;
}
}  // namespace

bool IsLocalSchemeURL(const std::string& url) { return LocalSchemeOf(url) != nullptr; }

std::string LocalPageScriptFor(const std::string& url)
{
    const LocalPageScript* fill = LocalSchemeOf(url);
    return fill && *fill ? (*fill)(url) : std::string();
}

void RegisterLocalScheme(const std::string& scheme, LocalSchemeHandler handler, LocalPageScript fill)
{
    char* lower = g_ascii_strdown(scheme.c_str(), -1);
    LocalSchemes()[lower] = std::move(fill);
    g_free(lower);
    WebKitWebContext* context = SharedWebContext();
    webkit_security_manager_register_uri_scheme_as_local(webkit_web_context_get_security_manager(context),
                                                         scheme.c_str());
    webkit_web_context_register_uri_scheme(
        context, scheme.c_str(), ServeLocal, new LocalSchemeHandler(std::move(handler)),
        [](gpointer data) { delete static_cast<LocalSchemeHandler*>(data); });
}
