#pragma once
// A text label drawn onto its parent, without a background of its own.
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Control.h"
#include "platform/vcl/GraphicWidget.h"

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);
    ~TLabel() override { Detach(); }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);
    void SetFontColor(TColor color);

    // With AutoSize the width follows the text, within MinWidth and MaxWidth
    // (0: no limit).
    bool AutoSize = false;
    int MinWidth = 0;
    int MaxWidth = 0;
    // Whether "&" marks the next character as the mnemonic ("&&" draws one
    // "&"). Off for text that comes from outside, such as a page's status
    // or title: it is drawn as it is.
    bool ShowAccelChar = true;
    bool CenterVertically = false;
    bool CenterHorizontally = false;

    Gtk::Widget& Widget() override { return widget_; }
    Glib::RefPtr<Gdk::Window> CursorWindow() override { return widget_.InputWindow(); }

private:
    void Fit();
    void Draw(const Cairo::RefPtr<Cairo::Context>& cr);
    GraphicWidget widget_;
    std::string caption_;
    TFont font_;
};
