#pragma once
// A widget without a window of its own: it draws onto its parent's window
// (so it lies under every windowed sibling, like the platform's graphic
// controls) and takes pointer events through an input-only window.
#include <functional>
#include <gtkmm/widget.h>

class GraphicWidget : public Gtk::Widget {
public:
    GraphicWidget();
    std::function<void(const Cairo::RefPtr<Cairo::Context>&)> PaintSelf;
    // The window that takes the pointer and shows its cursor.
    Glib::RefPtr<Gdk::Window> InputWindow() const { return input_ ? Glib::wrap(input_, true) : Glib::RefPtr<Gdk::Window>(); }

protected:
    void on_realize() override;
    void on_unrealize() override;
    void on_map() override;
    void on_unmap() override;
    void on_size_allocate(Gtk::Allocation& allocation) override;
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
    void get_preferred_width_vfunc(int& minimum, int& natural) const override;
    void get_preferred_height_vfunc(int& minimum, int& natural) const override;

private:
    // Made and destroyed with the widget's realization, as GDK pairs them:
    // destroying the window releases it.
    GdkWindow* input_ = nullptr;
};
