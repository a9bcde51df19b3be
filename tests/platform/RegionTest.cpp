#include "platform/vcl/Region.h"

#include <gtest/gtest.h>

#include "platform/vcl/Canvas.h"

#include <utility>
#include <vector>

namespace {

struct RegionCase {
    const char* what;
    int width, height;
    std::vector<std::pair<int, int>> in, out;
};

void PrintTo(const RegionCase& c, std::ostream* os) { *os << c.what; }

class RoundRect : public testing::TestWithParam<RegionCase> {};

TEST_P(RoundRect, CornersFollowTheEllipseAndEveryRowIsSymmetric)
{
    const RegionCase& c = GetParam();
    TRegion region = CreateRoundRectRgn(0, 0, c.width, c.height, 15, 15);
    for (const auto& [x, y] : c.in) EXPECT_TRUE(cairo_region_contains_point(region.get(), x, y)) << x << ", " << y;
    for (const auto& [x, y] : c.out) EXPECT_FALSE(cairo_region_contains_point(region.get(), x, y)) << x << ", " << y;
    // The four corners mirror each other.
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const bool here = cairo_region_contains_point(region.get(), x, y);
            ASSERT_EQ(here, cairo_region_contains_point(region.get(), c.width - 1 - x, y)) << x << ", " << y;
            ASSERT_EQ(here, cairo_region_contains_point(region.get(), x, c.height - 1 - y)) << x << ", " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RoundRect,
    testing::Values(
        // The window at its size: cut corners, whole edges between them.
        RegionCase{"window", 271, 317,
                   {{5, 0}, {135, 0}, {0, 7}, {0, 158}, {270, 158}, {135, 316}, {7, 7}, {3, 1}, {1, 3}},
                   {{0, 0}, {4, 0}, {1, 1}, {0, 4}, {270, 0}, {266, 0}, {0, 316}, {270, 316}, {271, 158}}},
        // Smaller than the ellipse: the ellipse shrinks to fit, nothing is
        // left over at the far side.
        RegionCase{"smaller than the corner", 8, 6, {{4, 3}, {0, 3}, {7, 2}}, {{0, 0}, {7, 5}, {8, 3}}}),
    [](const testing::TestParamInfo<RegionCase>& info) { return "Case" + std::to_string(info.index); });

TEST(RoundRectRegion, AnEmptyRectangleGivesAnEmptyRegion)
{
    EXPECT_TRUE(cairo_region_is_empty(CreateRoundRectRgn(0, 0, 0, 10, 15, 15).get()));
    EXPECT_TRUE(cairo_region_is_empty(CreateRoundRectRgn(5, 5, 2, 10, 15, 15).get()));
}

}  // namespace

// What the colour key cuts from a picture: its key pixels, and the blends
// of the key that touch them, also through other blends; a colour near the
// key that touches no key pixel is the picture's own, and one further from
// the key than 40 in a channel is no blend.
TEST(ColorKey, CutsTheKeyAndItsBlendsAtTheEdgeOnly)
{
    constexpr TColor kKey = 0xFF00FF;
    constexpr TColor kBlend = RGBColor(240, 30, 224), kFarBlend = RGBColor(230, 60, 230), kPicture = 0x336699;
    // Row 0: key, blend, blend, picture. Row 1: key, far blend, picture,
    // picture. Row 2: picture, picture, picture, blend (touches no key).
    const TColor rows[3][4] = {{kKey, kBlend, kBlend, kPicture},
                               {kKey, kFarBlend, kPicture, kPicture},
                               {kPicture, kPicture, kPicture, kBlend}};
    const bool cut[3][4] = {{true, true, true, false}, {true, false, false, false}, {false, false, false, false}};

    TCanvas canvas;
    canvas.SetSize(4, 3);
    auto pixbuf = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, 4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            canvas.FillRect(TRect{x, y, x + 1, y + 1}, rows[y][x]);
            guint8* p = pixbuf->get_pixels() + y * pixbuf->get_rowstride() + x * 3;
            p[0] = GetRValue(rows[y][x]);
            p[1] = GetGValue(rows[y][x]);
            p[2] = GetBValue(rows[y][x]);
        }
    cairo_region_t* fromCanvas = cairo_region_create();
    canvas.AddColorRegion(fromCanvas, kKey, 10, 20);
    cairo_region_t* fromPixbuf = cairo_region_create();
    AddPixbufColorRegion(fromPixbuf, pixbuf, kKey, 10, 20);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(cairo_region_contains_point(fromCanvas, 10 + x, 20 + y), cut[y][x]) << x << ", " << y;
            EXPECT_EQ(cairo_region_contains_point(fromPixbuf, 10 + x, 20 + y), cut[y][x]) << x << ", " << y;
        }
    cairo_region_destroy(fromCanvas);
    cairo_region_destroy(fromPixbuf);
}
