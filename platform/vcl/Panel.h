#pragma once
// A plain panel. It paints onto its canvas, which keeps the picture between
// paints; the screen shows the canvas. A paint runs when the panel has been
// invalidated (created, resized, uncovered by layout, or asked to); the
// canvas takes the panel's size then.
#include "platform/vcl/Canvas.h"
#include "platform/vcl/WinControl.h"

class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* owner);

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    // Drawn in the middle of the panel, in its font.
    std::string Caption;
    TFont Font;
    bool DoubleBuffered = false;

    TCanvas& Canvas() { return canvas_; }
    // Paints now onto the canvas and shows it.
    void Repaint();
    void Invalidate() override;
    // Shows what was drawn onto the canvas outside a paint.
    void Flush();
    // Runs the paint that waits for the next draw now, if one waits: the
    // canvas then holds what the screen will show.
    void PaintPending();

protected:
    // Fills the panel with its colour and draws its caption.
    virtual void Paint();
    void BoundsChanged() override;

private:
    void Draw(const Cairo::RefPtr<Cairo::Context>& cr);
    TCanvas canvas_;
    TColor color_ = 0xF0F0F0;
    bool invalid_ = true;
};
