/*
 * Lets the user drag a bar to resize the left-aligned control before it. Pressing records the
 * start, moving sets the new width from it, and releasing ends the drag.
 */
#include "platform/vcl/Splitter.h"

#include <algorithm>

#include "platform/vcl/WinControl.h"

TSplitter::TSplitter(TComponent* owner) : TControl(owner)
{
    SetCursor(crSizeWE);
    ConnectMouse(widget_, true);
    OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int x, int) {
        TControl* target = Target();
        if (button != TMouseButton::mbLeft || !target) return;
        dragging_ = true;
        // Measured in the parent, because the splitter itself moves as the target grows. From 203
        // to 228, a start width of 200 becomes 225.
        dragStartX_ = Left() + x;
        startWidth_ = target->Width();
    };
    OnMouseMove = [this](TObject*, TShiftState shift, int x, int) {
        TControl* target = Target();
        if (!dragging_ || !(shift & ssLeft) || !target) return;
        const int limit = Parent() ? Parent()->Width() - MinSize : startWidth_;
        // The upper bound is raised to MinSize in a narrow parent, as std::clamp needs its bounds
        // in order.
        target->SetWidth(std::clamp(startWidth_ + Left() + x - dragStartX_, MinSize, std::max(limit, MinSize)));
    };
    OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { dragging_ = false; };
}

TControl* TSplitter::Target() const
{
    if (!Parent()) return nullptr;
    TControl* before = nullptr;
    for (TControl* c : Parent()->Controls()) {
        if (c == this) return before;
        if (c->Visible() && c->Align() == TAlign::alLeft) before = c;
    }
    return nullptr;
}
