// The navigation controls of the main window: back, forward, refresh and
// home act on the active view at the press of the left button (refresh
// stops a page that is loading, and offers to end one that hangs); the address
// box, the search box and the new-tab command open a new tab (an address
// entered while a blank tab is active loads in it) and give the page the
// focus, and Esc in the address box puts the page's address back.
#include "app/MAIN.h"
#include "browsing/AddressCompletion.h"
#include "browsing/CHILDWIN.h"
#include "browsing/SearchQuery.h"
#include "platform/Application.h"

namespace {

constexpr const char* kEndPageQuestion = "このページは応答していません。\nページを終了しますか?";

}  // namespace

void TMainForm::BindNavigationHandlers()
{
    using namespace std::placeholders;
    BackButton->OnMouseEnter = [this](TObject* s) { BackButtonMouseEnter(s); };
    BackButton->OnMouseDown = std::bind(&TMainForm::BackButtonMouseDown, this, _1, _2, _3, _4, _5);
    BackButton->OnMouseLeave = [this](TObject* s) { BackButtonMouseLeave(s); };
    ForwardButton->OnMouseEnter = [this](TObject* s) { ForwardButtonMouseEnter(s); };
    ForwardButton->OnMouseDown = std::bind(&TMainForm::ForwardButtonMouseDown, this, _1, _2, _3, _4, _5);
    ForwardButton->OnMouseLeave = [this](TObject* s) { ForwardButtonMouseLeave(s); };
    RenewButton->OnMouseEnter = [this](TObject* s) { RenewButtonMouseEnter(s); };
    RenewButton->OnMouseDown = std::bind(&TMainForm::RenewButtonMouseDown, this, _1, _2, _3, _4, _5);
    RenewButton->OnMouseUp = std::bind(&TMainForm::RenewButtonMouseUp, this, _1, _2, _3, _4, _5);
    RenewButton->OnMouseLeave = [this](TObject* s) { RenewButtonMouseLeave(s); };
    HomeButton->OnMouseEnter = [this](TObject* s) { HomeButtonMouseEnter(s); };
    HomeButton->OnMouseDown = std::bind(&TMainForm::HomeButtonMouseDown, this, _1, _2, _3, _4, _5);
    HomeButton->OnMouseUp = std::bind(&TMainForm::HomeButtonMouseUp, this, _1, _2, _3, _4, _5);
    HomeButton->OnMouseLeave = [this](TObject* s) { HomeButtonMouseLeave(s); };
}

void TMainForm::BackButtonMouseEnter(TObject*)
{
    if (CanGoBack) BackButton->ShowHighlight();
}

void TMainForm::BackButtonMouseDown(TObject*, TMouseButton, TShiftState Shift, int, int)
{
    if (CanGoBack && (Shift & ssLeft))
        if (TIEWindow* view = ActiveView()) view->WebBrowser1.GoBack();
}

void TMainForm::BackButtonMouseLeave(TObject*) { BackButton->ShowNormal(); }

void TMainForm::ForwardButtonMouseEnter(TObject*)
{
    if (CanGoForward) ForwardButton->ShowHighlight();
}

void TMainForm::ForwardButtonMouseDown(TObject*, TMouseButton, TShiftState Shift, int, int)
{
    if (!CanGoForward) return;
    ForwardButton->ShowHighlight();
    if (Shift & ssLeft)
        if (TIEWindow* view = ActiveView()) view->WebBrowser1.GoForward();
}

void TMainForm::ForwardButtonMouseLeave(TObject*) { ForwardButton->ShowNormal(); }

void TMainForm::RenewButtonMouseEnter(TObject*) { RenewButton->ShowHighlight(); }

void TMainForm::RenewButtonMouseDown(TObject*, TMouseButton, TShiftState Shift, int, int)
{
    RenewButton->ShowHighlight();
    TIEWindow* view = ActiveView();
    if (!(Shift & ssLeft) || !view) return;
    TWebBrowser& page = view->WebBrowser1;
    // A page that hangs would not reload: the user may end it instead.
    if (!page.Responding()) {
        RunDialogOfButton(*RenewButton, [&] {
            if (Application().Confirm(kEndPageQuestion, Application().Title)) page.EndWebProcess();
        });
    } else if (page.Busy()) {
        page.Stop();
    } else {
        page.Refresh();
    }
}

void TMainForm::RenewButtonMouseUp(TObject*, TMouseButton, TShiftState, int, int) { RenewButton->ShowNormal(); }

void TMainForm::RenewButtonMouseLeave(TObject*) { RenewButton->ShowNormal(); }

void TMainForm::HomeButtonMouseEnter(TObject*) { HomeButton->ShowHighlight(); }

void TMainForm::HomeButtonMouseDown(TObject*, TMouseButton, TShiftState Shift, int, int)
{
    HomeButton->ShowHighlight();
    if (!(Shift & ssLeft)) return;
    // With no view open, home opens one: its blank page is superseded at once.
    if (!ActiveView()) CreateMDIChild("about:blank");
    if (TIEWindow* view = ActiveView()) view->WebBrowser1.GoHome();
}

void TMainForm::HomeButtonMouseUp(TObject*, TMouseButton, TShiftState, int, int) { HomeButton->ShowNormal(); }

void TMainForm::HomeButtonMouseLeave(TObject*) { HomeButton->ShowNormal(); }

void TMainForm::AddressbarKeyDown(TObject*, unsigned short& Key, TShiftState)
{
    // The completion list has the first say over the keys that move in it.
    if (AddressCompletion && AddressCompletion->KeyDown(Key)) {
        Key = 0;
        return;
    }
    TIEWindow* view = ActiveView();
    if (Key == VK_ESCAPE) {
        // What was typed goes; the page's address is back, selected, ready
        // to be typed over again.
        Addressbar->SetText(view ? AddressShown(view->WebBrowser1.LocationURL()) : std::string());
        Addressbar->SelectAll();
        return;
    }
    if (Key != VK_RETURN) return;
    if (Addressbar->Text().empty()) Addressbar->SetText("about:blank");
    const std::string url = Addressbar->Text();
    // A blank tab (Ctrl+T) was made for this address: it takes it, and no
    // empty tab is left behind.
    if (view && view->WebBrowser1.Blank()) {
        ShowAddress(url);
        view->WebBrowser1.Navigate(url);
    } else {
        view = CreateMDIChild(url);
    }
    // The user goes on in the page, as in every browser.
    if (view) view->WebBrowser1.SetFocus();
}

void TMainForm::SearchBarKeyDown(TObject*, unsigned short& Key, TShiftState)
{
    if (Key != VK_RETURN || SearchBar->Text().empty()) return;
    if (TIEWindow* view = CreateMDIChild(SearchURL(SearchBar->Text()))) view->WebBrowser1.SetFocus();
}

void TMainForm::N20Click(TObject*) { CreateMDIChild("about:blank"); }
