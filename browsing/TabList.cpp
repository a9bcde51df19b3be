#include "browsing/TabList.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "app/ThemeFiles.h"
#include "browsing/CHILDWIN.h"
#include "browsing/Tab.h"
#include "browsing/ViewHost.h"
#include "controls/TabBar.h"
#include "platform/Application.h"
#include "platform/ViewContainer.h"

namespace {
constexpr int kTabWidth = 100;

void Require(bool holds, const char* invariant)
{
    if (holds) return;
    std::fprintf(stderr, "vornix: the tab list breaks its invariant %s\n", invariant);
    std::abort();
}
}  // namespace

TTabList::TTabList(TComponent& viewOwner, IViewHost& host) : viewOwner_(viewOwner), host_(host) {}

void TTabList::Attach(TTabBar& strip, TViewContainer& area)
{
    strip_ = &strip;
    area_ = &area;
    area.Successor = [this](TMDIChild* leaving) { return Successor(leaving); };
    TabCount = 0;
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
}

TIEWindow* TTabList::CurrentView() const
{
    TIEWindow* active = ActiveView();
    return active && active->Closing() ? LastActiveOpenView() : active;
}

TIEWindow* TTabList::ActivateNeighbour(int step)
{
    TIEWindow* view = CurrentView();
    if (!view || TabCount == 0) return view;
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
    return view && !view->Closing() && view->TabIndex >= 0 && view->TabIndex < TabCount &&
           TabList[view->TabIndex] == &tab && ViewList[view->TabIndex] == view;
}

bool TTabList::RoomForAnotherTab() const
{
    if (TabCount < kCapacity) return true;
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

TIEWindow* TTabList::OpenForNewWindow(WebKitWebView*& ppDisp)
{
    // The engine loads the requested page into the view itself.
    return Open([&](TIEWindow& view) { ppDisp = view.WebBrowser1.Application(); });
}

TIEWindow* TTabList::Open(const std::function<void(TIEWindow&)>& load)
{
    if (!RoomForAnotherTab()) return nullptr;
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
        // The view's tab: every existing tab gets the unselected look, the
        // new one goes to the right end with the selected look's bitmap.
        tab = TComponent::Create<TTab>(&strip_->Row(), *this, host_);
        for (int i = 0; i < TabCount; ++i) {
            TabList[i]->PaintUnselected();
            TabList[i]->ShowTitle();
        }
        TabList[k] = tab;
        tab->SetWidth(kTabWidth);
        tab->SetLeft(k * kTabWidth);
        tab->SetParent(&strip_->Row());
        tab->SetImageFile(host_.TabThemeDir() + ThemeFile::Tab);
        view->TabIndex = k;
        // Shown, the view becomes the active one and paints its tab selected.
        view->Show();
        ViewList[k] = view;
        tab->BindView(host_.TabThemeDir(), view);
        load(*view);
        IncTabCount();
        strip_->SetTabCount(TabCount, kTabWidth);
        Reveal(k);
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
    return view;
}

void TTabList::CloseTab(TTab& tab)
{
    if (!Listed(tab)) return;
    TIEWindow* view = tab.View;
    RemoveTab(view->TabIndex);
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
    if (failed) std::rethrow_exception(failed);
}

void TTabList::CloseCurrentTab()
{
    if (TIEWindow* view = CurrentView()) CloseTab(*TabList[view->TabIndex]);
}

void TTabList::RemoveTab(int Index)
{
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
            tab->CloseTab();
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
