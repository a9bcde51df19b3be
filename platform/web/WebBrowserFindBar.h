#pragma once
// The find bar of a browser: a row below the page with the text to find,
// previous and next, the number of matches and a close button. Enter finds
// the next match, Shift+Enter the previous one, Esc closes the bar.
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include "platform/base/SignalConnection.h"

typedef struct _WebKitWebView WebKitWebView;

class TWebBrowserFindBar {
public:
    TWebBrowserFindBar();
    TWebBrowserFindBar(const TWebBrowserFindBar&) = delete;
    TWebBrowserFindBar& operator=(const TWebBrowserFindBar&) = delete;

    Gtk::Widget& Widget() { return bar_; }
    // The page to search; before it is set the bar opens nothing.
    void Attach(WebKitWebView* view);

    // Shows the bar with the focus in its text, all of it selected.
    void Open();
    // Hides the bar, clears the highlighted matches and gives the focus
    // back to the page.
    void Close();
    bool IsOpen() const { return bar_.get_visible(); }
    bool HasFocus() const;

    Gtk::Entry& Text() { return text_; }
    // "3 件" after a search, "見つかりません" when nothing matches.
    std::string MatchText() const { return matches_.get_text(); }
    void FindNext();
    void FindPrevious();

private:
    void Search();
    static void CountedMatches(void* controller, unsigned count, void* self);
    static void FailedToFind(void* controller, void* self);

    WebKitWebView* view_ = nullptr;
    Gtk::Box bar_;
    Gtk::Label caption_;
    Gtk::Entry text_;
    Gtk::Button previous_;
    Gtk::Button next_;
    Gtk::Label matches_;
    Gtk::Button close_;
    std::vector<SignalConnection> connections_;
};
