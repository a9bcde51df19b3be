#pragma once
// The list of open tabs and their views, in strip order from the left, and
// the only code that changes it: one open, which either completes or leaves
// the list, the strip and the view area as they were, and one close, which
// always completes.
#include <functional>
#include <string>
#include <vector>

#include "platform/store/SessionFile.h"

typedef struct _WebKitWebView WebKitWebView;

class IViewHost;
class TComponent;
class TIEWindow;
class TMDIChild;
class TTab;
class TTabBar;
class TViewContainer;

class TTabList {
public:
    // At most this many tabs are open.
    static constexpr int kCapacity = 50;

    // Views are owned by `viewOwner` and talk to `host`.
    TTabList(TComponent& viewOwner, IViewHost& host);
    // Where the tabs and the views go; gives the lists their entries.
    void Attach(TTabBar& strip, TViewContainer& area);

    const std::vector<TTab*>& Tabs() const { return TabList; }
    const std::vector<TIEWindow*>& Views() const { return ViewList; }
    const int& Count() const { return TabCount; }
    int GetTabCount() const { return TabCount; }
    TViewContainer& ViewArea() const { return *area_; }
    // The active view, or null. A closed view stays active until it is
    // destroyed, after the event that closed it.
    TIEWindow* ActiveView() const;
    // The view the user works in: the active one, or, while that one is
    // closing, the one that becomes active after it; null when none.
    TIEWindow* CurrentView() const;
    // A view became the active one.
    void Activated(TIEWindow& view);
    // A view's page went elsewhere or got another title.
    void PageChanged();
    // The list, the active view or a page changed (OnChange's reasons:
    // an open, a close, a move, an activation, PageChanged).
    std::function<void()> OnChange;

    // Opens a new tab on `URL` and makes it active; null when the list is
    // full (the user is told). A step that fails undoes what was done and
    // its error is thrown on.
    TIEWindow* CreateMDIChild(const std::string& URL);
    // A page asks for a window: a new tab whose view's engine view is
    // handed back in `ppDisp` (left null when none is opened).
    TIEWindow* OpenForNewWindow(WebKitWebView*& ppDisp);
    // Opens a tab on each address, in order, as CreateMDIChild does, as far
    // as there is room; the addresses left over are kept in a new favorites
    // folder (TUnopenedTabs), and one message, after the running event,
    // says so and where. The number of tabs opened.
    int OpenAll(const std::vector<std::string>& URLs);
    // Opens a new tab on `URL` at the right end, behind the active one,
    // which stays active; null when the list is full.
    TIEWindow* OpenBehind(const std::string& URL);
    // Takes the tab and its view out of the list and closes the view; it
    // completes whatever a repaint on the way throws, which is thrown on
    // afterwards. The tab and the view go after the running event. A tab
    // that is not in the list (closed already, its view closing) is left
    // as it is: two closes handled in one turn close one tab.
    void CloseTab(TTab& tab);
    // The user closes `tab`: its page is asked first (TIEWindow::AskToClose).
    void AskToCloseTab(TTab& tab);
    // Asks to close the tab of CurrentView(): two in one turn close the
    // active tab and then the one that becomes active after it.
    void CloseCurrentTab();
    // The user closes the window: the pages that may ask are asked in turn,
    // each tab shown as its page asks; `done` gets true once every page has
    // agreed (the tabs stay open), false as soon as one is to stay.
    void AskToCloseAll(std::function<void(bool close)> done);
    bool AnyPageMayAsk() const;
    void CloseOtherTabs(int KeepIndex);

    // The open tabs in strip order, with the active one, as the session
    // file keeps them; not marked clean.
    TSession Session();
    // A view whose page's history has changed since the session last read
    // it, or null.
    TIEWindow* ViewWithStaleHistory() const;
    // Opens `tabs` after the open ones, in their order, as much as there is
    // room for, each with its saved title and history held, none loaded;
    // then, with `load`, makes the tab of `active` (an index into `tabs`, or
    // the last one opened when that was left out) the active one, and only
    // it loads. Without, the last one opened is active, and none loads:
    // another tab is about to open. The number of tabs opened.
    int Restore(const std::vector<TSessionTab>& tabs, int active, bool load = true);

    // The tabs closed in this run, the most recent last: up to this many,
    // each with its place on the strip and its history.
    static constexpr int kClosedRemembered = 10;
    bool CanReopenClosedTab() const { return !closed_.empty(); }
    // Opens the most recently closed tab again at its old place (or the
    // right end), with its history, and makes it active; null when none is
    // remembered or the list is full (the user is told).
    TIEWindow* ReopenClosedTab();
    // Paints `selected` in the selected look and every other tab in the
    // unselected one, each with its title.
    void PaintLooks(const TTab& selected);
    // Brings the view of the tab `step` places right of the active one to
    // the front, going round from one end to the other; the active view, or
    // null when none is open.
    TIEWindow* ActivateNeighbour(int step);

private:
    // Every way of opening a tab ends here: at index `at` of the strip
    // (the right end when beyond it). `load` gives the registered view its
    // page; a tab opened `behind` leaves the active one active.
    TIEWindow* Open(const std::function<void(TIEWindow&)>& load, int at = kCapacity, bool behind = false);
    // A view to show `tab` of a session: its title and address, its history
    // held.
    static void Hold(TIEWindow& view, TTab& tab, const TSessionTab& page);
    // Moves the entry at `from` to `to`, the ones between shifting over.
    void MoveTab(int from, int to);
    void Changed();
    // An open or a close of a tab under way, from its start until the list
    // is whole again: none may begin inside another (a handler that it
    // runs, such as a view's activation, calling back into the list), and
    // what changed is told once, after it.
    class Mutation;
    bool mutating_ = false;
    // True while there is room; otherwise tells the user so, once until
    // a tab closes.
    bool RoomForAnotherTab() const;
    mutable bool fullTold_ = false;
    // Asks the views from `next` on for AskToCloseAll.
    void AskToCloseFrom(std::vector<TIEWindow*> views, size_t next, std::function<void(bool)> done);
    void RemoveTab(int Index);
    // Scrolls the strip until the tab at `index` shows whole.
    void Reveal(int index);
    void IncTabCount() { ++TabCount; }
    void DecTabCount() { --TabCount; }
    // A view leaves the view area; names the one to activate if it was
    // the active one.
    TIEWindow* Successor(TMDIChild* leaving);
    // The most recently active view that is not closing, or null.
    TIEWindow* LastActiveOpenView() const;
    // Whether `tab` is one of the first TabCount entries.
    bool Listed(const TTab& tab) const;
    // Checks the invariants below in every build: they are cheap, and a
    // list that breaks them would write past its entries. A broken one ends
    // the program at once, with what broke on stderr.
    void CheckInvariants() const;

    TComponent& viewOwner_;
    IViewHost& host_;
    TTabBar* strip_ = nullptr;
    TViewContainer* area_ = nullptr;

    // For every i with 0 <= i < TabCount, whenever no open or close is
    // running:
    //   ViewList[i]->TabIndex == i, TabList[i]->View == ViewList[i],
    //   TabList[i]->Left() == 100 * i, TabList[i]->Width() == 100 (in the
    //   strip's row, which the strip scrolls),
    //   TabCount <= kCapacity.
    // Entries at TabCount and above are stale.
    std::vector<TTab*> TabList;
    std::vector<TIEWindow*> ViewList;
    int TabCount = 0;
    // Every view in the view area, in the order they were last activated,
    // the active one last; closed ones stay until they are destroyed.
    std::vector<TIEWindow*> ActivationOrder;
    struct ClosedTab {
        int index;
        TSessionTab page;
    };
    std::vector<ClosedTab> closed_;
};
