// The list of open tabs and their views, in strip order from the left. For
// every i below TabCount: ViewList[i]->TabIndex == i, TabList[i]->View ==
// ViewList[i], and the tab stands at x = 100 * i. Entries at TabCount and
// above are stale.
#include "app/MAIN.h"
#include "browsing/CHILDWIN.h"
#include "browsing/Tab.h"
#include "platform/Application.h"
#include "platform/ViewContainer.h"

namespace {
constexpr int kTabWidth = 100;
}

bool TMainForm::RoomForAnotherTab()
{
    if (TabCount < static_cast<int>(TabList.size())) return true;
    Application().MessageBox("タブはこれ以上開けません。開いているタブを閉じてから、もう一度お試しください。",
                             kAppTitle);
    return false;
}

void TMainForm::CreateMDIChild(const std::string& URL)
{
    if (!RoomForAnotherTab()) return;
    auto* view = Create<TIEWindow>(this);
    const int k = view->TabIndex;
    ViewList[k] = view;
    Addressbar->SetText(URL);
    TabList[k]->BindView(ThemeDir, view);
    view->WebBrowser1.Navigate(URL);
    IncTabCount();
}

void TMainForm::RemoveTab(int Index)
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

void TMainForm::CloseOtherTabs(int KeepIndex)
{
    int keep = KeepIndex;
    while (TabCount > 1) {
        if (keep > 0) {
            TabList[0]->CloseTab();
            --keep;
        } else {
            TabList[1]->CloseTab();
        }
    }
}

TIEWindow* TMainForm::ActiveView() const
{
    return dynamic_cast<TIEWindow*>(ClientArea->ActiveChild());
}
