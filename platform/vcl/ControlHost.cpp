#include "platform/vcl/ControlHost.h"

#include <algorithm>
#include <glibmm/exceptionhandler.h>

#include "platform/vcl/Control.h"

ControlHost::ControlHost() : Glib::ObjectBase("VornixControlHost")
{
    set_has_window(true);
    set_redraw_on_allocate(false);
}

ControlHost::~ControlHost()
{
    // Children belong to their controls, which outlive nothing here.
    for (auto& c : children_) c.widget->unparent();
    children_.clear();
}

void ControlHost::AddChild(TControl& child)
{
    Gtk::Widget& w = child.Widget();
    children_.push_back({&child, &w});
    w.set_parent(*this);
    if (get_realized() && w.get_realized()) RestackWindows();
    AllocateChild(children_.back());
    queue_draw();
}

void ControlHost::RemoveChild(TControl& child)
{
    auto it = std::find_if(children_.begin(), children_.end(), [&](const Child& c) { return c.control == &child; });
    if (it == children_.end()) return;
    Gtk::Widget* w = it->widget;
    children_.erase(it);
    w->unparent();
    queue_draw();
}

void ControlHost::BringToFront(TControl& child)
{
    auto it = std::find_if(children_.begin(), children_.end(), [&](const Child& c) { return c.control == &child; });
    if (it == children_.end()) return;
    Child moved = *it;
    children_.erase(it);
    children_.push_back(moved);
    RestackWindows();
    queue_draw();
}

void ControlHost::RestackWindows()
{
    for (auto& c : children_)
        if (c.widget->get_has_window() && c.widget->get_window()) c.widget->get_window()->raise();
}

void ControlHost::Relayout()
{
    for (auto& c : children_) AllocateChild(c);
}

void ControlHost::AllocateChild(const Child& c)
{
    if (!c.widget->get_visible()) return;
    int minimum = 0, natural = 0;
    // GTK insists on being asked before a size is imposed.
    c.widget->get_preferred_width(minimum, natural);
    c.widget->get_preferred_height(minimum, natural);
    Gtk::Allocation a(c.control->Left(), c.control->Top(), std::max(c.control->Width(), 0),
                      std::max(c.control->Height(), 0));
    // Windowless children are placed relative to this widget's window.
    c.widget->size_allocate(a);
}

void ControlHost::on_realize()
{
    set_realized();
    Gtk::Allocation a = get_allocation();
    GdkWindowAttr attributes{};
    attributes.x = a.get_x();
    attributes.y = a.get_y();
    attributes.width = a.get_width();
    attributes.height = a.get_height();
    attributes.window_type = GDK_WINDOW_CHILD;
    attributes.wclass = GDK_INPUT_OUTPUT;
    attributes.visual = gtk_widget_get_visual(GTK_WIDGET(gobj()));
    attributes.event_mask = gtk_widget_get_events(GTK_WIDGET(gobj())) | GDK_EXPOSURE_MASK;
    window_ = Glib::wrap(gdk_window_new(gtk_widget_get_parent_window(GTK_WIDGET(gobj())), &attributes,
                                        GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL),
                         false);
    set_window(window_);
    register_window(window_);
}

void ControlHost::on_unrealize()
{
    // GTK unregisters and destroys the widget's window; only our reference
    // goes here.
    window_.reset();
    Gtk::Container::on_unrealize();
}

void ControlHost::on_map()
{
    Gtk::Container::on_map();
    RestackWindows();
}

void ControlHost::on_size_allocate(Gtk::Allocation& allocation)
{
    set_allocation(allocation);
    if (window_) window_->move_resize(allocation.get_x(), allocation.get_y(), allocation.get_width(),
                                      allocation.get_height());
    for (auto& c : children_) AllocateChild(c);
}

bool ControlHost::on_draw(const Cairo::RefPtr<Cairo::Context>& cr)
{
    if (PaintSelf && should_draw_window(cr, window_)) {
        // A failing paint is reported like any other error; the children
        // are drawn all the same.
        try {
            PaintSelf(cr);
        } catch (...) {
            Glib::exception_handlers_invoke();
        }
    }
    // Children without a window of their own lie under every windowed
    // sibling, as the platform's graphic controls do; each kind keeps its
    // own order.
    for (bool windowed : {false, true})
        for (auto& c : children_)
            if (c.widget->get_has_window() == windowed) propagate_draw(*c.widget, cr);
    return false;
}

void ControlHost::forall_vfunc(gboolean, GtkCallback callback, gpointer data)
{
    // The callback may remove children: iterate over a copy.
    std::vector<Child> copy = children_;
    for (auto& c : copy) callback(GTK_WIDGET(c.widget->gobj()), data);
}

void ControlHost::on_add(Gtk::Widget*) {}

void ControlHost::on_remove(Gtk::Widget* child)
{
    auto it = std::find_if(children_.begin(), children_.end(), [&](const Child& c) { return c.widget == child; });
    if (it == children_.end()) return;
    children_.erase(it);
    child->unparent();
}

GType ControlHost::child_type_vfunc() const { return GTK_TYPE_WIDGET; }

Gtk::SizeRequestMode ControlHost::get_request_mode_vfunc() const { return Gtk::SIZE_REQUEST_CONSTANT_SIZE; }

// Sizes come from the controls, never from GTK's requests.
void ControlHost::get_preferred_width_vfunc(int& minimum, int& natural) const { minimum = natural = 0; }
void ControlHost::get_preferred_height_vfunc(int& minimum, int& natural) const { minimum = natural = 0; }
