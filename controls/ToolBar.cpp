#include "controls/ToolBar.h"

#include "platform/vcl/Label.h"

namespace {
// Room for one line of the canvas font below the title's top at y 3.
constexpr int kTitleTop = 3, kTitleWidth = 400, kTitleHeight = 18;
}  // namespace

void TToolBar::SetImageFile(const std::string& path)
{
    TImgDrawPanel::SetImageFile(path);
    Repaint();
}

void TToolBar::Paint()
{
    TImgDrawPanel::Paint();
    if (title_ && !title_->Caption().empty()) DrawTitle(title_->Caption(), title_->Left());
}

void TToolBar::DrawTitle(const std::string& Text, int X)
{
    // The canvas keeps its own default font; only the colour is the title's.
    Canvas().Font = TFont{};
    if (title_) Canvas().Font.Color = title_->Font().Color;
    // A page title is text, never a mnemonic.
    Canvas().DrawText(Text, TRect{X, kTitleTop, X + kTitleWidth, kTitleTop + kTitleHeight}, true, false);
    Flush();
}
