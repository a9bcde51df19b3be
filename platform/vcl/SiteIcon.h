#pragma once
// A site's icon as the program draws it: 16 x 16 pixels as laid out, at the
// screen's scale in the device's pixels (32 x 32 at scale 2).
#include <cairo.h>
#include <cairomm/surface.h>

#include <cstddef>
#include <string>

// Null for none.
using SiteIcon = Cairo::RefPtr<Cairo::ImageSurface>;

// The side of a site icon as laid out.
inline constexpr int kSiteIconSize = 16;

// `picture` made a site icon at `scale`, smoothly scaled and kept square;
// null for a null or empty picture.
SiteIcon SiteIconAtScale(cairo_surface_t* picture, int scale);
// The icon's device pixels as a "data:image/png;base64," address, for a
// page of the program's own; "" for none.
std::string SiteIconDataUrl(const SiteIcon& icon);
// The scale the program draws at: the first monitor's.
int ScreenScale();

// The most bytes an icon may have; a larger one is no icon.
inline constexpr std::size_t kMaxIconBytes = 1 << 20;
// The widest and highest picture an icon may be.
inline constexpr int kMaxIconSide = 256;

// Decodes an icon's bytes with GdkPixbuf's loaders: PNG, ICO or GIF (what
// the bytes begin with says which; SVG, BMP, whose loader trusts the sizes
// its header claims, and anything else are none), at most kMaxIconBytes and kMaxIconSide a side, as a site icon at
// `scale`. Null for anything else. Safe on any thread.
SiteIcon DecodeSiteIcon(const std::string& bytes, int scale);
