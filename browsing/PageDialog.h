#pragma once
// A question a page puts to the user, asked inside the page's tab: a box
// over the page, which it covers until the question is answered, while the
// other tabs and the window go on. Questions come one at a time, in the
// order asked; one asked in a tab that is not shown waits there until it
// is. Script dialogs and log-ins are asked this way.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

struct TPageAnswer {
    bool ok = false;
    std::vector<std::string> values;  // the fields' texts, in order
    bool option = false;              // the check box, when there is one
};

struct TPageQuestion {
    std::string heading;  // who asks: the site
    std::string message;  // shown as text, never as markup
    struct Field {
        std::string label, text;
        bool secret = false;  // a password: its text is not shown
    };
    std::vector<Field> fields;  // at most two
    std::string option;  // a check box's caption; "" for none
    bool optionChecked = false;
    std::string ok = "OK";
    std::string cancel;  // "" for a question with one button
    // Told the answer once; a question dropped unanswered is cancelled.
    std::function<void(const TPageAnswer&)> answered;
};

class TPageDialog : public Gtk::EventBox {
public:
    TPageDialog();
    ~TPageDialog() override;

    // Asks `question` after those already waiting.
    void Ask(TPageQuestion question);
    bool Asking() const { return !questions_.empty(); }
    // The question shown now, if any (tests read it as the user sees it).
    const TPageQuestion* Shown() const { return Asking() ? &questions_.front() : nullptr; }
    // Gives the keyboard focus to the question shown.
    void FocusQuestion();
    // Answers every question waiting as cancelled.
    void DropAll();
    // The box's own widgets, as the user meets them.
    Gtk::Button& OkButton() { return ok_; }
    Gtk::Button& CancelButton() { return cancel_; }
    Gtk::CheckButton& OptionBox() { return option_; }
    std::vector<Gtk::Entry*> Fields();

    // Whether a question is shown, each time that changes.
    std::function<void(bool asking)> OnAskingChanged;

private:
    void ShowFirst();
    void Finish(bool ok);
    // Focuses the question now; or, while the box is not on the screen yet
    // (a tab's first page), once it is.
    void TakeFocus();
    bool focusWanted_ = false;

    std::deque<TPageQuestion> questions_;
    Gtk::Box frame_;  // the box itself, over the page's cover
    Gtk::Label heading_, message_;
    // Made once: no field goes while its own Enter is handled.
    static constexpr size_t kMaxFields = 2;
    Gtk::Box rows_[kMaxFields];
    Gtk::Label labels_[kMaxFields];
    Gtk::Entry entries_[kMaxFields];
    Gtk::CheckButton option_;
    Gtk::Box buttons_;
    Gtk::Button ok_, cancel_;
};
