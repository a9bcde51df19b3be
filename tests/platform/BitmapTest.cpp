// Bitmaps from strangers: what the header claims is checked before a byte
// is decoded, a huge file is never read whole, and whatever the drawing
// library fails with becomes the platform's invalid-bitmap error. The same
// bytes read again are not decoded again.
#include "platform/vcl/Bitmap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "platform/base/Error.h"
#include "platform/vcl/Canvas.h"
#include "support/Bmp.h"
#include "support/Fixtures.h"

namespace {

using namespace test;

struct SizeCase {
    const char* what;
    std::function<void(const fs::path&)> write;
    int width;  // 0: refused as an invalid bitmap
    int height;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.what; }

// Writes the bitmap `write` writes, with the four bytes `field` at `at`.
std::function<void(const fs::path&)> Patched(std::function<void(const fs::path&)> write, std::size_t at,
                                             const char (&field)[5])
{
    return [=](const fs::path& p) {
        write(p);
        std::string bytes = ReadFile(p);
        bytes.replace(at, 4, field, 4);
        WriteFile(p, bytes);
    };
}

// A bitmap with the oldest header, 12 bytes with 16-bit sides, claiming
// width x height pixels of 24 bits: two rows of 8 bytes follow.
std::function<void(const fs::path&)> OldestHeaderBmp(int width, int height)
{
    return [=](const fs::path& p) {
        std::string bytes("BM\x2a\0\0\0\0\0\0\0\x1a\0\0\0\x0c\0\0\0", 18);
        for (const int side : {width, height}) bytes += {char(side & 0xff), char(side >> 8)};
        // Appended in place: GCC 12 takes std::string(...) + ... here for
        // an access out of bounds, wrongly, at -O2.
        bytes.append("\x01\0\x18\0", 4).append(16, '\x40');
        WriteFile(p, bytes);
    };
}

class BitmapSize : public testing::TestWithParam<SizeCase> {};

TEST_P(BitmapSize, RefusesWhatNoSkinNeedsBeforeDecoding)
{
    TempDir dir;
    const fs::path file = dir.Path() / "b.bmp";
    GetParam().write(file);
    TBitmap bitmap;
    if (GetParam().width == 0) {
        EXPECT_EQ(ErrorOf([&] { bitmap.LoadFromFile(file); }), PlatformMessages::InvalidBitmapIn(file));
        return;
    }
    bitmap.LoadFromFile(file);
    EXPECT_EQ(bitmap.Width(), GetParam().width);
    EXPECT_EQ(bitmap.Height(), GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BitmapSize,
    testing::Values(
        SizeCase{"RleClaiming16000Square", [](const fs::path& p) { WriteEmptyRleBmp(p, 16000, 16000); }, 0, 0},
        SizeCase{"WiderThanCairoDraws", [](const fs::path& p) { WriteEmptyRleBmp(p, 40000, 34); }, 0, 0},
        SizeCase{"OnePixelTooWide", [](const fs::path& p) { WriteEmptyRleBmp(p, 8193, 1); }, 0, 0},
        SizeCase{"MorePixelsThanAllowed", [](const fs::path& p) { WriteEmptyRleBmp(p, 4097, 4096); }, 0, 0},
        SizeCase{"AtTheSideLimit", [](const fs::path& p) { WriteEmptyRleBmp(p, 8192, 2); }, 8192, 2},
        SizeCase{"AtThePixelLimit", [](const fs::path& p) { WriteEmptyRleBmp(p, 4096, 4096); }, 4096, 4096},
        // The decoder would hold 4 GB for the header before reading it.
        SizeCase{"HeaderClaiming4GB",
                 Patched([](const fs::path& p) { WriteEmptyRleBmp(p, 2, 2); }, 14, "\x28\x00\x00\xff"), 0, 0},
        // ... and as many bytes as the pixel data's offset claims.
        SizeCase{"PixelsClaimedAt4GB",
                 Patched([](const fs::path& p) { WriteEmptyRleBmp(p, 2, 2); }, 10, "\xc9\xff\xff\xff"), 0, 0},
        // Rows stored top down: the height is negative.
        SizeCase{"TopDown",
                 Patched([](const fs::path& p) { WriteSolidBmp(p, 3, 2, RGBColor(255, 0, 0)); }, 22,
                         "\xfe\xff\xff\xff"),
                 3, 2},
        SizeCase{"OldestHeader", OldestHeaderBmp(2, 2), 2, 2},
        SizeCase{"OldestHeaderOneSideTooLong", OldestHeaderBmp(8193, 2), 0, 0},
        SizeCase{"PngNamedBmp", [](const fs::path& p) { WriteFile(p, "\x89PNG\r\n\x1a\n"); }, 0, 0},
        SizeCase{"HeaderOnly", [](const fs::path& p) { WriteFile(p, "BM"); }, 0, 0}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.what); });

// A small bitmap followed by a hole of 100 GB: read no further than its
// size can need, so it neither exhausts memory nor takes time.
TEST(Bitmap, AHugeFileIsReadNoFurtherThanItsSizeNeeds)
{
    TempDir dir;
    const fs::path file = dir.Path() / "b.bmp";
    WriteSolidBmp(file, 2, 2, RGBColor(255, 0, 0));
    if (truncate(file.c_str(), off_t(100) << 30) != 0) GTEST_SKIP() << "this file system holds no file of 100 GB";
    TBitmap bitmap;
    bitmap.LoadFromFile(file);
    EXPECT_EQ(bitmap.Pixel(1, 1), RGBColor(255, 0, 0));
}

// The drawn panels read their file at every paint: the same bytes are
// decoded once, and a file changed on disk, even to the same size, anew.
TEST(Bitmap, TheSameBytesAreDecodedOnceAndChangedOnesAnew)
{
    TempDir dir;
    const fs::path file = dir.Path() / "b.bmp";
    WriteSolidBmp(file, 3, 2, RGBColor(255, 0, 0));
    TBitmap first, again, changed;
    first.LoadFromFile(file);
    again.LoadFromFile(file);
    EXPECT_EQ(again.Pixbuf(), first.Pixbuf());
    WriteSolidBmp(file, 3, 2, RGBColor(0, 0, 255));
    changed.LoadFromFile(file);
    EXPECT_NE(changed.Pixbuf(), first.Pixbuf());
    EXPECT_EQ(changed.Pixel(2, 1), RGBColor(0, 0, 255));
    EXPECT_EQ(first.Pixel(2, 1), RGBColor(255, 0, 0));
    // Its first picture shows again when the file comes back to it.
    WriteSolidBmp(file, 3, 2, RGBColor(255, 0, 0));
    first.LoadFromFile(file);
    EXPECT_EQ(first.Pixel(2, 1), RGBColor(255, 0, 0));
}

// cairo draws no image over 32767 pixels on a side: the failure comes back
// as the platform's error, which the error box shows.
TEST(Bitmap, WhatTheDrawingLibraryRefusesIsAnInvalidBitmap)
{
    TBitmap wide;
    wide.Assign(Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, 40000, 1));
    TCanvas canvas;
    canvas.SetSize(20, 10);
    EXPECT_EQ(ErrorOf([&] { canvas.StretchDraw(TRect{0, 0, 20, 10}, wide); }), PlatformMessages::InvalidBitmap);
    // The canvas is still usable.
    canvas.FillRect(TRect{0, 0, 20, 10}, clBlue);
    EXPECT_EQ(canvas.Pixel(5, 5), clBlue);
}

}  // namespace
