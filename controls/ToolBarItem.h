#pragma once
// An image button. Its bitmap holds two frames of the button's size side by
// side: normal on the left, highlighted on the right. It does not remember
// which one it shows: every system paint shows the normal frame.
#include <functional>

#include "controls/ImgDrawPanel.h"

class TToolBarItem : public TImgDrawPanel {
public:
    explicit TToolBarItem(TComponent* owner);
    // Stores the path and paints the new picture's normal frame at once.
    void SetImageFile(const std::string& path) override;
    void ShowNormal();
    void ShowHighlight();
    // Runs a command of the button's press that opens a modal dialog. The
    // button's release and the pointer's leaving go to the dialog, so the
    // button is put back to normal once the dialog has closed, whatever the
    // command ran into.
    void RunDialogOfPress(const std::function<void()>& command);

protected:
    void Paint() override;

private:
    void ShowFrame(int frame);
};
