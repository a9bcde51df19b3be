#pragma once
// A splitter: dragging it changes the width of the control aligned left
// just before it.
#include "platform/vcl/Control.h"
#include "platform/vcl/GraphicWidget.h"

class TSplitter : public TControl {
public:
    explicit TSplitter(TComponent* owner);
    ~TSplitter() override { Detach(); }
    int MinSize = 30;
    Gtk::Widget& Widget() override { return widget_; }
    Glib::RefPtr<Gdk::Window> CursorWindow() override { return widget_.InputWindow(); }

private:
    TControl* Target() const;
    GraphicWidget widget_;
    int dragStartX_ = 0;
    int startWidth_ = 0;
    bool dragging_ = false;
};
