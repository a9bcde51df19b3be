#pragma once
// An image button. Its bitmap holds two frames of the button's size side by
// side: normal on the left, highlighted on the right. It does not remember
// which one it shows: every system paint shows the normal frame.
#include "controls/ImgDrawPanel.h"

class TToolBarItem : public TImgDrawPanel {
public:
    explicit TToolBarItem(TComponent* owner);
    // Stores the path and paints the new picture's normal frame at once.
    void SetImageFile(const std::string& path) override;
    void ShowNormal();
    void ShowHighlight();

protected:
    void Paint() override;

private:
    void ShowFrame(int frame);
};
