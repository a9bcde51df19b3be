/*
 * Swaps the background picture, storing the path before Repaint reads it.
 */
#include "controls/TextBar.h"

void TTextBar::SetImageFile(const std::string& path)
{
    TImgDrawPanel::SetImageFile(path);
    Repaint();
}
