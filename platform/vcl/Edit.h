#pragma once
// A single-line edit box without a border.
#include <functional>
#include <string>

#include <gtkmm/cssprovider.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Control.h"

class TEdit : public TControl {
public:
    explicit TEdit(TComponent* owner);
    ~TEdit() override { Detach(); }

    std::string Text() const;
    // Sets the text; Modified is false afterwards, and OnChange does not
    // run for it.
    void SetText(const std::string& text);
    // Puts `text` into the box for the user, as completing what they type
    // does: Modified is true afterwards, and OnChange does not run for it.
    void SetTextAsTyped(const std::string& text);
    // The user has changed the text since the program last set it.
    bool Modified() const { return modified_; }
    // What the empty box shows in grey, until the user types.
    void SetTextHint(const std::string& hint) { entry_.set_placeholder_text(hint); }
    std::string TextHint() const { return entry_.get_placeholder_text(); }
    void SetColors(TColor background, TColor text);
    // The colours of selected text; the caret takes the text's colour.
    void SetSelectionColors(TColor background, TColor text);
    void SetFont(const TFont& font);
    TColor Color() const { return background_; }
    TColor TextColor() const { return foreground_; }
    TColor SelectionColor() const { return selection_; }
    TColor SelectionTextColor() const { return selectionText_; }
    const TFont& Font() const { return font_; }
    void SetFocus();
    void SelectAll();
    // When set, the text is selected whenever the box gets the focus, by a
    // click too (unless the click drags a selection of its own), so that
    // typing replaces it; a click in the box once it has the focus places
    // the caret.
    bool SelectOnFocus = false;

    // Raised before the box's own handling of a key the input method left;
    // a handler that sets the key to 0 keeps the box from handling it.
    TKeyEvent OnKeyDown;
    // The user changed the text: typed, deleted, pasted, or an input method
    // committed what it composed.
    TNotifyEvent OnChange;
    // An input method started or stopped composing in the box.
    TNotifyEvent OnComposeChange;
    bool Composing() const { return composing_; }
    // The box lost the focus.
    TNotifyEvent OnExit;
    // What copying or cutting the whole text puts on the clipboard, when
    // set; a part of it goes as it is.
    std::function<std::string(const std::string& text)> CopiedAs;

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
    // The system's highlight colours.
    TColor selection_ = 0xD77800;
    TColor selectionText_ = clWhite;
    // The press that is giving the box the focus.
    bool focusingClick_ = false;
    bool modified_ = false;
    bool settingText_ = false;
    bool composing_ = false;
    TFont font_;
};
