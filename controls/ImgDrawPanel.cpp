/*
 * Paints a panel by loading the bitmap at its stored path and stretching it.
 */
#include "controls/ImgDrawPanel.h"

TImgDrawPanel::TImgDrawPanel(TComponent* owner) : TPanel(owner)
{
    DoubleBuffered = true;
}

void TImgDrawPanel::SetImageFile(const std::string& path)
{
    // Nothing is read or repainted here.
    imageFile_ = path;
}

TBitmap TImgDrawPanel::LoadImage() const
{
    TBitmap bitmap;
    bitmap.LoadFromFile(imageFile_);
    return bitmap;
}

void TImgDrawPanel::Paint()
{
    Canvas().StretchDraw(ClientRect(), LoadImage());
}
