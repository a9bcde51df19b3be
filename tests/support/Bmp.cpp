/*
 * Bitmap files are put together byte by byte in a string, then handed to WriteFile in one piece.
 * Put16 and Put32 append header fields low byte first, whatever the byte order of the machine. The
 * solid variant goes through WriteBmp; the run-length one builds its own header and palette.
 */
#include "support/Bmp.h"

#include <cstdint>
#include <string>

#include "support/Fixtures.h"

namespace test {

namespace {
void Put16(std::string& s, std::uint16_t v)
{
    s += char(v & 255);
    s += char(v >> 8);
}
void Put32(std::string& s, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 255);
}
}  // namespace

void WriteBmp(const std::filesystem::path& path, int width, int height, const std::function<TColor(int, int)>& color)
{
    // Rows are padded to a multiple of four bytes: width 5 has 15 bytes of pixels and takes 16.
    const int rowBytes = (width * 3 + 3) & ~3;
    std::string s;
    s += "BM";
    Put32(s, 54 + rowBytes * height);
    Put32(s, 0);
    Put32(s, 54);
    Put32(s, 40);
    Put32(s, width);
    Put32(s, height);
    Put16(s, 1);
    Put16(s, 24);
    Put32(s, 0);
    Put32(s, rowBytes * height);
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, 0);
    Put32(s, 0);
    // With a positive height the bottom row is stored first; color still gets y counted from the
    // top.
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const TColor c = color(x, y);
            row += char(GetBValue(c));
            row += char(GetGValue(c));
            row += char(GetRValue(c));
        }
        row.resize(rowBytes, '\0');
        s += row;
    }
    WriteFile(path, s);
}

void WriteEmptyRleBmp(const std::filesystem::path& path, int width, int height)
{
    constexpr std::uint32_t kPaletteBytes = 2 * 4, kRle8 = 1;
    const std::string runs = {0, 1};  // end of bitmap
    std::string s = "BM";
    Put32(s, 54 + kPaletteBytes + runs.size());
    Put32(s, 0);
    Put32(s, 54 + kPaletteBytes);
    Put32(s, 40);
    Put32(s, width);
    Put32(s, height);
    Put16(s, 1);
    Put16(s, 8);
    Put32(s, kRle8);
    Put32(s, runs.size());
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, 2);
    Put32(s, 0);
    // The length is passed because the literal starts with zero bytes, which would otherwise end
    // it at once.
    s += std::string("\0\0\0\0\xff\xff\xff\0", kPaletteBytes);
    WriteFile(path, s + runs);
}

void WriteSolidBmp(const std::filesystem::path& path, int width, int height, TColor color)
{
    WriteBmp(path, width, height, [color](int, int) { return color; });
}

}  // namespace test
