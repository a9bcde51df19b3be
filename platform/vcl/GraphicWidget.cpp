/*
 * Draws through a callback on the parent's window and keeps an invisible input-only window over
 * the allocation to catch events. Realizing creates that window, mapping shows it and allocation
 * moves it; unmapping hides it and unrealizing destroys it. input_ is null outside realization, so
 * the other handlers test it before use.
 */
#include "platform/vcl/GraphicWidget.h"

GraphicWidget::GraphicWidget() : Glib::ObjectBase("VornixGraphicWidget")
{
    set_has_window(false);
}

void GraphicWidget::on_realize()
{
    set_realized();
    set_window(get_parent_window());
    Gtk::Allocation a = get_allocation();
    GdkWindowAttr attributes{};
    attributes.x = a.get_x();
    attributes.y = a.get_y();
    attributes.width = a.get_width();
    attributes.height = a.get_height();
    attributes.window_type = GDK_WINDOW_CHILD;
    attributes.wclass = GDK_INPUT_ONLY;
    attributes.event_mask = gtk_widget_get_events(GTK_WIDGET(gobj()));
    input_ = gdk_window_new(get_parent_window()->gobj(), &attributes, GDK_WA_X | GDK_WA_Y);
    // Registration makes GTK deliver the input window's events to this widget; it must be undone
    // before the window is destroyed.
    gtk_widget_register_window(GTK_WIDGET(gobj()), input_);
}

void GraphicWidget::on_unrealize()
{
    if (input_) {
        gtk_widget_unregister_window(GTK_WIDGET(gobj()), input_);
        gdk_window_destroy(input_);
        input_ = nullptr;
    }
    Gtk::Widget::on_unrealize();
}

void GraphicWidget::on_map()
{
    Gtk::Widget::on_map();
    if (input_) gdk_window_show(input_);
}

void GraphicWidget::on_unmap()
{
    if (input_) gdk_window_hide(input_);
    Gtk::Widget::on_unmap();
}

void GraphicWidget::on_size_allocate(Gtk::Allocation& allocation)
{
    set_allocation(allocation);
    // GDK windows measure at least 1x1, so a 0x20 allocation gives a 1x20 window.
    if (input_)
        gdk_window_move_resize(input_, allocation.get_x(), allocation.get_y(), std::max(allocation.get_width(), 1),
                               std::max(allocation.get_height(), 1));
}

bool GraphicWidget::on_draw(const Cairo::RefPtr<Cairo::Context>& cr)
{
    if (PaintSelf) PaintSelf(cr);
    return false;
}

void GraphicWidget::get_preferred_width_vfunc(int& minimum, int& natural) const { minimum = natural = 0; }
void GraphicWidget::get_preferred_height_vfunc(int& minimum, int& natural) const { minimum = natural = 0; }
