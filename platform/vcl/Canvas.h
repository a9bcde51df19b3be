#pragma once
// A drawing surface that keeps what was drawn on it, like a window's pixels:
// controls paint onto it and the screen shows it.
#include <cairomm/surface.h>
#include <cairo.h>
#include <pangomm/layout.h>
#include <string>

#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Types.h"

struct TFont {
    std::string Name = "Sans";
    int Height = -11;  // negative: character height in pixels
    bool Bold = false;
    bool Underline = false;
    TColor Color = clBlack;
};

class TCanvas {
public:
    TCanvas();
    // Keeps the pixels that still fit; new areas start black.
    void SetSize(int width, int height);
    int Width() const;
    int Height() const;

    TFont Font;

    void FillRect(const TRect& rect, TColor color);
    // The whole bitmap scaled into `dest`, width and height independently.
    void StretchDraw(const TRect& dest, const TBitmap& bitmap);
    // The `src` part of the bitmap into `dest`; 1:1 when the sizes agree,
    // scaled otherwise. Parts of `src` outside the bitmap draw nothing. A
    // bitmap the drawing library cannot draw throws the invalid-bitmap error.
    void CopyRect(const TRect& dest, const TBitmap& bitmap, const TRect& src);
    // A picture with its alpha over what is there, scaled smoothly into
    // `dest`; nothing for a null one.
    void DrawPicture(const TRect& dest, const Cairo::RefPtr<Cairo::ImageSurface>& picture);
    // A ring `width` pixels wide inside `box`, open at its top right: a
    // mark for work in progress.
    void DrawBusyRing(const TRect& box, int width, TColor color);
    // Draws `text` on one line from the rectangle's top left, clipped to it,
    // with no background. With `prefix`, "&" marks the next character as the
    // mnemonic ("&&" draws one "&"); without it the text is drawn as it is
    // (titles and other outside text). With `endEllipsis` a text too wide
    // ends in "…".
    void DrawText(const std::string& text, const TRect& rect, bool endEllipsis, bool prefix = true);
    // Pixel width and height of `text` in the current font, as DrawText
    // draws it.
    int TextWidth(const std::string& text, bool prefix = true) const;
    int TextHeight(const std::string& text, bool prefix = true) const;

    TColor Pixel(int x, int y) const;
    // Adds to `region`, offset by (dx, dy), every pixel of exactly `key`
    // and the blends of it at the edge of what it cuts: each pixel whose
    // channels all lie within 40 of the key's and that touches such a cut
    // pixel, side or corner.
    void AddColorRegion(cairo_region_t* region, TColor key, int dx, int dy) const;
    const Cairo::RefPtr<Cairo::ImageSurface>& Surface() const { return surface_; }

private:
    void Copy(const TRect& dest, const TBitmap& bitmap, const TRect& src);
    Cairo::RefPtr<Cairo::ImageSurface> surface_;
};

// Adds the pixels of `key` in `pixbuf`, and its blends at their edge, to
// `region`, offset by (dx, dy), as TCanvas::AddColorRegion does.
void AddPixbufColorRegion(cairo_region_t* region, const Glib::RefPtr<Gdk::Pixbuf>& pixbuf, TColor key, int dx,
                          int dy);
// A one-line layout of `text` in `font`; with `prefix`, "&" is taken as the
// mnemonic marker.
Glib::RefPtr<Pango::Layout> TextLayout(const Cairo::RefPtr<Cairo::Context>& cr, const TFont& font,
                                       const std::string& text, bool prefix = true);
// A colour as CSS writes it, "#rrggbb", for styling toolkit widgets.
std::string CssColor(TColor color);
