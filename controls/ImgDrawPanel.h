#pragma once
// The family of panels that paint themselves from a bitmap file of the
// theme. A panel keeps only the file's path and reads the file again at
// every paint, so a theme edited on disk shows at the next paint.
#include "platform/vcl/Panel.h"

class TImgDrawPanel : public TPanel {
public:
    explicit TImgDrawPanel(TComponent* owner);

    const std::string& ImageFile() const { return imageFile_; }
    // Stores the path; the panels that show a new picture at once override
    // this to paint right away.
    virtual void SetImageFile(const std::string& path);

protected:
    // The whole bitmap stretched over the client area.
    void Paint() override;
    // Reads ImageFile afresh; throws the platform's error when it cannot.
    TBitmap LoadImage() const;

private:
    std::string imageFile_;
};
