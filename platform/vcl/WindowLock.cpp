#include "platform/vcl/WindowLock.h"

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gtk/gtk.h>

namespace {
struct Lock {
    Gtk::Widget* widget = nullptr;
    Cairo::RefPtr<Cairo::ImageSurface> picture;  // what it showed
    sigc::connection draw, gone;
};
Lock g_lock;
}  // namespace

void LockWindowUpdate(Gtk::Widget& widget)
{
    // A widget that is not on the screen (a view still hidden) shows
    // nothing to hold, and cannot be drawn until it has been allocated.
    if (g_lock.widget || !gtk_widget_is_drawable(widget.gobj())) return;
    const int width = std::max(widget.get_allocated_width(), 1), height = std::max(widget.get_allocated_height(), 1);
    g_lock.picture = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
    auto cr = Cairo::Context::create(g_lock.picture);
    gtk_widget_draw(widget.gobj(), cr->cobj());
    g_lock.widget = &widget;
    // Runs before the widget's own drawing and ends it: neither the widget
    // nor its children draw.
    g_lock.draw = widget.signal_draw().connect(
        [](const Cairo::RefPtr<Cairo::Context>& cr) {
            cr->set_source(g_lock.picture, 0, 0);
            cr->paint();
            return true;
        },
        false);
    g_lock.gone = widget.signal_unrealize().connect([] { UnlockWindowUpdate(); });
}

void UnlockWindowUpdate()
{
    if (!g_lock.widget) return;
    Gtk::Widget* widget = g_lock.widget;
    g_lock.draw.disconnect();
    g_lock.gone.disconnect();
    g_lock = Lock{};
    widget->queue_draw();
}

bool WindowUpdateLocked() { return g_lock.widget != nullptr; }

bool WindowUpdateLocked(const Gtk::Widget& widget) { return g_lock.widget == &widget; }
