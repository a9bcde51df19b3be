#include "browsing/TabList.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include <glibmm/main.h>

#include "browsing/CHILDWIN.h"
#include "browsing/Tab.h"
#include "browsing/UnopenedTabs.h"
#include "browsing/ViewHost.h"
#include "controls/TabBar.h"
#include "controls/ThemeFiles.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ViewContainer.h"

namespace {
// A tab's Left is its index times this, so tab 3 starts at 300. The messages in CheckInvariants
// spell the width and the capacity out as numbers and have to change with them.
constexpr int kTabWidth = 100;

// What the session file keeps of a tab.
TSessionTab PageOf(TIEWindow& view, const TTab& tab)
{
    return {view.WebBrowser1.LocationURL(), tab.TabTitle, view.WebBrowser1.SessionState(), view.WebBrowser1.Ended()};
}

void Require(bool holds, const char* invariant)
{
    if (holds) return;
    std::fprintf(stderr, "vornix: the tab list breaks its invariant %s\n", invariant);
    std::abort();
}
}  // namespace

class TTabList::Mutation {
public:
    explicit Mutation(TTabList& list) : list_(list)
    {
        Require(!list.mutating_, "no open or close begins inside another");
        list.mutating_ = true;
    }
    ~Mutation() { list_.mutating_ = false; }
    Mutation(const Mutation&) = delete;
    Mutation& operator=(const Mutation&) = delete;

private:
    TTabList& list_;
};

TTabList::TTabList(TComponent& viewOwner, IViewHost& host) : viewOwner_(viewOwner), host_(host) {}

void TTabList::Attach(TTabBar& strip, TViewContainer& area)
{
    strip_ = &strip;
    area_ = &area;
    area.Successor = [this](TMDIChild* leaving) { return Successor(leaving); };
    TabCount = 0;
    // Full size from the start: Open reads and writes slot TabCount by index and the arrays are
    // not resized afterwards, so a reader has to stop at TabCount and not at size().
    TabList.assign(kCapacity, nullptr);
    ViewList.assign(kCapacity, nullptr);
}

TIEWindow* TTabList::ActiveView() const
{
    return area_ ? dynamic_cast<TIEWindow*>(area_->ActiveChild()) : nullptr;
}

void TTabList::Activated(TIEWindow& view)
{
    std::erase(ActivationOrder, &view);
    ActivationOrder.push_back(&view);
    Reveal(view.TabIndex);
    // An open or a close that activates a view tells its change itself.
    if (!mutating_) Changed();
}

void TTabList::PageChanged() { Changed(); }

void TTabList::Changed()
{
    if (OnChange) OnChange();
}

void TTabList::PaintLooks(const TTab& selected)
{
    for (int i = 0; i < TabCount; ++i) {
        TTab* tab = TabList[i];
        if (tab == &selected)
            tab->PaintSelected();
        else
            tab->PaintUnselected();
        tab->ShowTitle();
    }
}

TIEWindow* TTabList::CurrentView() const
{
    TIEWindow* active = ActiveView();
    if (!active || (!active->Closing() && !active->AskedToClose())) return active;
    // Past the ones whose pages are being asked to close, too.
    for (auto it = ActivationOrder.rbegin(); it != ActivationOrder.rend(); ++it)
        if (!(*it)->Closing() && !(*it)->AskedToClose()) return *it;
    return nullptr;
}

TIEWindow* TTabList::ActivateNeighbour(int step)
{
    TIEWindow* view = CurrentView();
    if (!view || TabCount == 0) return view;
    // The remainder of a negative number is negative in C++, hence the added TabCount: from tab 0
    // of 5 with step -1, -1 % 5 is -1, plus 5 gives 4, the right end.
    const int index = ((view->TabIndex + step) % TabCount + TabCount) % TabCount;
    TabList[index]->Select();
    return ActiveView();
}

void TTabList::Reveal(int index)
{
    if (strip_) strip_->ShowRange(index * kTabWidth, (index + 1) * kTabWidth);
}

TIEWindow* TTabList::Successor(TMDIChild* leaving)
{
    std::erase(ActivationOrder, leaving);
    return LastActiveOpenView();
}

TIEWindow* TTabList::LastActiveOpenView() const
{
    for (auto it = ActivationOrder.rbegin(); it != ActivationOrder.rend(); ++it)
        if (!(*it)->Closing()) return *it;
    return nullptr;
}

bool TTabList::Listed(const TTab& tab) const
{
    const TIEWindow* view = tab.View;
    // The range is tested before the arrays are read, and the slot has to hold this very pair: a
    // removed view keeps its old TabIndex, at which another tab may now stand.
    return view && !view->Closing() && view->TabIndex >= 0 && view->TabIndex < TabCount &&
           TabList[view->TabIndex] == &tab && ViewList[view->TabIndex] == view;
}

bool TTabList::RoomForAnotherTab() const
{
    if (TabCount < kCapacity) return true;
    // A page that opens windows in a loop is no reason for a box per window.
    if (std::exchange(fullTold_, true)) return false;
    Application().MessageBox("タブはこれ以上開けません。開いているタブを閉じてから、もう一度お試しください。",
                             Application().Title);
    return false;
}

TIEWindow* TTabList::CreateMDIChild(const std::string& URL)
{
    return Open([&](TIEWindow& view) {
        host_.ShowAddress(URL);
        view.WebBrowser1.Navigate(URL);
    });
}

int TTabList::OpenAll(const std::vector<std::string>& URLs)
{
    size_t opened = 0;
    while (opened < URLs.size() && TabCount < kCapacity) CreateMDIChild(URLs[opened++]);
    if (opened == URLs.size()) return static_cast<int>(opened);
    std::vector<TSessionTab> leftOut;
    for (size_t i = opened; i < URLs.size(); ++i) leftOut.push_back({URLs[i], "", ""});
    const std::string message = "タブはこれ以上開けません。\n" + TUnopenedTabs::Keep(leftOut);
    fullTold_ = true;
    Glib::signal_idle().connect_once([message] { Application().MessageBox(message, Application().Title); });
    return static_cast<int>(opened);
}

TIEWindow* TTabList::OpenForNewWindow(WebKitWebView*& ppDisp)
{
    // The engine loads the requested page into the view itself.
    return Open([&](TIEWindow& view) {
        view.OpenedByPage = true;
        ppDisp = view.WebBrowser1.Application();
    });
}

TIEWindow* TTabList::OpenBehind(const std::string& URL)
{
    return Open([&](TIEWindow& view) { view.WebBrowser1.Navigate(URL); }, kCapacity, ActiveView() != nullptr);
}

TIEWindow* TTabList::Open(const std::function<void(TIEWindow&)>& load, int at, bool behind)
{
    if (!RoomForAnotherTab()) return nullptr;
    std::optional<Mutation> mutation(std::in_place, *this);
    const int k = TabCount;
    // What the undo puts back: the stale entries k and the looks.
    TTab* const staleTab = TabList[k];
    TIEWindow* const staleView = ViewList[k];
    std::vector<bool> looks;
    for (int i = 0; i < TabCount; ++i) looks.push_back(TabList[i]->Selected);

    TIEWindow* view = nullptr;
    TTab* tab = nullptr;
    try {
        view = TComponent::Create<TIEWindow>(&viewOwner_, *this, host_);
        // The view's tab: unless it opens behind, every existing tab gets
        // the unselected look; the new one goes to the right end with the
        // selected look's bitmap.
        tab = TComponent::Create<TTab>(&strip_->Row(), *this, host_);
        for (int i = 0; i < TabCount && !behind; ++i) {
            TabList[i]->PaintUnselected();
            TabList[i]->ShowTitle();
        }
        TabList[k] = tab;
        tab->SetWidth(kTabWidth);
        tab->SetLeft(k * kTabWidth);
        tab->SetParent(&strip_->Row());
        tab->SetImageFile(host_.TabThemeDir() + ThemeFile::Tab);
        view->TabIndex = k;
        // Shown, the view becomes the active one and paints its tab
        // selected. Behind, it is the one that was active least recently.
        if (behind) {
            view->ShowBehind();
            ActivationOrder.insert(ActivationOrder.begin(), view);
        } else {
            view->Show();
        }
        ViewList[k] = view;
        tab->BindView(view);
        if (behind) {
            tab->PaintUnselected();
            tab->ShowTitle();
        }
        load(*view);
        IncTabCount();
        strip_->SetTabCount(TabCount, kTabWidth);
        if (at < k) MoveTab(k, at);
        if (!behind) Reveal(view->TabIndex);
    } catch (...) {
        // Newest first. The view's going activates the view active before
        // it again; what the undo runs into is not reported a second time.
        if (view) viewOwner_.DestroyComponent(view);
        if (tab) strip_->Row().DestroyComponent(tab);
        TabList[k] = staleTab;
        ViewList[k] = staleView;
        for (int i = 0; i < TabCount; ++i) {
            if (TabList[i]->Selected == looks[i]) continue;
            try {
                if (looks[i])
                    TabList[i]->PaintSelected();
                else
                    TabList[i]->PaintUnselected();
                TabList[i]->ShowTitle();
            } catch (...) {
            }
        }
        CheckInvariants();
        throw;
    }
    CheckInvariants();
    mutation.reset();
    Changed();
    return view;
}

void TTabList::MoveTab(int from, int to)
{
    TTab* const tab = TabList[from];
    TIEWindow* const view = ViewList[from];
    const int step = from < to ? 1 : -1;
    // Copies each neighbour into the slot being vacated, walking from `from` towards `to`. From 3
    // to 1: slot 2 goes to 3, slot 1 to 2, and the saved pair lands in 1.
    for (int i = from; i != to; i += step) {
        TabList[i] = TabList[i + step];
        ViewList[i] = ViewList[i + step];
        ViewList[i]->TabIndex = i;
        TabList[i]->SetLeft(i * kTabWidth);
    }
    TabList[to] = tab;
    ViewList[to] = view;
    view->TabIndex = to;
    tab->SetLeft(to * kTabWidth);
}

void TTabList::CloseTab(TTab& tab)
{
    if (!Listed(tab)) return;
    std::optional<Mutation> mutation(std::in_place, *this);
    TIEWindow* view = tab.View;
    closed_.push_back({view->TabIndex, PageOf(*view, tab)});
    if (static_cast<int>(closed_.size()) > kClosedRemembered) closed_.erase(closed_.begin());
    RemoveTab(view->TabIndex);
    fullTold_ = false;
    std::exception_ptr failed;
    try {
        // Runs the view's FormClose while the count still includes it.
        view->Close();
    } catch (...) {
        failed = std::current_exception();
    }
    // Out of the list, the view goes whatever its close ran into.
    view->Release();
    DecTabCount();
    strip_->SetTabCount(TabCount, kTabWidth);
    if (TIEWindow* active = ActiveView(); active && active->TabIndex < TabCount && ViewList[active->TabIndex] == active)
        Reveal(active->TabIndex);
    // The tab is the sender of the event now running: it goes afterwards.
    tab.SetVisible(false);
    tab.Release();
    CheckInvariants();
    mutation.reset();
    Changed();
    if (failed) std::rethrow_exception(failed);
}

void TTabList::AskToCloseTab(TTab& tab)
{
    if (Listed(tab)) tab.View->AskToClose();
}

void TTabList::CloseCurrentTab()
{
    if (TIEWindow* view = CurrentView()) view->AskToClose();
}

void TTabList::AskToCloseAll(std::function<void(bool close)> done)
{
    std::vector<TIEWindow*> views;
    for (int i = 0; i < TabCount; ++i)
        if (ViewList[i]->WebBrowser1.MayAskBeforeClose()) views.push_back(ViewList[i]);
    AskToCloseFrom(std::move(views), 0, std::move(done));
}

bool TTabList::AnyPageMayAsk() const
{
    for (int i = 0; i < TabCount; ++i)
        if (ViewList[i]->WebBrowser1.MayAskBeforeClose()) return true;
    return false;
}

void TTabList::AskToCloseFrom(std::vector<TIEWindow*> views, size_t next, std::function<void(bool)> done)
{
    // A view closed meanwhile has nothing more to say.
    const auto open = [&](TIEWindow* view) {
        return std::find(ViewList.begin(), ViewList.begin() + TabCount, view) != ViewList.begin() + TabCount;
    };
    while (next < views.size() && !open(views[next])) ++next;
    if (next == views.size()) return done(true);
    TIEWindow* view = views[next];
    view->WebBrowser1.TryClose([this, views = std::move(views), next, done = std::move(done)](bool close) mutable {
        if (!close) return done(false);
        AskToCloseFrom(std::move(views), next + 1, std::move(done));
    });
}

TSession TTabList::Session()
{
    TSession session;
    for (int i = 0; i < TabCount; ++i) session.tabs.push_back(PageOf(*ViewList[i], *TabList[i]));
    const TIEWindow* current = CurrentView();
    session.active = current ? current->TabIndex : TabCount > 0 ? 0 : -1;
    return session;
}

TIEWindow* TTabList::ViewWithStaleHistory() const
{
    for (int i = 0; i < TabCount; ++i)
        if (ViewList[i]->WebBrowser1.SessionStateStale()) return ViewList[i];
    return nullptr;
}

void TTabList::Hold(TIEWindow& view, TTab& tab, const TSessionTab& page)
{
    if (!page.title.empty()) view.SetCaption(page.title);
    view.CurrentURL = page.url;
    tab.SetTitle(page.title);
    view.WebBrowser1.HoldSession(page.state, page.url, page.title);
}

int TTabList::Restore(const std::vector<TSessionTab>& tabs, int active, bool load)
{
    const int count = std::min(static_cast<int>(tabs.size()), kCapacity - TabCount);
    if (count <= 0) return 0;
    const int first = TabCount;
    const int chosen = active >= 0 && active < count ? active : count - 1;
    // Each opens behind; the tabs take their looks once, at the end.
    // Without `load`, the last one opens in front: active before its page
    // is held, it does not load.
    for (int i = 0; i < count; ++i) {
        Open(
            [&](TIEWindow& view) {
                Hold(view, *TabList[view.TabIndex], tabs[i]);
                // The active tab's page is on its way while the others open.
                if (load && i == chosen) view.WebBrowser1.LoadSession();
            },
            kCapacity, load || i + 1 < count);
    }
    // As if they had been chosen one after another, in their order: closing
    // the active one goes to the tab restored before it.
    for (int i = first; i < TabCount; ++i) {
        std::erase(ActivationOrder, ViewList[i]);
        ActivationOrder.push_back(ViewList[i]);
    }
    if (!load) {
        PaintLooks(*TabList[TabCount - 1]);
        return count;
    }
    // The views are new: there is no picture of one to hold while the
    // chosen one comes to the front.
    TTab* shown = TabList[first + chosen];
    shown->View->BringToFront();
    PaintLooks(*shown);
    shown->View->WebBrowser1.LoadSession();
    return count;
}

TIEWindow* TTabList::ReopenClosedTab()
{
    if (closed_.empty()) return nullptr;
    const ClosedTab last = closed_.back();
    TIEWindow* view = Open(
        [&](TIEWindow& v) {
            Hold(v, *TabList[v.TabIndex], last.page);
            host_.ShowAddress(last.page.url);
            host_.ShowPageTitle(v.Caption(), TTitlePlacement::Activation);
            v.WebBrowser1.LoadSession();
        },
        last.index);
    // Forgotten only once it is open: a full list or an error leaves it to be reopened later.
    if (view) closed_.pop_back();
    return view;
}

void TTabList::RemoveTab(int Index)
{
    // Runs while TabCount still counts the removed tab. Closing slot 1 of 4: slot 2 moves to 1,
    // its Left going from 200 to 100, slot 3 moves to 2, and slot 3 keeps a stale copy until
    // DecTabCount puts it out of range.
    for (int i = 0; i < TabCount; ++i) {
        if (ViewList[i]->TabIndex > Index) {
            --ViewList[i]->TabIndex;
            ViewList[i - 1] = ViewList[i];
            TabList[i - 1] = TabList[i];
            TabList[i - 1]->SetLeft(TabList[i - 1]->Left() - kTabWidth);
        }
    }
}

void TTabList::CloseOtherTabs(int KeepIndex)
{
    // Every tab but the kept one is closed, whatever one close runs into;
    // the first error is reported.
    std::exception_ptr failed;
    int keep = KeepIndex;
    while (TabCount > 1) {
        TTab* tab = TabList[keep > 0 ? 0 : 1];
        if (keep > 0) --keep;
        try {
            // Closed unasked: the user chose to close them all at once.
            CloseTab(*tab);
        } catch (...) {
            if (!failed) failed = std::current_exception();
        }
    }
    if (failed) std::rethrow_exception(failed);
}

void TTabList::CheckInvariants() const
{
    Require(TabCount >= 0 && TabCount <= kCapacity, "0 <= TabCount <= 50");
    Require(static_cast<int>(TabList.size()) == kCapacity && static_cast<int>(ViewList.size()) == kCapacity,
            "50 entries in TabList and ViewList");
    for (int i = 0; i < TabCount; ++i) {
        Require(ViewList[i] && TabList[i], "an entry below TabCount holds a tab and a view");
        Require(ViewList[i]->TabIndex == i, "ViewList[i]->TabIndex == i");
        Require(TabList[i]->View == ViewList[i], "TabList[i]->View == ViewList[i]");
        Require(TabList[i]->Left() == kTabWidth * i && TabList[i]->Width() == kTabWidth,
                "TabList[i] at 100 * i, 100 wide");
    }
}
