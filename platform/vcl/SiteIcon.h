#pragma once
// A site's icon as the program draws it: 16 x 16 pixels as laid out, at the
// screen's scale in the device's pixels (32 x 32 at scale 2).
#include <cairo.h>
#include <cairomm/surface.h>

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
