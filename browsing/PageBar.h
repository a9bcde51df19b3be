#pragma once
// The bar above a tab's page where the page's requests are told and asked
// about (a blocked popup, a permission): a line of text naming the site and
// what it wants, with a button for each answer and a close mark. One
// notice at a time, the others waiting in order; a notice of a kind that
// is there already takes its place.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

struct TPageNotice {
    std::string kind;  // "popups", ...: the notice it replaces
    std::string text;
    struct Choice {
        std::string caption;
        std::function<void()> run;
    };
    std::vector<Choice> choices;
    // Told when the notice goes by its close mark or is dropped unanswered.
    std::function<void()> dismissed;
};

class TPageBar : public Gtk::Box {
public:
    TPageBar();
    ~TPageBar() override;

    // Shows `notice`, in place of one of its kind, or after those shown.
    void Tell(TPageNotice notice);
    // The notice of `kind` goes, unanswered.
    void Drop(const std::string& kind);
    void DropAll();
    // The notice shown now, if any.
    const TPageNotice* Shown() const { return notices_.empty() ? nullptr : &notices_.front(); }
    // Its buttons, the close mark last, as the user meets them.
    std::vector<Gtk::Button*> Buttons();

private:
    void ShowFirst();
    // The notice shown goes: with the answer `choice`, or dismissed (-1).
    void Finish(int choice);

    std::deque<TPageNotice> notices_;
    Gtk::Label text_;
    // Made once: a button never goes while its own click is handled.
    static constexpr size_t kMaxChoices = 3;
    Gtk::Button choices_[kMaxChoices];
    Gtk::Button close_;
};
