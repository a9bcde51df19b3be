#pragma once
// How a tab looks, read from its pixels, and tab bitmaps whose parts a test
// can tell apart.
#include <filesystem>
#include <ostream>

#include "browsing/Tab.h"

namespace test {

// The three parts of a tab's look, as a tab shows them.
struct TabLook {
    TColor left, fill, right;
    bool operator==(const TabLook&) const = default;
};
void PrintTo(const TabLook& look, std::ostream* os);
// What `tab`'s canvas shows at column 0, in the middle and at column 99,
// below the title; `row` picks another row.
TabLook LookOf(TTab& tab, int row = 30);
// A tab bitmap: column 0, the fill of column 1 (rows 0 to 18) and column 18
// in the look's colours; rows of column 1 below the fill and the columns
// in between, which a tab never shows, in `unshown`. Taller than a tab, so
// the edges are copied one to one over the tab's whole height.
void WriteTabBitmap(const std::filesystem::path& path, const TabLook& look, TColor unshown);

}  // namespace test
