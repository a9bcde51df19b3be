#pragma once
// The toolbar's drawn background, with the page title drawn on top of it.
#include "controls/ImgDrawPanel.h"

class TToolBar : public TImgDrawPanel {
public:
    explicit TToolBar(TComponent* owner) : TImgDrawPanel(owner) {}
    // Stores the path and paints the new picture at once.
    void SetImageFile(const std::string& path) override;
    // Draws `Text` at once from (X, 3), at most 400 pixels wide; a longer
    // text ends in an ellipsis. The toolbar shows through around the letters.
    void DrawTitle(const std::string& Text, int X);

protected:
    void Paint() override;
};
