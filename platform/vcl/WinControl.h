#pragma once
// A control that hosts other controls and lays out the aligned ones.
#include <vector>

#include "platform/vcl/Control.h"
#include "platform/vcl/ControlHost.h"

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    const std::vector<TControl*>& Controls() const { return controls_; }
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    // Places the aligned children: top, bottom, left, right, then client,
    // each in the order they were made children.
    void AlignControls();
    void BringToFront(TControl* control);
    void ChildBoundsChanged(TControl* control);

    // The GTK container that holds the children.
    virtual ControlHost& Host() { return host_; }
    Gtk::Widget& Widget() override { return host_; }

    TNotifyEvent OnResize;

protected:
    void BoundsChanged() override;

    ControlHost host_;

private:
    std::vector<TControl*> controls_;
    bool aligning_ = false;
};
