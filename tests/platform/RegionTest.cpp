#include "platform/Region.h"

#include <gtest/gtest.h>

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
