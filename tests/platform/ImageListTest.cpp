// The image list: cells cut from bitmaps, the image-size error, and the
// notifications the controls that show the images rely on.
#include "platform/vcl/ImageList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "support/Fixtures.h"

using test::ErrorOf;

namespace {

// A bitmap of `colors.size()` side by side blocks, each `blockWidth` wide
// and `height` high, filled with one colour each (0xRRGGBB).
TBitmap Strip(const std::vector<guint32>& colors, int blockWidth, int height)
{
    auto pixbuf = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, blockWidth * static_cast<int>(colors.size()),
                                      height);
    // Each subpixbuf shares its pixels with the strip, so filling it paints one block of the strip
    // itself. fill reads 0xRRGGBBAA: 0x00FF00 is shifted to 0x00FF00FF, with an opaque alpha in
    // the low byte.
    for (size_t i = 0; i < colors.size(); ++i)
        Gdk::Pixbuf::create_subpixbuf(pixbuf, static_cast<int>(i) * blockWidth, 0, blockWidth, height)
            ->fill(colors[i] << 8 | 0xFF);
    TBitmap bitmap;
    bitmap.Assign(pixbuf);
    return bitmap;
}

TColor CellPixel(const TImageList& list, int index, int x, int y)
{
    TBitmap cell;
    cell.Assign(list.Get(index));
    return cell.Pixel(x, y);
}

TEST(ImageList, CutsAWideBitmapIntoCellsAndShiftsLaterIndexes)
{
    REQUIRE_DISPLAY();
    TImageList list(nullptr);
    EXPECT_EQ(list.Add(Strip({0xFF0000}, 16, 16)), 0);
    // Add returns the index of the first new cell. The 48 pixel wide strip takes 1, 2 and 3, so
    // the next bitmap starts at 4.
    EXPECT_EQ(list.Add(Strip({0x00FF00, 0x0000FF, 0xFFFFFF}, 16, 16)), 1);
    EXPECT_EQ(list.Add(Strip({0x808080}, 16, 16)), 4);
    ASSERT_EQ(list.Count(), 5);
    const TColor expected[] = {RGBColor(255, 0, 0), RGBColor(0, 255, 0), RGBColor(0, 0, 255),
                               RGBColor(255, 255, 255), RGBColor(128, 128, 128)};
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(list.Get(i)) << i;
        EXPECT_EQ(list.Get(i)->get_width(), 16) << i;
        EXPECT_EQ(list.Get(i)->get_height(), 16) << i;
        // Two opposite corners pin down where a cell was cut: between the blocks of the wide
        // strip, a cut one pixel off would pick up the neighbour's colour.
        EXPECT_EQ(CellPixel(list, i, 0, 0), expected[i]) << i;
        EXPECT_EQ(CellPixel(list, i, 15, 15), expected[i]) << i;
    }
}

// Shared by two suites; only the first reads `cells`, and the refused sizes leave it at 0.
struct SizeCase {
    int width, height;
    int cells;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class ImageListSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(ImageListSizes, HoldsTheWholeCellsOfTheBitmap)
{
    REQUIRE_DISPLAY();
    const SizeCase c = GetParam();
    TImageList list(nullptr);
    list.Add(Strip({0x112233}, c.width, c.height));
    EXPECT_EQ(list.Count(), c.cells);
}

// Columns left over are dropped, as 40 / 16 gives 2 cells and 8 spare columns. Extra height adds
// no cells: 16x40 is still one.
INSTANTIATE_TEST_SUITE_P(Cases, ImageListSizes,
                         testing::Values(SizeCase{16, 16, 1}, SizeCase{17, 16, 1}, SizeCase{40, 16, 2},
                                         SizeCase{48, 16, 3}, SizeCase{16, 40, 1}));

TEST(ImageList, ACellOfATallBitmapIsItsTopRows)
{
    REQUIRE_DISPLAY();
    auto pixbuf = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, 16, 20);
    pixbuf->fill(0x0000FFFF);
    // Rows 0 to 15 stay blue and 16 to 19 turn red, so row 15 tells a plain cut from a bitmap
    // squeezed into 16 rows or cut from its bottom.
    Gdk::Pixbuf::create_subpixbuf(pixbuf, 0, 16, 16, 4)->fill(0xFF0000FF);
    TBitmap bitmap;
    bitmap.Assign(pixbuf);
    TImageList list(nullptr);
    list.Add(bitmap);
    EXPECT_EQ(CellPixel(list, 0, 8, 15), RGBColor(0, 0, 255));
}

class ImageListTooSmall : public testing::TestWithParam<SizeCase> {};

TEST_P(ImageListTooSmall, RefusesTheBitmapWithTheImageSizeError)
{
    REQUIRE_DISPLAY();
    const SizeCase c = GetParam();
    TImageList list(nullptr);
    list.Add(Strip({0x000000}, 16, 16));
    int changes = 0;
    // Set after the first Add, so the counter sees only the refused one.
    list.OnChange = [&](TObject*) { ++changes; };
    // Width 0 means a bitmap that was never given an image, because a pixbuf cannot be created
    // without any width.
    TBitmap bitmap = c.width ? Strip({0xFFFFFF}, c.width, c.height) : TBitmap();
    EXPECT_EQ(ErrorOf([&] { list.Add(bitmap); }), "イメージサイズが正しくありません");
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(changes, 0);
}

// 64x8 is wide enough for four cells and is still refused for its height.
INSTANTIATE_TEST_SUITE_P(Cases, ImageListTooSmall,
                         testing::Values(SizeCase{15, 16, 0}, SizeCase{16, 15, 0}, SizeCase{64, 8, 0},
                                         SizeCase{0, 0, 0}));

TEST(ImageList, GetOutsideTheListGivesNull)
{
    REQUIRE_DISPLAY();
    TImageList list(nullptr);
    EXPECT_FALSE(list.Get(0));
    list.Add(Strip({0xFF0000, 0x00FF00}, 16, 16));
    EXPECT_FALSE(list.Get(-1));
    EXPECT_TRUE(list.Get(1));
    EXPECT_FALSE(list.Get(2));
}

TEST(ImageList, RaisesOnChangeAfterAddAndClear)
{
    REQUIRE_DISPLAY();
    TImageList list(nullptr);
    std::vector<int> countsSeen;
    list.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &list);
        // Reading the count inside the handler shows that the list has already changed when it
        // calls. The expected {2, 0} also means one call for both cells of the strip.
        countsSeen.push_back(list.Count());
    };
    list.Add(Strip({0xFF0000, 0x00FF00}, 16, 16));
    list.Clear();
    EXPECT_EQ(countsSeen, (std::vector<int>{2, 0}));
    EXPECT_FALSE(list.Get(0));
}

TEST(ImageList, TellsRegisteredControlsOfChangesAndOfItsEnd)
{
    REQUIRE_DISPLAY();
    // These outlive the block below, because the freed callback runs when the list is destroyed at
    // its end.
    int changes = 0, freed = 0, otherChanges = 0;
    int client = 0, other = 0;
    {
        TImageList list(nullptr);
        int programChanges = 0;
        list.OnChange = [&](TObject*) { ++programChanges; };
        list.RegisterChanges(&client, [&] { ++changes; }, [&] { ++freed; });
        list.RegisterChanges(&other, [&] { ++otherChanges; }, [] { FAIL() << "unregistered client told"; });
        list.Add(Strip({0xFF0000}, 16, 16));
        list.UnRegisterChanges(&other);
        list.Clear();
        EXPECT_EQ(programChanges, 2);
        EXPECT_EQ(freed, 0);
    }
    // Add and Clear make two changes, and destruction adds none. The other client left between
    // them, so it saw only the Add.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(otherChanges, 1);
    EXPECT_EQ(freed, 1);
}

}  // namespace
