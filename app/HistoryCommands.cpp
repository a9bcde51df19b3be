// The history in the main window: completion in the address box, from the
// favorites and the history, and the command that shows the history window.
#include "app/MAIN.h"
#include "browsing/AddressCompletion.h"
#include "browsing/History.h"
#include "browsing/HistoryWindow.h"

namespace {
constexpr int kPageImage = 2;

void AddPages(const TTreeNode& node, std::vector<TCompletionRow>& pages)
{
    if (node.ImageIndex() == kPageImage && node.Data() && !node.Data()->empty())
        pages.push_back({node.Text(), *node.Data(), "", true});
    for (const auto& child : node.Children()) AddPages(*child, pages);
}
}  // namespace

void TMainForm::BindHistoryHandlers()
{
    AddressCompletion = std::make_unique<TAddressCompletion>(*Addressbar, *AddressBack, History());
    AddressCompletion->Favorites = [this] { return FavoritePages(); };
    // A click on a row opens it as Enter in the box does.
    AddressCompletion->OnOpen = [this] {
        unsigned short key = VK_RETURN;
        AddressbarKeyDown(Addressbar, key, 0);
    };
    H1->OnClick = [this](TObject* s) { H1Click(s); };
}

std::vector<TCompletionRow> TMainForm::FavoritePages() const
{
    std::vector<TCompletionRow> pages;
    for (int i = 0; i < TreeView1->Items().TopCount(); ++i) AddPages(*TreeView1->Items().Top(i), pages);
    return pages;
}

void TMainForm::H1Click(TObject*)
{
    if (!HistoryWindow) {
        HistoryWindow = Create<THistoryWindow>(this, History());
        HistoryWindow->OnOpen = [this](const std::string& url) { CreateMDIChild(url); };
    }
    HistoryWindow->ShowHistory();
}
