#pragma once
// The GTK container behind every windowed control: it has a window of its
// own, places each child exactly at the child control's bounds (whatever the
// child would ask for) and paints its control before the children.
#include <functional>
#include <gtkmm/container.h>
#include <vector>

class TControl;

class ControlHost : public Gtk::Container {
public:
    ControlHost();
    ~ControlHost() override;

    // Children in z-order, bottom first; a new child goes on top.
    void AddChild(TControl& child);
    void RemoveChild(TControl& child);
    void BringToFront(TControl& child);
    // Re-places the children at their controls' bounds.
    void Relayout();

    // Paints the control's own surface under the children.
    std::function<void(const Cairo::RefPtr<Cairo::Context>&)> PaintSelf;

protected:
    void on_realize() override;
    void on_unrealize() override;
    void on_map() override;
    void on_size_allocate(Gtk::Allocation& allocation) override;
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
    void forall_vfunc(gboolean include_internals, GtkCallback callback, gpointer data) override;
    void on_add(Gtk::Widget* child) override;
    void on_remove(Gtk::Widget* child) override;
    GType child_type_vfunc() const override;
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void get_preferred_width_vfunc(int& minimum, int& natural) const override;
    void get_preferred_height_vfunc(int& minimum, int& natural) const override;

private:
    struct Child {
        TControl* control;
        Gtk::Widget* widget;
    };
    void AllocateChild(const Child& child);
    void RestackWindows();
    std::vector<Child> children_;
    Glib::RefPtr<Gdk::Window> window_;
};
