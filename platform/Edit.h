#pragma once
// A single-line edit box without a border.
#include <gtkmm/cssprovider.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>

#include "platform/Canvas.h"
#include "platform/Control.h"

class TEdit : public TControl {
public:
    explicit TEdit(TComponent* owner);
    ~TEdit() override { Detach(); }

    std::string Text() const;
    void SetText(const std::string& text);
    void SetColors(TColor background, TColor text);
    void SetFont(const TFont& font);
    TColor Color() const { return background_; }
    void SetFocus();

    TKeyEvent OnKeyDown;

    Gtk::Widget& Widget() override { return box_; }
    Gtk::Entry& Entry() { return entry_; }

private:
    void ApplyStyle();
    // The box gives the edit a window of its own, so it lies over the
    // windowed controls made before it, as edit boxes do.
    Gtk::EventBox box_;
    Gtk::Entry entry_;
    Glib::RefPtr<Gtk::CssProvider> css_;
    TColor background_ = clWindow;
    TColor foreground_ = clWindowText;
    TFont font_;
};
