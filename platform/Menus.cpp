/*
 * Builds menus from items that keep caption, check mark and enabled state themselves and create
 * their GTK widget on the first call of Widget. Setters called earlier only record the value,
 * later ones also update the widget. The syncing_ flag marks changes of the check mark made in
 * code, so that they do not count as clicks.
 */
#include "platform/Menus.h"

#include <glibmm/exceptionhandler.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/separatormenuitem.h>

#include "platform/Control.h"

// Turns "&" mnemonics into GTK's "_" form and doubles real underscores: "&Save_as && go" becomes
// "_Save__as & go".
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

Gtk::MenuItem& TMenuItem::Widget()
{
    if (!widget_) {
        // Every item may come to carry a check mark, so all are check items;
        // the mark shows only while checked.
        if (IsSeparator()) {
            widget_ = std::make_unique<Gtk::SeparatorMenuItem>();
        } else {
            auto check = std::make_unique<Gtk::CheckMenuItem>(MnemonicLabel(caption_), true);
            // Set before the handlers are connected, so the initial mark raises no click.
            check->set_active(checked_);
            check->set_draw_as_radio(false);
            check->signal_toggled().connect([this, item = check.get()] {
                if (syncing_) return;
                // The platform's check mark changes only in code.
                syncing_ = true;
                item->set_active(checked_);
                syncing_ = false;
            });
            check->signal_activate().connect([this] {
                // Putting the mark back activates the item once more from within; without this
                // test one click would run OnClick twice.
                if (syncing_) return;
                try {
                    Click();
                } catch (...) {
                    // An exception must not unwind through GTK's C code, so it goes to glibmm's
                    // handlers.
                    Glib::exception_handlers_invoke();
                }
            });
            widget_ = std::move(check);
        }
        widget_->set_sensitive(enabled_);
        // Only the part before "|" is shown: "Open|Opens a file" gives "Open", and a hint without
        // a bar is shown whole.
        if (!Hint.empty()) widget_->set_tooltip_text(Hint.substr(0, Hint.find('|')));
        widget_->show();
        if (submenu_) widget_->set_submenu(*submenu_);
    }
    return *widget_;
}

void TMenuItem::SetChecked(bool checked)
{
    checked_ = checked;
    // A separator or an item without a widget fails the cast, and the value is just recorded.
    if (auto* check = dynamic_cast<Gtk::CheckMenuItem*>(widget_.get())) {
        syncing_ = true;
        check->set_active(checked);
        syncing_ = false;
    }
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

void TPopupMenu::PopupAtPointer(TControl* sender, const GdkEvent* trigger)
{
    // Set before OnPopup runs, so the handler can already tell which control the menu is for.
    popupComponent_ = sender;
    try {
        if (OnPopup) OnPopup(this);
    } catch (...) {
        Glib::exception_handlers_invoke();
        // A handler that throws keeps the menu from opening.
        return;
    }
    if (!menu_.get_attach_widget() && sender) menu_.attach_to_widget(sender->Widget());
    menu_.show_all();
    menu_.popup_at_pointer(trigger);
}
