/*
 * Asks queued questions one at a time in a single set of widgets. Ask adds to the queue, and
 * ShowFirst loads the front question into the widgets or hides the cover when none is left. The
 * buttons, Esc and DropAll end in Finish, which reads the answer out of the widgets, moves on to
 * the next question and only then calls back. Focus is separate: FocusQuestion moves it at once
 * when the box is on the screen, else leaves a mark that the map signal picks up.
 */
#include "browsing/PageDialog.h"

#include <utility>

#include <gtkmm/cssprovider.h>

namespace {
// The page shows through, dimmed; the box stands out in the system's look.
constexpr const char* kLook =
    ".vornix-page-cover { background-color: rgba(0, 0, 0, 0.35); }"
    ".vornix-page-question { background-color: @theme_base_color; border: 1px solid @borders;"
    " border-radius: 4px; padding: 16px; }";

void AddLook(Gtk::Widget& widget, const char* styleClass)
{
    static const Glib::RefPtr<Gtk::CssProvider> provider = [] {
        auto css = Gtk::CssProvider::create();
        css->load_from_data(kLook);
        return css;
    }();
    widget.get_style_context()->add_provider(provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    widget.get_style_context()->add_class(styleClass);
}
}  // namespace

TPageDialog::TPageDialog()
    : frame_(Gtk::ORIENTATION_VERTICAL, 10), buttons_(Gtk::ORIENTATION_HORIZONTAL, 6)
{
    AddLook(*this, "vornix-page-cover");
    AddLook(frame_, "vornix-page-question");
    set_no_show_all();
    frame_.set_halign(Gtk::ALIGN_CENTER);
    frame_.set_valign(Gtk::ALIGN_START);
    frame_.set_margin_top(40);
    frame_.set_size_request(380, -1);
    heading_.set_xalign(0);
    heading_.set_use_markup(false);
    message_.set_xalign(0);
    message_.set_line_wrap(true);
    message_.set_max_width_chars(60);
    message_.set_selectable(true);
    buttons_.set_halign(Gtk::ALIGN_END);
    buttons_.pack_start(cancel_, Gtk::PACK_SHRINK);
    buttons_.pack_start(ok_, Gtk::PACK_SHRINK);
    frame_.pack_start(heading_, Gtk::PACK_SHRINK);
    frame_.pack_start(message_, Gtk::PACK_SHRINK);
    for (size_t i = 0; i < kMaxFields; ++i) {
        rows_[i].set_spacing(8);
        labels_[i].set_xalign(0);
        labels_[i].set_size_request(90, -1);
        labels_[i].set_mnemonic_widget(entries_[i]);
        // Enter in a field presses the default button, which TakeFocus makes OK.
        entries_[i].set_activates_default(true);
        rows_[i].pack_start(labels_[i], Gtk::PACK_SHRINK);
        rows_[i].pack_start(entries_[i], Gtk::PACK_EXPAND_WIDGET);
        frame_.pack_start(rows_[i], Gtk::PACK_SHRINK);
    }
    frame_.pack_start(option_, Gtk::PACK_SHRINK);
    frame_.pack_start(buttons_, Gtk::PACK_SHRINK);
    // Everything inside is shown once here; ShowFirst then hides the parts a question does not
    // use. The cover itself stays hidden until the first question.
    frame_.show_all();
    add(frame_);
    ok_.set_can_default(true);
    ok_.signal_clicked().connect([this] { Finish(true); });
    cancel_.signal_clicked().connect([this] { Finish(false); });
    signal_map().connect([this] {
        if (focusWanted_ && Asking()) TakeFocus();
    });
    // Esc is the cancel button, or the one button there is.
    signal_key_press_event().connect([this](GdkEventKey* key) {
        if (key->keyval != GDK_KEY_Escape || !Asking()) return false;
        Finish(false);
        return true;
    });
}

TPageDialog::~TPageDialog()
{
    // Cleared first, so that the owner is not called back by a dialog on its way out; the
    // questions left are still answered as cancelled.
    OnAskingChanged = nullptr;
    DropAll();
}

void TPageDialog::Ask(TPageQuestion question)
{
    if (question.fields.size() > kMaxFields) question.fields.resize(kMaxFields);
    questions_.push_back(std::move(question));
    if (questions_.size() == 1) ShowFirst();
}

std::vector<Gtk::Entry*> TPageDialog::Fields()
{
    std::vector<Gtk::Entry*> entries;
    // A row's own visible flag counts, not whether it is on the screen, so this also holds in a
    // tab that is not shown.
    for (size_t i = 0; i < kMaxFields; ++i)
        if (rows_[i].get_visible()) entries.push_back(&entries_[i]);
    return entries;
}

void TPageDialog::ShowFirst()
{
    if (questions_.empty()) {
        hide();
        if (OnAskingChanged) OnAskingChanged(false);
        return;
    }
    const TPageQuestion& q = questions_.front();
    heading_.set_text(q.heading);
    message_.set_text(q.message);
    message_.set_visible(!q.message.empty());
    for (size_t i = 0; i < kMaxFields; ++i) {
        const bool used = i < q.fields.size();
        rows_[i].set_visible(used);
        if (!used) continue;
        labels_[i].set_text(q.fields[i].label);
        labels_[i].set_visible(!q.fields[i].label.empty());
        entries_[i].set_text(q.fields[i].text);
        entries_[i].set_visibility(!q.fields[i].secret);
    }
    option_.set_label(q.option);
    option_.set_active(q.optionChecked);
    option_.set_visible(!q.option.empty());
    ok_.set_label(q.ok);
    cancel_.set_label(q.cancel);
    cancel_.set_visible(!q.cancel.empty());
    show();
    // Comes with true for each question brought to the front, also straight after another one.
    if (OnAskingChanged) OnAskingChanged(true);
}

void TPageDialog::FocusQuestion()
{
    if (!Asking()) return;
    focusWanted_ = true;
    if (get_mapped()) TakeFocus();
}

void TPageDialog::TakeFocus()
{
    // Cleared here, or a later return to the tab would take the focus again.
    focusWanted_ = false;
    ok_.grab_default();
    const std::vector<Gtk::Entry*> entries = Fields();
    if (!entries.empty()) {
        entries.front()->grab_focus();
        entries.front()->select_region(0, -1);
    } else {
        ok_.grab_focus();
    }
}

void TPageDialog::Finish(bool ok)
{
    if (questions_.empty()) return;
    TPageAnswer answer;
    answer.ok = ok;
    // Read before ShowFirst, which loads the next question into the same entries: with two log-ins
    // waiting, the first would otherwise be answered with the second's preset texts.
    for (Gtk::Entry* entry : Fields()) answer.values.push_back(entry->get_text());
    // A question without a check box answers false, even if it had optionChecked set.
    answer.option = !questions_.front().option.empty() && option_.get_active();
    // Off the list before it is told: the answer may ask again.
    const std::function<void(const TPageAnswer&)> told = std::move(questions_.front().answered);
    questions_.pop_front();
    ShowFirst();
    // Only while the box is on the screen: in a background tab the next question leaves no mark
    // for the focus.
    if (!questions_.empty() && get_mapped()) FocusQuestion();
    if (told) told(answer);
}

void TPageDialog::DropAll()
{
    while (!questions_.empty()) Finish(false);
}
