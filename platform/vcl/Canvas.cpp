/*
 * Paints colours, bitmaps, pictures and text onto an image surface kept in memory, and turns the
 * pixels of a key colour into a cairo region. The drawing methods each make a new context on the
 * one shared surface, so a clip, a scale or a source colour set in one call does not carry over
 * into the next. They flush the surface at the end, and the code that reads pixels flushes again
 * before it touches the raw data. Text is drawn and measured through one layout function, so a
 * measured size agrees with what is drawn. The key colour search is written once and reads either
 * the canvas or a pixbuf through a small pixel-reading function.
 */
#include "platform/vcl/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <cairomm/context.h>
#include <gdkmm/general.h>
#include <glibmm/markup.h>
#include <pangomm/layout.h>

#include "platform/base/Text.h"

namespace {

void SetColor(const Cairo::RefPtr<Cairo::Context>& cr, TColor c)
{
    cr->set_source_rgb(GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

Pango::FontDescription Describe(const TFont& font)
{
    Pango::FontDescription desc(font.Name);
    // The size is absolute, in device pixels rather than points, so the screen's resolution does
    // not change it. The sign of Height is dropped: -11 gives 11 * PANGO_SCALE, as 11 would.
    desc.set_absolute_size(std::abs(font.Height) * PANGO_SCALE);
    desc.set_weight(font.Bold ? Pango::WEIGHT_BOLD : Pango::WEIGHT_NORMAL);
    return desc;
}

}  // namespace

Glib::RefPtr<Pango::Layout> TextLayout(const Cairo::RefPtr<Cairo::Context>& cr, const TFont& font,
                                       const std::string& text, bool prefix)
{
    auto layout = Pango::Layout::create(cr);
    layout->set_font_description(Describe(font));
    gunichar accel = 0;
    // Escaping comes before the underline tags are added, so "<b>" in a title shows as typed. The
    // markup parser refuses invalid UTF-8, hence the conversion first. An escaped "&amp;" is read
    // back as "&" before the mnemonic marker is looked for, so prefixes still work.
    std::string markup = Glib::Markup::escape_text(ToValidUtf8(text));
    if (font.Underline) markup = "<u>" + markup + "</u>";
    if (prefix)
        layout->set_markup(markup, '&', accel);
    else
        layout->set_markup(markup);
    // A line break in the text is shown as a character of the line and does not start a second
    // one.
    layout->set_single_paragraph_mode(true);
    // Text starts at the left of its place in either direction, as
    // DrawTextA's left alignment does: a right-to-left title laid out from
    // the right end of its rectangle would cover what lies beside it. Each
    // run keeps its own direction within the line.
    layout->set_auto_dir(false);
    return layout;
}

std::string CssColor(TColor c)
{
    // Room for "#", six hex digits and the closing null.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
}

// Starts with an empty surface rather than none, so the size can be asked and text measured before
// the first SetSize.
TCanvas::TCanvas() : surface_(Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, 0, 0)) {}

int TCanvas::Width() const { return surface_->get_width(); }
int TCanvas::Height() const { return surface_->get_height(); }

void TCanvas::SetSize(int width, int height)
{
    // Negative sizes count as 0. An unchanged size keeps the same surface; any other replaces it,
    // so a reference to the old surface taken earlier no longer shows what is drawn here.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == Width() && height == Height()) return;
    auto grown = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, width, height);
    auto cr = Cairo::Context::create(grown);
    cr->set_source_rgb(0, 0, 0);
    cr->paint();
    // Outside its own area the old surface is transparent as a source, so the black painted first
    // stays there.
    cr->set_source(surface_, 0, 0);
    cr->paint();
    surface_ = grown;
}

void TCanvas::FillRect(const TRect& r, TColor color)
{
    auto cr = Cairo::Context::create(surface_);
    SetColor(cr, color);
    cr->rectangle(r.Left, r.Top, r.Width(), r.Height());
    cr->fill();
    surface_->flush();
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap& bitmap)
{
    CopyRect(dest, bitmap, TRect{0, 0, bitmap.Width(), bitmap.Height()});
}

// Needs a bitmap that is not empty and rectangles with positive sides, since it divides by the
// sides of `src`; CopyRect checks this.
void TCanvas::Copy(const TRect& dest, const TBitmap& bitmap, const TRect& src)
{
    auto cr = Cairo::Context::create(surface_);
    cr->rectangle(dest.Left, dest.Top, dest.Width(), dest.Height());
    cr->clip();
    const double sx = double(dest.Width()) / src.Width();
    const double sy = double(dest.Height()) / src.Height();
    // Only the part of `src` that lies inside the bitmap is drawn.
    const int x0 = std::max(src.Left, 0), y0 = std::max(src.Top, 0);
    const int x1 = std::min(src.Right, bitmap.Width()), y1 = std::min(src.Bottom, bitmap.Height());
    if (x1 <= x0 || y1 <= y0) return;
    // This second clip keeps the padding set below from smearing the bitmap's edge over places
    // `src` has no pixels for. With `src` from -2 to 8 and a `dest` 20 wide, sx is 2, x0 is 0, and
    // drawing starts 4 pixels in and is 16 wide.
    cr->rectangle(dest.Left + (x0 - src.Left) * sx, dest.Top + (y0 - src.Top) * sy, (x1 - x0) * sx, (y1 - y0) * sy);
    cr->clip();
    // Moved before scaling, so that the offset of `dest` is not itself scaled. The source is then
    // shifted by the corner of `src`, which lands on the corner of `dest`.
    cr->translate(dest.Left, dest.Top);
    cr->scale(sx, sy);
    Gdk::Cairo::set_source_pixbuf(cr, bitmap.Pixbuf(), -src.Left, -src.Top);
    // Nearest pixel, as the system's stretched copy does.
    auto pattern = cr->get_source();
    cairo_pattern_set_filter(pattern->cobj(), CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pattern->cobj(), CAIRO_EXTEND_PAD);
    cr->paint();
    surface_->flush();
}

void TCanvas::CopyRect(const TRect& dest, const TBitmap& bitmap, const TRect& src)
{
    if (bitmap.Empty() || dest.Width() <= 0 || dest.Height() <= 0 || src.Width() <= 0 || src.Height() <= 0) return;
    GuardBitmap([&] { Copy(dest, bitmap, src); });
}

void TCanvas::DrawPicture(const TRect& dest, const Cairo::RefPtr<Cairo::ImageSurface>& picture)
{
    if (!picture || dest.Width() <= 0 || dest.Height() <= 0) return;
    double scaleX = 1, scaleY = 1;
    // Cairo measures a source in units of its device scale: a picture 200 pixels wide at scale 2
    // counts as 100, so a `dest` 50 wide needs a factor of 0.5.
    cairo_surface_get_device_scale(picture->cobj(), &scaleX, &scaleY);
    const double width = picture->get_width() / scaleX, height = picture->get_height() / scaleY;
    if (width <= 0 || height <= 0) return;
    auto cr = Cairo::Context::create(surface_);
    cr->rectangle(dest.Left, dest.Top, dest.Width(), dest.Height());
    cr->clip();
    cr->translate(dest.Left, dest.Top);
    cr->scale(dest.Width() / width, dest.Height() / height);
    cr->set_source(picture, 0, 0);
    cairo_pattern_set_filter(cr->get_source()->cobj(), CAIRO_FILTER_GOOD);
    cr->paint();
    surface_->flush();
}

void TCanvas::DrawBusyRing(const TRect& box, int width, TColor color)
{
    // A box no larger than the line would leave a radius of zero or less.
    if (box.Width() <= width || box.Height() <= width) return;
    auto cr = Cairo::Context::create(surface_);
    SetColor(cr, color);
    cr->set_line_width(width);
    // The line lies half on each side of the radius: a box of 16 with a width of 2 gives 7, and
    // the outer edge just reaches 8.
    const double radius = (std::min(box.Width(), box.Height()) - width) / 2.0;
    // Angles run clockwise here because y grows downwards: from the right through the bottom and
    // left to the top.
    cr->arc(box.Left + box.Width() / 2.0, box.Top + box.Height() / 2.0, radius, 0, 1.5 * M_PI);
    cr->stroke();
    surface_->flush();
}

void TCanvas::DrawText(const std::string& text, const TRect& rect, bool endEllipsis, bool prefix)
{
    if (rect.Width() <= 0 || rect.Height() <= 0) return;
    auto cr = Cairo::Context::create(surface_);
    cr->rectangle(rect.Left, rect.Top, rect.Width(), rect.Height());
    cr->clip();
    auto layout = TextLayout(cr, Font, text, prefix);
    if (endEllipsis) {
        // Pango shortens a line only when the layout has a width, given in its own units. Without
        // the ellipsis the clip alone cuts the text.
        layout->set_width(rect.Width() * PANGO_SCALE);
        layout->set_ellipsize(Pango::ELLIPSIZE_END);
    }
    SetColor(cr, Font.Color);
    cr->move_to(rect.Left, rect.Top);
    layout->show_in_cairo_context(cr);
    surface_->flush();
}

int TCanvas::TextWidth(const std::string& text, bool prefix) const
{
    auto cr = Cairo::Context::create(surface_);
    int w = 0, h = 0;
    TextLayout(cr, Font, text, prefix)->get_pixel_size(w, h);
    return w;
}

int TCanvas::TextHeight(const std::string& text, bool prefix) const
{
    auto cr = Cairo::Context::create(surface_);
    int w = 0, h = 0;
    TextLayout(cr, Font, text, prefix)->get_pixel_size(w, h);
    return h;
}

TColor TCanvas::Pixel(int x, int y) const
{
    // A point outside gives 0, which can't be told from a black pixel.
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
    surface_->flush();
    const unsigned char* row = surface_->get_data() + y * surface_->get_stride();
    // An RGB24 surface holds each pixel as a 32-bit number in the machine's byte order, red in
    // bits 16 to 23, so it is read whole and not byte by byte. The stride counts bytes.
    const std::uint32_t px = reinterpret_cast<const std::uint32_t*>(row)[x];
    return RGBColor((px >> 16) & 255, (px >> 8) & 255, px & 255);
}

namespace {
// How far each channel of a pixel may lie from the key's for the pixel to
// count as a blend of the key, where it touches the cut.
constexpr int kNearKey = 40;

bool NearKey(TColor c, TColor key)
{
    return std::abs(GetRValue(c) - GetRValue(key)) <= kNearKey && std::abs(GetGValue(c) - GetGValue(key)) <= kNearKey &&
           std::abs(GetBValue(c) - GetBValue(key)) <= kNearKey;
}

// Adds to `region` the pixels of a row-major image that the key cuts: every
// pixel of exactly `key`, and every pixel near it that touches them, side
// or corner, directly or through other such pixels (the blends a theme's
// drawing or smoothing leaves at the cut's edge). A near-key colour that
// touches no key pixel is the picture's own and stays.
template <class PixelAt>
void AddKeyedRuns(cairo_region_t* region, int width, int height, TColor key, int dx, int dy, PixelAt pixelAt)
{
    // A flood fill that starts from every exact key pixel at once. Pixels are numbered row by row:
    // in an image 10 wide, 23 is x 3, y 2.
    std::vector<int> pending;  // cut pixels whose neighbours are still to be seen
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixelAt(x, y) == key) pending.push_back(y * width + x);
    if (pending.empty()) return;
    std::vector<bool> cut(static_cast<size_t>(width) * height);
    for (int at : pending) cut[at] = true;
    while (!pending.empty()) {
        const int at = pending.back();
        pending.pop_back();
        const int x = at % width, y = at / width;
        for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, height - 1); ++ny)
            for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, width - 1); ++nx) {
                const int n = ny * width + nx;
                if (cut[n] || !NearKey(pixelAt(nx, ny), key)) continue;
                // Marked when it is queued and not when it is taken out, so no pixel is queued
                // twice and the loop ends.
                cut[n] = true;
                pending.push_back(n);
            }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
            if (!cut[y * width + x]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && cut[y * width + x]) ++x;
            // One rectangle for a whole run in a row instead of one for each pixel: cut pixels 3
            // to 6 with a `dx` of 5 give x 8 and width 4.
            const cairo_rectangle_int_t run{dx + start, dy + y, x - start, 1};
            cairo_region_union_rectangle(region, &run);
        }
    }
}
}  // namespace

void TCanvas::AddColorRegion(cairo_region_t* region, TColor key, int dx, int dy) const
{
    surface_->flush();
    const unsigned char* data = surface_->get_data();
    const int stride = surface_->get_stride();
    AddKeyedRuns(region, Width(), Height(), key, dx, dy, [&](int x, int y) {
        const std::uint32_t px = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
        return RGBColor((px >> 16) & 255, (px >> 8) & 255, px & 255);
    });
}

void AddPixbufColorRegion(cairo_region_t* region, const Glib::RefPtr<Gdk::Pixbuf>& pixbuf, TColor key, int dx,
                          int dy)
{
    if (!pixbuf) return;
    const guint8* data = pixbuf->get_pixels();
    const int stride = pixbuf->get_rowstride(), n = pixbuf->get_n_channels();
    AddKeyedRuns(region, pixbuf->get_width(), pixbuf->get_height(), key, dx, dy, [&](int x, int y) {
        // Steps by the channel count, so a pixbuf with alpha works too; its alpha is ignored. Rows
        // may be padded, hence the rowstride.
        const guint8* p = data + y * stride + x * n;
        return RGBColor(p[0], p[1], p[2]);
    });
}
