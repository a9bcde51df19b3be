/*
 * Keeps the notices in a queue whose front is the one on the bar. Tell puts one in, and whenever
 * the front changes ShowFirst fills the same few widgets anew from it. A choice button, the close
 * mark and a drop of the front notice go through Finish, which takes the notice off the queue
 * before running its callback, so the callback finds the bar already showing the next one.
 */
#include "browsing/PageBar.h"

#include <algorithm>
#include <utility>

TPageBar::TPageBar() : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8)
{
    // A show_all from outside must not bring up an empty bar or unused choices: ShowFirst decides
    // what shows.
    set_no_show_all();
    set_border_width(4);
    get_style_context()->add_class("info");
    text_.set_xalign(0);
    text_.set_ellipsize(Pango::ELLIPSIZE_END);
    close_.set_label("×");
    close_.set_relief(Gtk::RELIEF_NONE);
    close_.set_tooltip_text("閉じる");
    close_.signal_clicked().connect([this] { Finish(-1); });
    pack_start(text_, Gtk::PACK_EXPAND_WIDGET);
    for (size_t i = 0; i < kMaxChoices; ++i) {
        choices_[i].signal_clicked().connect([this, i] { Finish(static_cast<int>(i)); });
        choices_[i].set_no_show_all();
        pack_start(choices_[i], Gtk::PACK_SHRINK);
    }
    pack_start(close_, Gtk::PACK_SHRINK);
    text_.show();
    close_.show();
}

TPageBar::~TPageBar()
{
    // Unlike DropAll, the end of the bar calls nobody: the callbacks left are emptied, not run.
    for (TPageNotice& notice : notices_) notice.dismissed = nullptr;
}

void TPageBar::Tell(TPageNotice notice)
{
    if (notice.choices.size() > kMaxChoices) notice.choices.resize(kMaxChoices);
    const auto same = std::find_if(notices_.begin(), notices_.end(),
                                   [&](const TPageNotice& n) { return n.kind == notice.kind; });
    // The new notice takes the old one's place in the queue, and the old one's callback is not
    // called.
    if (same != notices_.end()) {
        *same = std::move(notice);
        if (same == notices_.begin()) ShowFirst();
        return;
    }
    notices_.push_back(std::move(notice));
    if (notices_.size() == 1) ShowFirst();
}

void TPageBar::Drop(const std::string& kind)
{
    for (size_t i = 0; i < notices_.size(); ++i) {
        if (notices_[i].kind != kind) continue;
        if (i == 0) return Finish(-1);
        // Moved out first, as erase destroys the notice; called last, as it may change the queue.
        const std::function<void()> dismissed = std::move(notices_[i].dismissed);
        notices_.erase(notices_.begin() + static_cast<long>(i));
        if (dismissed) dismissed();
        return;
    }
}

// A notice told by one of the callbacks meanwhile is dropped too.
void TPageBar::DropAll()
{
    while (!notices_.empty()) Finish(-1);
}

std::vector<Gtk::Button*> TPageBar::Buttons()
{
    std::vector<Gtk::Button*> buttons;
    for (Gtk::Button& choice : choices_)
        if (choice.get_visible()) buttons.push_back(&choice);
    buttons.push_back(&close_);
    return buttons;
}

void TPageBar::ShowFirst()
{
    if (notices_.empty()) return hide();
    const TPageNotice& notice = notices_.front();
    text_.set_text(notice.text);
    text_.set_tooltip_text(notice.text);
    for (size_t i = 0; i < kMaxChoices; ++i) {
        const bool used = i < notice.choices.size();
        if (used) choices_[i].set_label(notice.choices[i].caption);
        choices_[i].set_visible(used);
    }
    show();
}

void TPageBar::Finish(int choice)
{
    if (notices_.empty()) return;
    TPageNotice notice = std::move(notices_.front());
    notices_.pop_front();
    ShowFirst();
    // Last: what it runs may tell another notice, or close the tab.
    if (choice < 0) {
        if (notice.dismissed) notice.dismissed();
    } else if (notice.choices[choice].run) {
        notice.choices[choice].run();
    }
}
