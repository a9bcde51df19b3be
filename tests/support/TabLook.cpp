/*
 * Samples three pixels of one canvas row into a TabLook, and paints a TabLook into a bitmap pixel
 * by pixel.
 */
#include "support/TabLook.h"

#include "support/Bmp.h"

namespace test {

// GoogleTest finds this through TabLook's namespace when it prints a failed comparison; the stream
// goes back to decimal afterwards.
void PrintTo(const TabLook& look, std::ostream* os)
{
    *os << std::hex << "{left " << look.left << ", fill " << look.fill << ", right " << look.right << "}" << std::dec;
}

TabLook LookOf(TTab& tab, int row)
{
    return {tab.Canvas().Pixel(0, row), tab.Canvas().Pixel(50, row), tab.Canvas().Pixel(99, row)};
}

void WriteTabBitmap(const std::filesystem::path& path, const TabLook& look, TColor unshown)
{
    WriteBmp(path, 19, 45, [&](int x, int y) {
        if (x == 0) return look.left;
        if (x == 1 && y < 19) return look.fill;
        if (x == 18) return look.right;
        return unshown;
    });
}

}  // namespace test
