#pragma once
// The drawn background behind an edit box.
#include "controls/ImgDrawPanel.h"

class TTextBar : public TImgDrawPanel {
public:
    explicit TTextBar(TComponent* owner) : TImgDrawPanel(owner) {}
    // Stores the path and paints the new picture at once.
    void SetImageFile(const std::string& path) override;
};
