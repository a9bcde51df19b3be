/*
 * Builds GTK menu items from state kept in TMenuItem and opens them in popup menus. An item's
 * widget is made on the first use of Widget() and may be replaced later, so the fields are the
 * lasting record and the setters touch the widget only if it exists. syncing_ marks check changes
 * made by code, so that they are not taken for a user's choice.
 */
#include "platform/vcl/Menus.h"

#include <glibmm/exceptionhandler.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/separatormenuitem.h>

#include <algorithm>

#include "platform/vcl/Control.h"

// "Save && &Exit_1" becomes "Save & _Exit__1". A single "&" at the very end also becomes "_".
std::string MnemonicLabel(const std::string& caption)
{
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        const char c = caption[i];
        if (c == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                ++i;
            } else {
                out += '_';
            }
        } else if (c == '_') {
            out += "__";
        } else {
            out += c;
        }
    }
    return out;
}

TMenuItem::TMenuItem(TComponent* owner, const std::string& caption) : TComponent(owner), caption_(caption) {}

TMenuItem::~TMenuItem() = default;

std::unique_ptr<Gtk::MenuItem> TMenuItem::MakeWidget()
{
    if (IsSeparator()) return std::make_unique<Gtk::SeparatorMenuItem>();
    std::unique_ptr<Gtk::MenuItem> item;
    if (checkable_) {
        auto check = std::make_unique<Gtk::CheckMenuItem>(MnemonicLabel(caption_), true);
        check->set_active(checked_);
        check->set_draw_as_radio(radio_);
        // GTK flips the box before the activate handler below runs, so the box is set back to
        // checked_. That nested change emits toggled and activate again, and syncing_ keeps both
        // from acting.
        check->signal_toggled().connect([this, box = check.get()] {
            if (syncing_) return;
            // The platform's check mark changes only in code.
            syncing_ = true;
            box->set_active(checked_);
            syncing_ = false;
        });
        item = std::move(check);
    } else {
        item = std::make_unique<Gtk::MenuItem>(MnemonicLabel(caption_), true);
    }
    item->signal_activate().connect([this] {
        if (syncing_) return;
        try {
            Click();
        } catch (...) {
            // Reports to glibmm's handlers instead of unwinding through GTK's C code.
            Glib::exception_handlers_invoke();
        }
    });
    return item;
}

Gtk::MenuItem& TMenuItem::Widget()
{
    if (!widget_) {
        widget_ = MakeWidget();
        widget_->set_sensitive(enabled_);
        // The hint "Open|Opens a file" shows "Open"; without a bar the whole text shows. It is
        // read only when the widget is made.
        if (!Hint.empty()) widget_->set_tooltip_text(Hint.substr(0, Hint.find('|')));
        widget_->show();
        if (submenu_) widget_->set_submenu(*submenu_);
    }
    return *widget_;
}

void TMenuItem::SetCheckable(bool checkable)
{
    if (checkable == checkable_) return;
    checkable_ = checkable;
    if (!widget_) return;
    // The item changes kind: a new widget takes the old one's place.
    auto* menu = dynamic_cast<Gtk::MenuShell*>(widget_->get_parent());
    int position = 0;
    if (menu) {
        const std::vector<Gtk::Widget*> children = menu->get_children();
        // Taken before the removal, so that the new widget lands at the same index.
        position = static_cast<int>(std::find(children.begin(), children.end(), widget_.get()) - children.begin());
        menu->remove(*widget_);
    }
    // The submenu outlives the old widget; Widget() attaches it to the new one.
    if (submenu_) widget_->unset_submenu();
    widget_.reset();
    Gtk::MenuItem& item = Widget();
    if (menu) menu->insert(item, position);
}

void TMenuItem::SetChecked(bool checked)
{
    checked_ = checked;
    // checked_ is already stored, so a widget rebuilt here starts with the right mark. Unchecking
    // keeps the item checkable.
    if (checked) SetCheckable(true);
    if (auto* check = dynamic_cast<Gtk::CheckMenuItem*>(widget_.get())) {
        syncing_ = true;
        check->set_active(checked);
        syncing_ = false;
    }
}

void TMenuItem::SetRadioItem(bool radio)
{
    radio_ = radio;
    if (auto* check = dynamic_cast<Gtk::CheckMenuItem*>(widget_.get())) check->set_draw_as_radio(radio);
}

void TMenuItem::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    if (widget_) widget_->set_sensitive(enabled);
}

void TMenuItem::Add(TMenuItem* item)
{
    if (!submenu_) {
        submenu_ = std::make_unique<Gtk::Menu>();
        Widget().set_submenu(*submenu_);
    }
    items_.push_back(item);
    submenu_->append(item->Widget());
}

void TMenuItem::Click()
{
    if (enabled_ && OnClick) OnClick(this);
}

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner) {}

void TPopupMenu::Add(TMenuItem* item)
{
    items_.push_back(item);
    menu_.append(item->Widget());
}

bool TPopupMenu::Prepare(TControl* sender)
{
    // Set before OnPopup runs, so that the handler can see which control asked.
    popupComponent_ = sender;
    try {
        if (OnPopup) OnPopup(this);
    } catch (...) {
        Glib::exception_handlers_invoke();
        return false;
    }
    if (!menu_.get_attach_widget() && sender) menu_.attach_to_widget(sender->Widget());
    menu_.show_all();
    return true;
}

void TPopupMenu::PopupAtPointer(TControl* sender, const GdkEvent* trigger)
{
    if (Prepare(sender)) menu_.popup_at_pointer(trigger);
}

void TPopupMenu::PopupBelow(TControl* sender, const GdkEvent* trigger)
{
    if (!Prepare(sender)) return;
    menu_.popup_at_widget(&sender->Widget(), Gdk::GRAVITY_SOUTH_WEST, Gdk::GRAVITY_NORTH_WEST, trigger);
    // With false, GTK selects nothing if the first item is insensitive.
    menu_.select_first(false);
}
