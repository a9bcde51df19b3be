// The first-paint baseline of bench_startup: an empty gtkmm window of the
// main window's size, linked with every library the program links (the
// loading of WebKitGTK and its kin is part of any start), drawing nothing
// of its own. Prints "painted" at the window's first draw and exits at once.
#include <cstdio>
#include <unistd.h>

#include <gtkmm.h>
#include <webkit2/webkit2.h>

int main(int argc, char** argv)
{
    auto app = Gtk::Application::create(argc, argv, "", Gio::APPLICATION_NON_UNIQUE);
    // Keeps WebKitGTK among the libraries loaded, as in the program.
    if (webkit_get_major_version() == 0) return 1;
    Gtk::Window window;
    window.set_default_size(872, 768);
    window.signal_draw().connect(
        [](const Cairo::RefPtr<Cairo::Context>&) {
            std::printf("painted\n");
            std::fflush(stdout);
            _exit(0);
            return false;
        },
        false);
    return app->run(window);
}
