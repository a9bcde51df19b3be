#pragma once
// What assistive technology (a screen reader, over AT-SPI) learns of the
// controls the program draws itself: a picture that acts is a button, a
// drawn tab a page tab, and each has a name in the interface's language.
#include <gtkmm/image.h>
#include <string>

#include "platform/vcl/Control.h"

class TEdit;

enum class TAccessibleRole { PushButton, PageTab };

// Gives `control` its role and name.
void SetAccessible(TControl& control, TAccessibleRole role, const std::string& name);
// Names an edit box (its role is the toolkit's).
void SetAccessibleName(TEdit& edit, const std::string& name);

// A part of a drawn control that acts on its own (a tab's close mark): it
// draws nothing and takes no pointer input, which keeps going to the
// control it lies on, but it is a child with its own role, name and place
// in the accessible tree.
class TAccessibleArea : public TControl {
public:
    explicit TAccessibleArea(TComponent* owner);
    ~TAccessibleArea() override { Detach(); }
    Gtk::Widget& Widget() override { return widget_; }

private:
    // Empty and without a window of its own.
    Gtk::Image widget_;
};
