#pragma once
// Window regions: the part of a window that shows and takes input.
#include <cairo.h>

#include <memory>

struct TRegionDeleter {
    void operator()(cairo_region_t* region) const { cairo_region_destroy(region); }
};
using TRegion = std::unique_ptr<cairo_region_t, TRegionDeleter>;

// The rectangle from (left, top) to (right, bottom), right and bottom
// excluded, with its corners rounded by an ellipse `ellipseWidth` wide and
// `ellipseHeight` high, built scan line by scan line.
TRegion CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
