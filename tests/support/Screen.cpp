/*
 * Reads colours back from the root window, so that tests judge what is really displayed. Positions
 * in a control or widget first become screen positions through ScreenPos, then the pixels are
 * grabbed. Where the grab gives nothing, a single pixel reads as 0 and an area as an empty map.
 */
#include "support/Screen.h"

#include <gdk/gdk.h>

#include <cstdlib>

#include "platform/base/GObjectRef.h"
#include "support/RealInput.h"

namespace test {

namespace {
// The screen's pixels in a rectangle, as RGB rows; null off the screen.
GObjectRef<GdkPixbuf> Grab(int x, int y, int width, int height)
{
    return GObjectRef<GdkPixbuf>(gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, width, height));
}

TColor PixelAt(GdkPixbuf* pixbuf, int x, int y)
{
    // Rows may be padded, so the rowstride finds the row: with 3 channels and a rowstride of 12,
    // pixel (2, 1) starts at byte 18.
    const guchar* p =
        gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) + x * gdk_pixbuf_get_n_channels(pixbuf);
    return RGBColor(p[0], p[1], p[2]);
}
}  // namespace

TColor ScreenPixel(int screenX, int screenY)
{
    const GObjectRef<GdkPixbuf> pixbuf = Grab(screenX, screenY, 1, 1);
    return pixbuf ? PixelAt(pixbuf.get(), 0, 0) : 0;
}

TColor ScreenPixel(TControl& control, int x, int y)
{
    const TPoint at = ScreenPos(control, x, y);
    return ScreenPixel(at.X, at.Y);
}

TColor ScreenPixel(Gtk::Widget& widget, int x, int y)
{
    const TPoint at = ScreenPos(widget, x, y);
    return ScreenPixel(at.X, at.Y);
}

std::map<TColor, int> ScreenColors(TControl& control, const TRect& area)
{
    const TPoint at = ScreenPos(control, area.Left, area.Top);
    // One grab covers the whole area, so the counts belong to a single picture.
    const GObjectRef<GdkPixbuf> pixbuf = Grab(at.X, at.Y, area.Width(), area.Height());
    std::map<TColor, int> colors;
    if (!pixbuf) return colors;
    for (int y = 0; y < area.Height(); ++y)
        for (int x = 0; x < area.Width(); ++x) ++colors[PixelAt(pixbuf.get(), x, y)];
    return colors;
}

int ColorDistance(TColor a, TColor b)
{
    // Ranges from 0 to 765; (255, 0, 10) and (250, 5, 10) are 10 apart.
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

}  // namespace test
