#pragma once
// Hit zones of borderless windows: where a drag with the left button held
// moves the window or resizes it by an edge, and which cursor shows there.
// Each set of zones is a table read top to bottom; the first row that holds
// the pointer decides.
#include <climits>
#include <cstddef>

#include "platform/vcl/Form.h"

namespace hitzones {

// The commands a zone starts: a resize is SC_SIZE plus the edge.
constexpr unsigned kLeft = TForm::SC_SIZE + 1, kRight = TForm::SC_SIZE + 2, kTop = TForm::SC_SIZE + 3,
                   kTopLeft = TForm::SC_SIZE + 4, kTopRight = TForm::SC_SIZE + 5, kBottom = TForm::SC_SIZE + 6,
                   kBottomLeft = TForm::SC_SIZE + 7, kBottomRight = TForm::SC_SIZE + 8,
                   kMove = TForm::SC_MOVE + 2;

// One bound of a zone: `perSize` times the extent (the width for X, the
// height for Y) plus `px`.
struct Bound {
    int perSize, px;
    int At(int size) const { return perSize * size + px; }
};
constexpr Bound L(int px) { return {0, px}; }   // from the left, or the top
constexpr Bound R(int px) { return {1, px}; }   // from the right, or the bottom: size + px
constexpr Bound kLow{0, INT_MIN}, kHigh{0, INT_MAX};

// A rectangle of pointer positions, every bound inclusive. W and H are the
// extents the zone's table is written against.
struct Zone {
    Bound x0, x1, y0, y1;
    bool Contains(int X, int Y, int W, int H) const
    {
        return x0.At(W) <= X && X <= x1.At(W) && y0.At(H) <= Y && Y <= y1.At(H);
    }
};
constexpr Zone Cols(Bound x0, Bound x1) { return {x0, x1, kLow, kHigh}; }
constexpr Zone Rows(Bound y0, Bound y1) { return {kLow, kHigh, y0, y1}; }
constexpr Zone kAnywhere{kLow, kHigh, kLow, kHigh};

struct CommandZone {
    Zone zone;
    unsigned command;
};
struct CursorZone {
    Zone zone;
    TCursor cursor;
};

// The first row whose zone holds (X, Y), or null.
template <class Row, std::size_t N>
const Row* FirstMatch(const Row (&table)[N], int X, int Y, int W, int H)
{
    for (const Row& row : table)
        if (row.zone.Contains(X, Y, W, H)) return &row;
    return nullptr;
}

// Without the left button the cursor goes back to the default before the
// zone's own is set.
inline void ResetCursor(TControl* control)
{
    if (control->Cursor() != crDefault) control->SetCursor(crDefault);
}

}  // namespace hitzones
