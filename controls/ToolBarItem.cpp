/*
 * Each drawing goes through ShowFrame, which loads the bitmap again and copies one frame;
 * ShowNormal and ShowHighlight also flush.
 */
#include "controls/ToolBarItem.h"

TToolBarItem::TToolBarItem(TComponent* owner) : TImgDrawPanel(owner)
{
    SetCursor(crHandPoint);
}

void TToolBarItem::SetImageFile(const std::string& path)
{
    TImgDrawPanel::SetImageFile(path);
    Repaint();
}

void TToolBarItem::ShowFrame(int frame)
{
    const TBitmap bitmap = LoadImage();
    // With a width of 24, frame 1 is copied from x 24 to 48.
    const int s = frame * Width();
    Canvas().SetSize(Width(), Height());
    Canvas().CopyRect(ClientRect(), bitmap, TRect{s, 0, s + Width(), Height()});
}

void TToolBarItem::Paint() { ShowFrame(0); }

void TToolBarItem::ShowNormal()
{
    ShowFrame(0);
    Flush();
}

void TToolBarItem::ShowHighlight()
{
    ShowFrame(1);
    Flush();
}

void TToolBarItem::RunDialogOfPress(const std::function<void()>& command)
{
    try {
        command();
    } catch (...) {
        ShowNormal();
        // The caller still gets the command's exception, after the redraw.
        throw;
    }
    ShowNormal();
}
