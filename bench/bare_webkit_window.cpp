// The first-load baseline of bench_startup: the smallest WebKitGTK program
// that shows the start page, one window with one web view loading it
// through the same local scheme, the page's bytes read from the file given;
// or, given an address too, loading that address. Prints "loaded" when the
// load has finished, then, a settling second later, "pss <kB>": the
// proportional memory of itself and its engine processes, and exits.
// Links WebKitGTK only.
//   bare_webkit_window <page file> [address]
#include <cstdio>
#include <string>
#include <unistd.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "bench/ProcessTree.h"

int main(int argc, char** argv)
{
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
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                         if (event != WEBKIT_LOAD_FINISHED) return;
                         std::printf("loaded\n");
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
