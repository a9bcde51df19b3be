#pragma once
// The tab strip: a drawn background that opens a new tab on a double click.
#include "controls/ImgDrawPanel.h"

class TTabBar : public TImgDrawPanel {
public:
    explicit TTabBar(TComponent* owner);
    // Stores the path and paints the new picture at once.
    void SetImageFile(const std::string& path) override;
    // A double click with any button opens a blank tab; a single click
    // does nothing.
    void TabBarMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
};
