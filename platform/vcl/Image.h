#pragma once
// A picture control: shows a bitmap, stretched or centred, optionally with
// the colour of its bottom-left pixel left out.
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Control.h"
#include "platform/vcl/GraphicWidget.h"

class TImage : public TControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override { Detach(); }

    bool Stretch = false;
    bool Center = false;
    bool Transparent = false;

    // Reads the file now; throws as TBitmap::LoadFromFile does. On failure
    // the picture keeps what it showed.
    void LoadFromFile(const std::string& path);
    const TBitmap& Picture() const { return picture_; }
    // Shows `picture` instead, as it is; an empty one shows nothing.
    void SetPicture(const TBitmap& picture);

    Gtk::Widget& Widget() override { return widget_; }
    Glib::RefPtr<Gdk::Window> CursorWindow() override { return widget_.InputWindow(); }

    // The picture as it is drawn, for the window's colour key.
    Glib::RefPtr<Gdk::Pixbuf> DrawnPixbuf() const;
    // Where the drawn picture's top left corner lies in the control.
    TPoint DrawnOrigin() const;

private:
    void Draw(const Cairo::RefPtr<Cairo::Context>& cr);
    GraphicWidget widget_;
    TBitmap picture_;
};
