#include "controls/TabBar.h"

#include "app/MAIN.h"

TTabBar::TTabBar(TComponent* owner) : TImgDrawPanel(owner)
{
    OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { TabBarMouseDown(s, b, sh, x, y); };
}

void TTabBar::SetImageFile(const std::string& path)
{
    TImgDrawPanel::SetImageFile(path);
    Repaint();
}

void TTabBar::TabBarMouseDown(TObject*, TMouseButton, TShiftState Shift, int, int)
{
    if (Shift & ssDouble) MainForm->CreateMDIChild("about:blank");
}
