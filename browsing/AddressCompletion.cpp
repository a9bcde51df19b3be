#include "browsing/AddressCompletion.h"

#include <algorithm>
#include <set>

#include <glibmm/main.h>
#include <gtkmm/window.h>

#include "browsing/History.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Keyboard.h"
#include "platform/web/SiteIcons.h"

namespace {

constexpr unsigned short VK_UP = 38, VK_DOWN = 40;

// The forms of an address that typing may begin: as it is, without its
// scheme, and without "www." after that.
std::vector<std::string> AddressForms(const std::string& url)
{
    std::vector<std::string> forms{url};
    for (const char* scheme : {"http://", "https://", "file://"}) {
        const std::string s = scheme;
        if (THistoryIndex::Fold(url.substr(0, s.size())) != s) continue;
        forms.push_back(url.substr(s.size()));
        if (THistoryIndex::Fold(forms.back().substr(0, 4)) == "www.") forms.push_back(forms.back().substr(4));
        break;
    }
    return forms;
}

// The addresses `typed` may stand for as it is: itself, and with the
// schemes and "www." the box leaves out.
std::vector<std::string> TypedAddresses(const std::string& typed)
{
    std::vector<std::string> addresses{typed};
    for (const char* prefix : {"http://", "https://", "http://www.", "https://www."})
        addresses.push_back(prefix + typed);
    return addresses;
}

}  // namespace

TAddressCompletion::TAddressCompletion(TEdit& box, TControl& field, THistory& history)
    : box_(box), field_(field), history_(history)
{
    box_.OnChange = [this](TObject*) { Edited(); };
    box_.OnComposeChange = [this](TObject*) {
        // Nothing is completed from a text still being composed.
        if (box_.Composing()) {
            update_.disconnect();
            list_.Hide();
            return;
        }
        inline_ = false;
        if (!typed_.empty()) Schedule();
    };
    box_.OnExit = [this](TObject*) { Close(); };
    // Which edit came last: typing over a selection deletes, then inserts.
    box_.Entry().signal_insert_text().connect([this](const Glib::ustring&, int*) { lastEditInserted_ = true; }, false);
    // Connecting with false runs these handlers ahead of the entry's own, so the flag is already
    // set when the text changes.
    box_.Entry().signal_delete_text().connect([this](int, int) { lastEditInserted_ = false; }, false);
    list_.OnClick = [this](int row) {
        Choose(row);
        Close();
        if (OnOpen) OnOpen();
    };
    // A chosen row above 0 was reached by the user, so late history does not replace the list
    // under that choice.
    historyChanged_ = history_.Changed().connect([this] {
        // The list shown before the history was read shows it now.
        if (awaitingHistory_ && history_.Loaded() && list_.Chosen() <= 0) Schedule();
    });
}

// The pending idle call and these connections capture this object, so they must end with it. The
// box has to be still alive here.
TAddressCompletion::~TAddressCompletion()
{
    update_.disconnect();
    historyChanged_.disconnect();
    windowMoved_.disconnect();
    box_.OnChange = nullptr;
    box_.OnComposeChange = nullptr;
    box_.OnExit = nullptr;
}

// With "ex" typed and "ample" selected behind it, typing "a" replaces the selection and leaves
// "exa" as the typed text. Backspace removes only the selection, and the cleared flag keeps it
// from coming straight back.
void TAddressCompletion::Edited()
{
    typed_ = box_.Text();
    // Typing completes inline; a deletion leaves what is left as it is.
    inline_ = lastEditInserted_;
    Schedule();
}

void TAddressCompletion::Schedule()
{
    // Once the box has placed its caret after the edit, before the next
    // frame is drawn.
    if (!update_.connected())
        update_ = Glib::signal_idle().connect([this] { return Update(), false; }, Glib::PRIORITY_HIGH_IDLE);
}

void TAddressCompletion::Update()
{
    update_.disconnect();
    const std::string text = box_.Text();
    // The program put another text into the box meanwhile.
    if (text != typed_ && text != shown_) return Close();
    if (box_.Composing() || !box_.Entry().has_focus() || THistoryIndex::Words(typed_).empty()) return Close();
    history_.Load();
    awaitingHistory_ = !history_.Loaded();
    if (!haveFavorites_) {
        favorites_ = Favorites ? Favorites() : std::vector<TCompletionRow>();
        favoriteTexts_.clear();
        for (const TCompletionRow& row : favorites_) favoriteTexts_.push_back(THistoryIndex::SearchText(row.url, row.title));
        haveFavorites_ = true;
    }
    std::vector<TCompletionRow> rows = RowsFor(typed_);
    int chosen = -1;
    int start = 0, end = 0;
    Gtk::Entry& entry = box_.Entry();
    const bool caretAtEnd = text == typed_ ? !entry.get_selection_bounds(start, end) &&
                                                 entry.get_position() == entry.get_text_length()
                                           : true;  // the inline part shown before, selected
    if (inline_ && caretAtEnd && !rows.empty()) {
        if (const std::string rest = InlineRest(typed_, rows.front()); !rest.empty()) {
            const int typedLength = Glib::ustring(typed_).length();
            box_.SetTextAsTyped(typed_ + rest);
            entry.select_region(typedLength, -1);
            chosen = 0;
        }
    }
    if (chosen < 0 && box_.Text() != typed_) Put(typed_);
    shown_ = box_.Text();
    ApplyColors();
    if (!windowMoved_.connected())
        if (auto* window = dynamic_cast<Gtk::Window*>(box_.Widget().get_toplevel()))
            windowMoved_ = window->signal_configure_event().connect(
                [this](GdkEventConfigure*) {
                    // A window manager also reports a window that stayed.
                    if (list_.Visible() && list_.FieldMoved(field_)) Close();
                    return false;
                },
                true);
    // Their icons are asked for now, off the paint, and come when they come.
    for (const TCompletionRow& row : rows) TSiteIcons::Shared().Want(row.url);
    list_.Show(field_, std::move(rows), chosen);
}

std::vector<TCompletionRow> TAddressCompletion::RowsFor(const std::string& typed)
{
    const std::vector<std::string> words = THistoryIndex::Words(typed);
    std::vector<TCompletionRow> rows;
    if (words.empty()) return rows;
    std::set<std::string> listed;
    for (std::size_t i = 0; i < favorites_.size() && rows.size() < kMaxRows; ++i) {
        const TCompletionRow& favorite = favorites_[i];
        if (!THistoryIndex::HasAll(words, favoriteTexts_[i]) || !listed.insert(favorite.url).second) continue;
        rows.push_back(favorite);
        rows.back().shownUrl = THistoryIndex::ReadableUrl(favorite.url);
        rows.back().favorite = true;
    }
    for (const THistoryRow* entry : history_.Index().Best(words, kMaxRows + listed.size(), history_.Now())) {
        if (rows.size() >= kMaxRows) break;
        if (!listed.insert(entry->url).second) continue;
        rows.push_back({entry->title, entry->url, THistoryIndex::ReadableUrl(entry->url), false});
    }
    // A page whose address is what was typed comes first: Enter opens what
    // the user typed, never a longer address that begins with it.
    for (const std::string& address : TypedAddresses(typed)) {
        auto same = std::find_if(rows.begin(), rows.end(), [&](const TCompletionRow& r) { return r.url == address; });
        if (same != rows.end()) {
            std::rotate(rows.begin(), same, same + 1);
            break;
        }
        if (const THistoryRow* entry = history_.Index().Find(address)) {
            rows.insert(rows.begin(), {entry->title, entry->url, THistoryIndex::ReadableUrl(entry->url), false});
            if (rows.size() > kMaxRows) rows.pop_back();
            break;
        }
    }
    return rows;
}

std::string TAddressCompletion::InlineRest(const std::string& typed, const TCompletionRow& row)
{
    const std::string folded = THistoryIndex::Fold(typed);
    if (folded.empty() || folded.back() == ' ') return "";
    // Only an address is completed, and only to the end of the host name
    // or path segment the typed text ends in: a title, or the rest of a
    // longer address, would make Enter open a page that was not typed.
    for (const std::string& form : AddressForms(row.shownUrl.empty() ? row.url : row.shownUrl))
        if (form.size() > typed.size() && THistoryIndex::Fold(form.substr(0, typed.size())) == folded) {
            std::size_t end = form.find_first_of("/?#", typed.size());
            // Within "http://" the host name is still to come.
            if (end != std::string::npos && form.compare(end - 1, 3, "://") == 0)
                end = form.find_first_of("/?#", end + 2);
            return form.substr(typed.size(), end == std::string::npos ? std::string::npos : end - typed.size());
        }
    return "";
}

bool TAddressCompletion::KeyDown(unsigned short key)
{
    if (!list_.Visible()) return false;
    // The program put another text into the box: the list is out of date.
    if (box_.Text() != shown_) {
        Close();
        return false;
    }
    const int count = static_cast<int>(list_.Rows().size());
    switch (key) {
    case VK_DOWN:
        // From the last row on to what was typed, and round again.
        Choose(list_.Chosen() + 1 < count ? list_.Chosen() + 1 : -1);
        return true;
    case VK_UP:
        // Row -1 stands for the typed text. With three rows, Up goes from -1 to 2, and from 0 back
        // to -1.
        Choose(list_.Chosen() < 0 ? count - 1 : list_.Chosen() - 1);
        return true;
    case VK_ESCAPE:
        Close();
        Put(typed_);
        return true;
    case VK_RETURN:
        // The inline text may lack the scheme or be a title, so the row's full address replaces
        // it. Returning false leaves the key for the caller to act on.
        if (list_.Chosen() >= 0) Put(list_.Rows()[list_.Chosen()].url);
        Close();
        return false;
    default:
        return false;
    }
}

void TAddressCompletion::Choose(int row)
{
    list_.SetChosen(row);
    Put(row >= 0 ? list_.Rows()[row].url : typed_);
}

// Recording the text in shown_ is what lets Update() and KeyDown() recognize it as their own.
// Without that they would close the list.
void TAddressCompletion::Put(const std::string& text)
{
    box_.SetTextAsTyped(text);
    box_.Entry().set_position(-1);
    shown_ = text;
}

// Keeps typed_ and shown_, which is why Escape can still restore the typed text afterwards.
// Dropping the pending update stops the list from reappearing.
void TAddressCompletion::Close()
{
    update_.disconnect();
    list_.Hide();
    favorites_.clear();
    favoriteTexts_.clear();
    haveFavorites_ = false;
    awaitingHistory_ = false;
}

// Runs on each update, so a changed look of the box reaches the list with the next edit.
void TAddressCompletion::ApplyColors()
{
    list_.SetColors(box_.Color(), box_.TextColor(), box_.SelectionColor(), box_.SelectionTextColor());
    list_.SetFont(box_.Font());
}
