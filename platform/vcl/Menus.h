#pragma once
// Popup menus: items with captions ("&" marks the mnemonic, "-" is a
// separator), check marks, enabled state and submenus.
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <memory>
#include <vector>

#include "platform/vcl/Component.h"

class TControl;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner, const std::string& caption = "");
    ~TMenuItem() override;

    const std::string& Caption() const { return caption_; }
    bool IsSeparator() const { return caption_ == "-"; }
    // Only an item that can be checked shows a check box; checking an item
    // makes it one.
    void SetCheckable(bool checkable);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    // A radio item's check is drawn as a dot: one of a group that excludes
    // the others.
    void SetRadioItem(bool radio);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    int Tag = 0;
    std::string Hint;

    // Appends `item` as the last item of this item's submenu.
    void Add(TMenuItem* item);
    const std::vector<TMenuItem*>& Items() const { return items_; }
    // Runs the item as a user's choice does.
    void Click();

    TNotifyEvent OnClick;

    Gtk::MenuItem& Widget();
    Gtk::Menu* Submenu() { return submenu_.get(); }

private:
    std::unique_ptr<Gtk::MenuItem> MakeWidget();

    std::string caption_;
    bool checkable_ = false;
    bool checked_ = false;
    bool radio_ = false;
    bool enabled_ = true;
    bool syncing_ = false;
    std::unique_ptr<Gtk::MenuItem> widget_;
    std::unique_ptr<Gtk::Menu> submenu_;
    std::vector<TMenuItem*> items_;
};

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner);

    void Add(TMenuItem* item);
    const std::vector<TMenuItem*>& Items() const { return items_; }
    // Runs OnPopup, then shows the menu at the pointer. When OnPopup throws,
    // the menu does not open and the error goes to the application.
    void PopupAtPointer(TControl* sender, const GdkEvent* trigger);
    // The same for a key: the menu opens below `sender`'s left end, its
    // first item chosen, ready for the arrow keys and the mnemonics.
    void PopupBelow(TControl* sender, const GdkEvent* trigger);
    TControl* PopupComponent() const { return popupComponent_; }

    TNotifyEvent OnPopup;
    Gtk::Menu& Widget() { return menu_; }

private:
    // Runs OnPopup and readies the menu; false when OnPopup threw.
    bool Prepare(TControl* sender);
    Gtk::Menu menu_;
    std::vector<TMenuItem*> items_;
    TControl* popupComponent_ = nullptr;
};

// Turns "&File" into GTK's "_File" ("&&" into "&", "_" into "__").
std::string MnemonicLabel(const std::string& caption);
