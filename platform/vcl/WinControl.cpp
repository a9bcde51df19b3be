/*
 * Keeps the list of child controls in step with the GTK host and docks the aligned ones against
 * the edges. Adding, removing or resizing an aligned child, or resizing the control itself, leads
 * to AlignControls, which hands out the client rectangle piece by piece.
 */
#include "platform/vcl/WinControl.h"

#include <algorithm>

TWinControl::TWinControl(TComponent* owner) : TControl(owner)
{
    ConnectMouse(host_, true);
}

TWinControl::~TWinControl()
{
    // Owned controls leave this control's widgets while they still exist.
    DestroyComponents();
    Detach();
    // Children that outlive this control (owned elsewhere) lose their parent.
    while (!controls_.empty()) controls_.back()->SetParent(nullptr);
}

void TWinControl::InsertControl(TControl* control)
{
    controls_.push_back(control);
    Host().AddChild(*control);
    if (control->Align() != TAlign::alNone) AlignControls();
}

void TWinControl::RemoveControl(TControl* control)
{
    auto it = std::find(controls_.begin(), controls_.end(), control);
    if (it == controls_.end()) return;
    controls_.erase(it);
    Host().RemoveChild(*control);
    if (control->Align() != TAlign::alNone) AlignControls();
}

void TWinControl::BringToFront(TControl* control)
{
    Host().BringToFront(*control);
}

void TWinControl::AlignControls()
{
    // A child moved below may report back through ChildBoundsChanged; the flag keeps that from
    // starting a nested pass.
    if (aligning_) return;
    aligning_ = true;
    // r is the room still free. In a 100 by 80 area, a top child 20 high gets (0, 0, 100, 20), a
    // left child 30 wide then gets (0, 20, 30, 60), and a client child gets the rest, (30, 20, 70,
    // 60).
    TRect r = ClientRect();
    for (TAlign pass : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
        for (TControl* c : controls_) {
            // A hidden child takes no room, so the others close up over its place.
            if (c->Align() != pass || !c->Visible()) continue;
            const int w = c->Width(), h = c->Height();
            switch (pass) {
            case TAlign::alTop:
                c->SetBounds(r.Left, r.Top, r.Width(), h);
                r.Top += h;
                break;
            case TAlign::alBottom:
                c->SetBounds(r.Left, r.Bottom - h, r.Width(), h);
                r.Bottom -= h;
                break;
            case TAlign::alLeft:
                c->SetBounds(r.Left, r.Top, w, r.Height());
                r.Left += w;
                break;
            case TAlign::alRight:
                c->SetBounds(r.Right - w, r.Top, w, r.Height());
                r.Right -= w;
                break;
            default:
                // Nothing is taken from r here, so several client children would share one
                // rectangle.
                c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
                break;
            }
        }
    }
    aligning_ = false;
}

void TWinControl::ChildBoundsChanged(TControl* control)
{
    if (control->Align() != TAlign::alNone && !aligning_) AlignControls();
    Host().Relayout();
}

void TWinControl::BoundsChanged()
{
    AlignControls();
    if (OnResize) OnResize(this);
}
