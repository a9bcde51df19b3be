// The first-load baseline of bench_startup: the smallest WebKitGTK program
// that shows the start page, one window with one web view loading it
// through the same local scheme, the page's bytes read from the file given;
// or, given an address too, loading that address. Prints "drawwait <ms>",
// the longest the view's draw held the program before the load's end (the
// engine waits up to half a second for a first frame from a web process
// that has none yet), "loaded" when the load has finished and "pss-load
// <kB>", the proportional memory of itself and its engine processes then;
// a settling second later "pss <kB>", and exits. With --software it draws
// as the program does on a machine without a GPU: no DMA-BUF buffers, no
// GL. Links WebKitGTK only.
//   bare_webkit_window [--software] <page file> [address]
#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "bench/ProcessTree.h"

namespace {
// The longest draw of the view so far, and when the one under way began.
gint64 g_drawBegan = 0, g_longestDraw = 0;
}  // namespace

int main(int argc, char** argv)
{
    const bool software = argc > 1 && std::string(argv[1]) == "--software";
    if (software) {
        // Read once, by the engine's first context.
        g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", TRUE);
        --argc;
        ++argv;
    }
    gtk_init(&argc, &argv);
    if (argc != 2 && argc != 3) return 2;
    const char* address = argc == 3 ? argv[2] : "vornix://start/";
    static gchar* page = nullptr;
    static gsize length = 0;
    if (!g_file_get_contents(argv[1], &page, &length, nullptr)) return 1;
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_security_manager_register_uri_scheme_as_local(webkit_web_context_get_security_manager(context),
                                                         "vornix");
    webkit_web_context_register_uri_scheme(
        context, "vornix",
        [](WebKitURISchemeRequest* request, gpointer) {
            GBytes* bytes = g_bytes_new_static(page, length);
            GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
            webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(length), "text/html");
            g_object_unref(stream);
            g_bytes_unref(bytes);
        },
        nullptr, nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 872, 768);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    if (software)
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    gtk_container_add(GTK_CONTAINER(window), view);
    // Around the engine's own draw.
    g_signal_connect(view, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer) -> gboolean {
                         g_drawBegan = g_get_monotonic_time();
                         return FALSE;
                     }),
                     nullptr);
    g_signal_connect_after(view, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer) -> gboolean {
                               g_longestDraw = std::max(g_longestDraw, g_get_monotonic_time() - g_drawBegan);
                               return FALSE;
                           }),
                           nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                         if (event != WEBKIT_LOAD_FINISHED) return;
                         std::printf("drawwait %.1f\nloaded\n", g_longestDraw / 1000.0);
                         std::fflush(stdout);
                         std::printf("pss-load %ld\n", bench::TreePssKb(getpid()));
                         std::fflush(stdout);
                         g_timeout_add(1000, [](gpointer) -> gboolean {
                             std::printf("pss %ld\n", bench::TreePssKb(getpid()));
                             std::fflush(stdout);
                             _exit(0);
                         }, nullptr);
                     }),
                     nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address);
    gtk_widget_show_all(window);
    gtk_main();
    return 1;
}
