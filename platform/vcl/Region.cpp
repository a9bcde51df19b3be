/*
 * Builds a rounded rectangle as a cairo region, one strip a pixel high for each row, shortened at
 * both ends where the row crosses the corners.
 */
#include "platform/vcl/Region.h"

#include <algorithm>
#include <cmath>

TRegion CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    TRegion region(cairo_region_create());
    const int width = right - left, height = bottom - top;
    if (width <= 0 || height <= 0) return region;
    // The corner ellipse cannot be larger than the rectangle.
    const double a = std::min(ellipseWidth, width) / 2.0, b = std::min(ellipseHeight, height) / 2.0;
    for (int row = 0; row < height; ++row) {
        // How far the ellipse lies above or below this row's middle.
        const double y = row + 0.5;
        const double dy = y < b ? b - y : y > height - b ? y - (height - b) : 0.0;
        int inset = 0;
        if (dy > 0 && b > 0) {
            // With a and b both 5, row 0 has dy 4.5 and t 0.9, giving an inset of 3; row 1 has t
            // 0.7 and an inset of 1.
            const double t = std::min(dy / b, 1.0);
            inset = static_cast<int>(std::lround(a - a * std::sqrt(1.0 - t * t)));
        }
        if (2 * inset >= width) continue;
        const cairo_rectangle_int_t line{left + inset, top + row, width - 2 * inset, 1};
        cairo_region_union_rectangle(region.get(), &line);
    }
    return region;
}
