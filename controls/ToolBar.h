#pragma once
// The toolbar's drawn background, with the page title drawn on top of it.
#include "controls/ImgDrawPanel.h"

class TLabel;

class TToolBar : public TImgDrawPanel {
public:
    // `title` holds the page title the toolbar draws at each paint: its
    // caption, from its Left, in its font's colour. Null: no title.
    TToolBar(TComponent* owner, TLabel* title) : TImgDrawPanel(owner), title_(title) {}
    // Stores the path and paints the new picture at once.
    void SetImageFile(const std::string& path) override;
    // Draws `Text` at once from (X, 3), at most 400 pixels wide, in the
    // title's colour; a longer text ends in an ellipsis. The toolbar shows
    // through around the letters.
    void DrawTitle(const std::string& Text, int X);

protected:
    void Paint() override;

private:
    TLabel* title_;
};
