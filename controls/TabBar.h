#pragma once
// The tab strip: a drawn background that asks for a new tab on a double
// click, and the window onto the row of tabs. While the tabs fit, the row lies at
// the strip's left end; when they do not, the row scrolls between two drawn
// marks that show on the side where more tabs lie.
#include "controls/ImgDrawPanel.h"

class TTabBar : public TImgDrawPanel {
public:
    explicit TTabBar(TComponent* owner);
    // Stores the path and paints the new picture at once.
    void SetImageFile(const std::string& path) override;
    // A double click with any button on the strip's own part asks for a
    // new tab (OnNewTab); a single click does nothing.
    void TabBarMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    TNotifyEvent OnNewTab;

    // Where the tabs lie; a tab's Left is its place in the row, whatever
    // the scroll.
    TPanel& Row() const { return *row_; }
    // The row holds `count` tabs of `tabWidth`.
    void SetTabCount(int count, int tabWidth);
    // Scrolls as little as needed to show the row's [left, right).
    void ShowRange(int left, int right);
    // Scrolls by `dx` pixels, within the row.
    void ScrollBy(int dx);
    // How far the row is scrolled: its x under the first visible column.
    int ScrollOffset() const { return offset_; }

protected:
    void Paint() override;
    void BoundsChanged() override;

private:
    // Places the viewport and the row for the current count and scroll.
    void Place();
    bool Overflow() const;
    void DrawMark(int x, bool pointsLeft);
    TPanel* viewport_;
    TPanel* row_;
    int rowWidth_ = 0;
    int offset_ = 0;
};
