/*
 * Runs a text search in the attached web view from a row of GTK widgets. Each change of the text
 * starts a new count and a new search in the view's find controller, and the buttons and Enter
 * then step through that search. Results come back later as controller signals, which write the
 * match label. Until Attach has supplied a view, opening, searching and stepping do nothing.
 */
#include "platform/web/WebBrowserFindBar.h"

#include <webkit2/webkit2.h>

#include "platform/vcl/Keyboard.h"

namespace {
// Matches are counted up to this many; more show as this many.
constexpr guint kMaxMatches = 1000;
// The count and the search share these flags, so the number shown follows the same matching rules
// as the steps. With wrap-around, a step past the last match goes on from the first.
constexpr guint32 kOptions = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
}  // namespace

TWebBrowserFindBar::TWebBrowserFindBar()
    : bar_(Gtk::ORIENTATION_HORIZONTAL, 4), caption_("ページ内検索:"), previous_("前へ"), next_("次へ"),
      close_("閉じる")
{
    for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{&caption_, &text_, &previous_, &next_, &matches_})
        bar_.pack_start(*w, Gtk::PACK_SHRINK);
    bar_.pack_end(close_, Gtk::PACK_SHRINK);
    bar_.set_border_width(2);
    // Marks the children visible while show_all still works on the bar; once no_show_all is set it
    // would be ignored. After that Open has to show only the bar itself.
    bar_.show_all();
    bar_.hide();
    // A window's show_all() must not open it.
    bar_.set_no_show_all(true);
    text_.set_width_chars(24);
    text_.signal_changed().connect([this] { Search(); });
    // Connected with false, so it runs before the entry's own key handling; returning true stops
    // the key there.
    text_.signal_key_press_event().connect(
        [this](GdkEventKey* e) {
            // The Enter that commits a conversion is the input method's.
            return PressKeyInEntry(text_.gobj(), e, [this](GdkEventKey* e) {
                if (e->keyval == GDK_KEY_Escape) {
                    Close();
                    return true;
                }
                if (e->keyval != GDK_KEY_Return && e->keyval != GDK_KEY_KP_Enter) return false;
                if (e->state & GDK_SHIFT_MASK)
                    FindPrevious();
                else
                    FindNext();
                return true;
            });
        },
        false);
    previous_.signal_clicked().connect([this] { FindPrevious(); });
    next_.signal_clicked().connect([this] { FindNext(); });
    close_.signal_clicked().connect([this] { Close(); });
}

void TWebBrowserFindBar::Attach(WebKitWebView* view)
{
    view_ = view;
    WebKitFindController* finder = webkit_web_view_get_find_controller(view);
    // The handlers get this object as a bare pointer. connections_ is the last member and so is
    // destroyed first, before the label the handlers write to.
    connections_.emplace_back(finder, "counted-matches", G_CALLBACK(CountedMatches), this);
    connections_.emplace_back(finder, "failed-to-find-text", G_CALLBACK(FailedToFind), this);
}

void TWebBrowserFindBar::Open()
{
    if (!view_) return;
    bar_.show();
    text_.grab_focus();
    text_.select_region(0, -1);
}

void TWebBrowserFindBar::Close()
{
    // Without this test, closing a bar that is not open would still pull the focus to the page.
    if (!IsOpen()) return;
    bar_.hide();
    matches_.set_text("");
    if (!view_) return;
    webkit_find_controller_search_finish(webkit_web_view_get_find_controller(view_));
    gtk_widget_grab_focus(GTK_WIDGET(view_));
}

bool TWebBrowserFindBar::HasFocus() const
{
    return IsOpen() && bar_.get_focus_child() != nullptr;
}

void TWebBrowserFindBar::Search()
{
    if (!view_) return;
    WebKitFindController* finder = webkit_web_view_get_find_controller(view_);
    const std::string text = text_.get_text();
    // Empty text ends the search and blanks the label, so an emptied entry does not read as a
    // failed search.
    if (text.empty()) {
        webkit_find_controller_search_finish(finder);
        matches_.set_text("");
        return;
    }
    // The count only yields a number, delivered to CountedMatches; the search is what highlights
    // and selects a match, so both are needed.
    webkit_find_controller_count_matches(finder, text.c_str(), kOptions, kMaxMatches);
    webkit_find_controller_search(finder, text.c_str(), kOptions, kMaxMatches);
}

void TWebBrowserFindBar::FindNext()
{
    if (view_ && !text_.get_text().empty()) webkit_find_controller_search_next(webkit_web_view_get_find_controller(view_));
}

void TWebBrowserFindBar::FindPrevious()
{
    if (view_ && !text_.get_text().empty())
        webkit_find_controller_search_previous(webkit_web_view_get_find_controller(view_));
}

void TWebBrowserFindBar::CountedMatches(void*, unsigned count, void* self)
{
    auto* bar = static_cast<TWebBrowserFindBar*>(self);
    // Zero gives the same words as FailedToFind, so it does not matter which of the two signals
    // comes last.
    bar->matches_.set_text(count ? std::to_string(count) + " 件" : "見つかりません");
}

void TWebBrowserFindBar::FailedToFind(void*, void* self)
{
    static_cast<TWebBrowserFindBar*>(self)->matches_.set_text("見つかりません");
}
