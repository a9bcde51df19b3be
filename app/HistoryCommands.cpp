// The history in the main window: completion in the address box, from the
// favorites and the history, and the command that shows the history window.
#include "app/MAIN.h"
#include "browsing/AddressCompletion.h"
#include "browsing/History.h"
#include "browsing/HistoryWindow.h"

void TMainForm::BindHistoryHandlers()
{
    AddressCompletion = std::make_unique<TAddressCompletion>(*Addressbar, *AddressBack, History);
    AddressCompletion->Favorites = [this] { return Favorites.FavoritePages(); };
    // A click on a row opens it as Enter in the box does.
    AddressCompletion->OnOpen = [this] { Navigation.OpenAddress(); };
    Navigation.SetCompletion(AddressCompletion.get());
    H1->OnClick = [this](TObject* s) { H1Click(s); };
}

void TMainForm::H1Click(TObject*)
{
    if (!HistoryWindow) {
        HistoryWindow = Create<THistoryWindow>(this, History);
        HistoryWindow->OnOpen = [this](const std::string& url) { CreateMDIChild(url); };
        ShowSiteIcons();
    }
    HistoryWindow->ShowHistory();
}
