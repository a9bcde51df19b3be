// The first-load baseline of bench_startup: the smallest WebKitGTK program
// that shows the start page, one window with one web view loading it
// through the same local scheme, the page's bytes read from the file given;
// or, given an address too, loading that address. Prints "painted" at the
// window's first draw, "drawwait <ms>", the longest the view's draw held
// the program before the load's end (the engine waits up to half a second
// for a first frame from a web process that has none yet), "loaded" when
// the load has finished and "pss-load <kB>", the proportional memory of
// itself and its engine processes then; a settling second later "pss
// <kB>", and exits. With --software it draws as the program does on a
// machine without a GPU: no DMA-BUF buffers, no GL. With --after-paint it
// also starts as the program does: the window shows first, and the view is
// made and its load asked for once the window has drawn its first frame.
// Links WebKitGTK only.
//   bare_webkit_window [--software] [--after-paint] <page file> [address]
#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "support/ProcessTree.h"

namespace {
// The longest draw of the view so far, and when the one under way began.
gint64 g_drawBegan = 0, g_longestDraw = 0;
// The page the local scheme serves.
gchar* g_page = nullptr;
gsize g_length = 0;

// The window and what the view is to load.
GtkWidget* g_window = nullptr;
const char* g_address = nullptr;
bool g_software = false;
bool g_holdDraw = false;

bool TakeFlag(int& argc, char**& argv, const char* flag)
{
    if (argc < 2 || std::string(argv[1]) != flag) return false;
    argv[1] = argv[0];
    --argc;
    ++argv;
    return true;
}

// The view, in the window, loading the address.
void StartView()
{
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_security_manager_register_uri_scheme_as_local(webkit_web_context_get_security_manager(context),
                                                         "vornix");
    webkit_web_context_register_uri_scheme(
        context, "vornix",
        [](WebKitURISchemeRequest* request, gpointer) {
            GBytes* bytes = g_bytes_new_static(g_page, g_length);
            GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
            webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_length), "text/html");
            g_object_unref(stream);
            g_bytes_unref(bytes);
        },
        nullptr, nullptr);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    if (g_software)
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    gtk_container_add(GTK_CONTAINER(g_window), view);
    gtk_widget_show(view);
    // Around the engine's own draw. Shown before its page, the view is not
    // drawn by the engine until the page has come, as in the program: its
    // draw would wait for the process's first frame.
    g_signal_connect(view, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer) -> gboolean {
                         g_drawBegan = g_get_monotonic_time();
                         return g_holdDraw;
                     }),
                     nullptr);
    g_signal_connect_after(view, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer) -> gboolean {
                               g_longestDraw = std::max(g_longestDraw, g_get_monotonic_time() - g_drawBegan);
                               return FALSE;
                           }),
                           nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                         if (event == WEBKIT_LOAD_COMMITTED) g_holdDraw = false;
                         if (event != WEBKIT_LOAD_FINISHED) return;
                         std::printf("drawwait %.1f\nloaded\n", g_longestDraw / 1000.0);
                         std::fflush(stdout);
                         std::printf("pss-load %ld\n", test::TreePssKb(getpid()));
                         std::fflush(stdout);
                         g_timeout_add(1000, [](gpointer) -> gboolean {
                             std::printf("pss %ld\n", test::TreePssKb(getpid()));
                             std::fflush(stdout);
                             _exit(0);
                         }, nullptr);
                     }),
                     nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), g_address);
}

}  // namespace

int main(int argc, char** argv)
{
    g_software = TakeFlag(argc, argv, "--software");
    const bool afterPaint = TakeFlag(argc, argv, "--after-paint");
    // Read once, by the engine's first context.
    if (g_software) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", TRUE);
    gtk_init(&argc, &argv);
    if (argc != 2 && argc != 3) return 2;
    g_address = argc == 3 ? argv[2] : "vornix://start/";
    if (!g_file_get_contents(argv[1], &g_page, &g_length, nullptr)) return 1;
    g_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(g_window), 872, 768);
    static bool painted = false;
    g_signal_connect(g_window, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer afterPaint) -> gboolean {
                         if (painted) return FALSE;
                         painted = true;
                         std::printf("painted\n");
                         std::fflush(stdout);
                         // Once the frame is out, as the program's start goes on.
                         if (afterPaint)
                             g_idle_add([](gpointer) -> gboolean {
                                 StartView();
                                 return G_SOURCE_REMOVE;
                             }, nullptr);
                         return FALSE;
                     }),
                     afterPaint ? g_window : nullptr);
    g_holdDraw = afterPaint;
    if (!afterPaint) StartView();
    gtk_widget_show(g_window);
    gtk_main();
    return 1;
}
