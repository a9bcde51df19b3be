/*
 * Holds a bitmap and paints it through the widget's PaintSelf callback. SetPicture stores the
 * bitmap and asks for a redraw; Draw then builds the pixbuf afresh from the current Stretch and
 * Transparent settings and places it by Center.
 */
#include "platform/vcl/Image.h"

#include <gdkmm/general.h>

#include "platform/base/Error.h"
#include "platform/vcl/Form.h"

TImage::TImage(TComponent* owner) : TControl(owner)
{
    widget_.PaintSelf = [this](const Cairo::RefPtr<Cairo::Context>& cr) { Draw(cr); };
    ConnectMouse(widget_, true);
}

void TImage::LoadFromFile(const std::string& path)
{
    TBitmap loaded;
    // A throw here leaves before SetPicture, so picture_ stays untouched.
    loaded.LoadFromFile(path);
    SetPicture(loaded);
}

void TImage::SetPicture(const TBitmap& picture)
{
    picture_ = picture;
    Invalidate();
    MarkWindowShapesDirty();
}

Glib::RefPtr<Gdk::Pixbuf> TImage::DrawnPixbuf() const
{
    if (picture_.Empty()) return {};
    auto source = picture_.Pixbuf();
    if (Stretch) {
        if (Width() <= 0 || Height() <= 0) return {};
        // Nearest-neighbour scaling blends no colours, so key pixels still match the key exactly
        // below.
        source = source->scale_simple(Width(), Height(), Gdk::INTERP_NEAREST);
        if (!source) throw Exception(PlatformMessages::InvalidBitmap);  // no memory for the scaled copy
    }
    if (Transparent) {
        // Pixels of the key colour are not drawn: give them an alpha of 0.
        const TColor key = picture_.Pixel(0, picture_.Height() - 1);
        source = source->add_alpha(true, GetRValue(key), GetGValue(key), GetBValue(key));
    }
    return source;
}

TPoint TImage::DrawnOrigin() const
{
    if (!Center || Stretch) return {};
    // A 40-pixel picture in a 100-pixel control starts at 30; in a 20-pixel control it starts at
    // -10, and Draw's clip cuts both sides.
    return TPoint{(Width() - picture_.Width()) / 2, (Height() - picture_.Height()) / 2};
}

void TImage::Draw(const Cairo::RefPtr<Cairo::Context>& cr)
{
    GuardBitmap([&] {
        auto pixbuf = DrawnPixbuf();
        if (!pixbuf) return;
        const Gtk::Allocation a = widget_.get_allocation();
        const TPoint o = DrawnOrigin();
        cr->save();
        cr->rectangle(0, 0, a.get_width(), a.get_height());
        cr->clip();
        Gdk::Cairo::set_source_pixbuf(cr, pixbuf, o.X, o.Y);
        cr->paint();
        cr->restore();
    });
}
