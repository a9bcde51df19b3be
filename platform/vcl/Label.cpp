/*
 * Draws ellipsized text on a GraphicWidget. Caption and font changes refit the width before
 * redrawing, while a colour change only redraws, since it leaves the measured width alone.
 */
#include "platform/vcl/Label.h"

#include <algorithm>
#include <cairomm/context.h>

TLabel::TLabel(TComponent* owner) : TControl(owner)
{
    widget_.PaintSelf = [this](const Cairo::RefPtr<Cairo::Context>& cr) { Draw(cr); };
    ConnectMouse(widget_, true);
}

void TLabel::SetCaption(const std::string& caption)
{
    caption_ = caption;
    Fit();
    Invalidate();
}

void TLabel::SetFont(const TFont& font)
{
    font_ = font;
    Fit();
    Invalidate();
}

void TLabel::SetFontColor(TColor color)
{
    font_.Color = color;
    Invalidate();
}

void TLabel::Fit()
{
    if (!AutoSize) return;
    TCanvas measure;
    measure.Font = font_;
    int w = measure.TextWidth(caption_, ShowAccelChar);
    // MinWidth is applied last and wins a conflict: a text of 200 with MaxWidth 100 and MinWidth
    // 120 gives 120.
    if (MaxWidth > 0) w = std::min(w, MaxWidth);
    w = std::max(w, MinWidth);
    SetWidth(w);
}

void TLabel::Draw(const Cairo::RefPtr<Cairo::Context>& cr)
{
    auto layout = TextLayout(cr, font_, caption_, ShowAccelChar);
    // Pango needs a width to ellipsize against, and counts it in PANGO_SCALE units, not pixels.
    layout->set_width(std::max(Width(), 0) * PANGO_SCALE);
    layout->set_ellipsize(Pango::ELLIPSIZE_END);
    int w = 0, h = 0;
    layout->get_pixel_size(w, h);
    const double x = CenterHorizontally ? (Width() - w) / 2.0 : 0;
    const double y = CenterVertically ? (Height() - h) / 2.0 : 0;
    cr->set_source_rgb(GetRValue(font_.Color) / 255.0, GetGValue(font_.Color) / 255.0,
                       GetBValue(font_.Color) / 255.0);
    cr->move_to(x, y);
    layout->show_in_cairo_context(cr);
}
