#pragma once
// A control around a widget made elsewhere (the web engine's view).
#include "platform/vcl/Control.h"

class TWidgetControl : public TControl {
public:
    TWidgetControl(TComponent* owner, Gtk::Widget& widget) : TControl(owner), widget_(widget) {}
    Gtk::Widget& Widget() override { return widget_; }

private:
    Gtk::Widget& widget_;
};
