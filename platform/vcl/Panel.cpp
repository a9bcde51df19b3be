#include "platform/vcl/Panel.h"

#include "platform/vcl/Form.h"

TPanel::TPanel(TComponent* owner) : TWinControl(owner)
{
    host_.PaintSelf = [this](const Cairo::RefPtr<Cairo::Context>& cr) { Draw(cr); };
}

void TPanel::SetColor(TColor color)
{
    color_ = color;
    Invalidate();
}

void TPanel::Paint()
{
    Canvas().FillRect(ClientRect(), color_);
    if (Caption.empty()) return;
    Canvas().Font = Font;
    const int w = Canvas().TextWidth(Caption), h = Canvas().TextHeight(Caption);
    Canvas().DrawText(Caption, TRect{(Width() - w) / 2, (Height() - h) / 2, Width(), Height()}, false);
}

void TPanel::Repaint()
{
    invalid_ = false;
    canvas_.SetSize(Width(), Height());
    Paint();
    Flush();
}

void TPanel::Invalidate()
{
    invalid_ = true;
    Flush();
}

void TPanel::Flush()
{
    host_.queue_draw();
    MarkWindowShapesDirty();
}

void TPanel::BoundsChanged()
{
    // The canvas takes the new size when the panel is drawn: a panel that
    // is never drawn (the view of a tab not yet chosen) keeps none, where
    // one the size of the view area is some 2 MiB.
    invalid_ = true;
    MarkWindowShapesDirty();
    TWinControl::BoundsChanged();
}

void TPanel::PaintPending()
{
    if (!invalid_) return;
    // Cleared first: a paint that fails is not retried until the next
    // invalidation, and the canvas keeps what it showed before.
    invalid_ = false;
    canvas_.SetSize(Width(), Height());
    Paint();
}

void TPanel::Draw(const Cairo::RefPtr<Cairo::Context>& cr)
{
    PaintPending();
    cr->set_source(canvas_.Surface(), 0, 0);
    cr->paint();
}
