#include "controls/TabBar.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Room at each end for the mark, when the tabs do not fit.
constexpr int kMarkWidth = 12;
// The mark: a triangle this many pixels high, its tip at the strip's end.
constexpr int kMarkHalfHeight = 5;
// One notch of the wheel scrolls by one tab.
constexpr int kWheelStep = 100;
}  // namespace

TTabBar::TTabBar(TComponent* owner) : TImgDrawPanel(owner)
{
    OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { TabBarMouseDown(s, b, sh, x, y); };
    viewport_ = Create<TPanel>(this);
    viewport_->SetParent(this);
    row_ = Create<TPanel>(viewport_);
    row_->SetParent(viewport_);
    // The wheel over the strip or any tab scrolls the row; tabs leave the
    // wheel to the strip.
    Widget().add_events(Gdk::SCROLL_MASK);
    Widget().signal_scroll_event().connect([this](GdkEventScroll* e) {
        const int dir = (e->direction == GDK_SCROLL_UP || e->direction == GDK_SCROLL_LEFT)      ? -1
                        : (e->direction == GDK_SCROLL_DOWN || e->direction == GDK_SCROLL_RIGHT) ? 1
                                                                                                 : 0;
        ScrollBy(dir * kWheelStep);
        return true;
    });
    Place();
}

void TTabBar::SetImageFile(const std::string& path)
{
    TImgDrawPanel::SetImageFile(path);
    Repaint();
}

void TTabBar::TabBarMouseDown(TObject*, TMouseButton, TShiftState Shift, int, int)
{
    if ((Shift & ssDouble) && OnNewTab) OnNewTab(this);
}

void TTabBar::SetTabCount(int count, int tabWidth)
{
    rowWidth_ = count * tabWidth;
    Place();
}

void TTabBar::ShowRange(int left, int right)
{
    const int visible = viewport_->Width();
    if (left < offset_)
        offset_ = left;
    else if (right > offset_ + visible)
        offset_ = right - visible;
    Place();
}

void TTabBar::ScrollBy(int dx)
{
    offset_ += dx;
    Place();
}

bool TTabBar::Overflow() const { return rowWidth_ > Width(); }

void TTabBar::Place()
{
    const bool overflow = Overflow();
    const int margin = overflow ? kMarkWidth : 0;
    // The viewport is no wider than the row: the strip's own picture shows
    // beside the last tab.
    const int visible = std::max(0, std::min(rowWidth_, Width() - 2 * margin));
    offset_ = std::clamp(offset_, 0, std::max(0, rowWidth_ - visible));
    viewport_->SetBounds(margin, 0, visible, Height());
    row_->SetBounds(-offset_, 0, rowWidth_, Height());
    // The marks follow the scroll.
    Invalidate();
}

void TTabBar::BoundsChanged()
{
    TImgDrawPanel::BoundsChanged();
    Place();
}

void TTabBar::Paint()
{
    TImgDrawPanel::Paint();
    if (!Overflow()) return;
    if (offset_ > 0) DrawMark(0, true);
    if (offset_ < rowWidth_ - viewport_->Width()) DrawMark(Width() - kMarkWidth, false);
}

void TTabBar::DrawMark(int x, bool pointsLeft)
{
    // Drawn in black or white, whichever stands out on the strip's picture.
    const int mid = Height() / 2;
    const TColor back = Canvas().Pixel(x + kMarkWidth / 2, mid);
    const int luma = (GetRValue(back) * 299 + GetGValue(back) * 587 + GetBValue(back) * 114) / 1000;
    const TColor ink = luma >= 128 ? clBlack : clWhite;
    for (int dy = -kMarkHalfHeight; dy <= kMarkHalfHeight; ++dy) {
        const int len = kMarkHalfHeight + 1 - std::abs(dy);
        const int left = pointsLeft ? x + 3 + std::abs(dy) : x + 3;
        Canvas().FillRect(TRect{left, mid + dy, left + len, mid + dy + 1}, ink);
    }
    Flush();
}
