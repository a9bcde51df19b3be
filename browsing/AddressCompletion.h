#pragma once
// Completion in the address box. While the user types (not while an input
// method composes), a list under the box shows up to eight pages from the
// favorites and the history that hold every typed word in their title or
// address: favorites first, then the history's best, and first of all a
// page whose address is what was typed. When what was typed begins the
// first row's address (with or without its scheme and "www."), the box
// completes it inline to the end of the host name or path segment, the
// completed part selected, so that typing on replaces it; after a deletion
// it does not. A title is never completed inline: Enter opens what the box
// shows. Up and Down choose a row (the box shows its address; past
// either end, what was typed), Enter opens the chosen row as Enter opens an
// address, Esc closes the list and puts back what was typed, and a click on
// a row opens it.
#include <functional>
#include <string>
#include <vector>

#include <sigc++/connection.h>

#include "controls/CompletionList.h"

class TEdit;
class TControl;
class THistory;

class TAddressCompletion {
public:
    static constexpr int kMaxRows = 8;

    // Completes in `box`, with the list under `field` (the drawn field the
    // box lies on), from `history`.
    TAddressCompletion(TEdit& box, TControl& field, THistory& history);
    ~TAddressCompletion();
    TAddressCompletion(const TAddressCompletion&) = delete;
    TAddressCompletion& operator=(const TAddressCompletion&) = delete;

    // The favorites' pages, asked for when the user starts typing.
    std::function<std::vector<TCompletionRow>()> Favorites;
    // Opens the address in the box as Enter does: a row was clicked.
    std::function<void()> OnOpen;

    // Offered each key of the box first: true when the completion took it,
    // and nothing else is to be done with it. Enter on a chosen row puts its
    // address into the box and is not taken: the box's Enter opens it.
    bool KeyDown(unsigned short key);
    // Closes the list, leaving the box as it is.
    void Close();

    // The rows for `typed`, best first, as the list would show them.
    std::vector<TCompletionRow> RowsFor(const std::string& typed);
    // What completes `typed` inline to the end of the host name or path
    // segment of `row`'s address, or "" when it does not begin the address.
    static std::string InlineRest(const std::string& typed, const TCompletionRow& row);

    TCompletionList& List() { return list_; }

private:
    void Edited();
    // Runs Update once the box has placed its caret after the edit, before
    // the next frame is drawn.
    void Schedule();
    // Shows the rows for what was typed; completes inline when `inline_`.
    void Update();
    // Shows `text` in the box, the caret at its end.
    void Put(const std::string& text);
    void Choose(int row);
    void ApplyColors();

    TEdit& box_;
    TControl& field_;
    THistory& history_;
    TCompletionList list_;
    std::string typed_;  // what the user typed, without the inline part
    std::string shown_;  // what the box showed after the completion's last change
    bool inline_ = false;
    bool lastEditInserted_ = false;  // the box's last edit inserted text
    // The list was shown before the history had been read.
    bool awaitingHistory_ = false;
    // The favorites for this round of typing, read when it began, with the
    // texts they are found by.
    std::vector<TCompletionRow> favorites_;
    std::vector<std::string> favoriteTexts_;
    bool haveFavorites_ = false;
    sigc::connection update_;  // the pending Update
    sigc::connection historyChanged_;
    sigc::connection windowMoved_;
};
