#include "browsing/Navigation.h"

#include "browsing/AddressCompletion.h"
#include "browsing/CHILDWIN.h"
#include "browsing/SearchQuery.h"
#include "browsing/TabList.h"
#include "browsing/ViewHost.h"
#include "controls/ToolBarItem.h"
#include "platform/base/Iri.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Keyboard.h"

namespace {

constexpr const char* kEndPageQuestion = "このページは応答していません。\nページを終了しますか?";

}  // namespace

TNavigation::TNavigation(TTabList& tabs, IViewHost& host) : tabs_(tabs), host_(host) {}

void TNavigation::SetControls(const Controls& controls) { c_ = controls; }

void TNavigation::BackButtonMouseEnter(TObject*)
{
    if (CanGoBack) c_.back->ShowHighlight();
}

void TNavigation::BackButtonMouseDown(TObject*, TMouseButton, TShiftState Shift, int, int)
{
    if (CanGoBack && (Shift & ssLeft))
        if (TIEWindow* view = tabs_.ActiveView()) view->WebBrowser1.GoBack();
}

void TNavigation::BackButtonMouseLeave(TObject*) { c_.back->ShowNormal(); }

void TNavigation::ForwardButtonMouseEnter(TObject*)
{
    if (CanGoForward) c_.forward->ShowHighlight();
}

void TNavigation::ForwardButtonMouseDown(TObject*, TMouseButton, TShiftState Shift, int, int)
{
    if (!CanGoForward) return;
    c_.forward->ShowHighlight();
    if (Shift & ssLeft)
        if (TIEWindow* view = tabs_.ActiveView()) view->WebBrowser1.GoForward();
}

void TNavigation::ForwardButtonMouseLeave(TObject*) { c_.forward->ShowNormal(); }

void TNavigation::RenewButtonMouseEnter(TObject*) { c_.renew->ShowHighlight(); }

void TNavigation::RenewButtonMouseDown(TObject*, TMouseButton, TShiftState Shift, int, int)
{
    c_.renew->ShowHighlight();
    TIEWindow* view = tabs_.ActiveView();
    if (!(Shift & ssLeft) || !view) return;
    TWebBrowser& page = view->WebBrowser1;
    // A page that hangs would not reload: the user may end it instead.
    if (!page.Responding()) {
        c_.renew->RunDialogOfPress([&] {
            if (Application().Confirm(kEndPageQuestion, Application().Title)) page.EndWebProcess();
        });
    } else if (page.Busy()) {
        page.Stop();
    } else {
        page.Refresh();
    }
}

void TNavigation::RenewButtonMouseUp(TObject*, TMouseButton, TShiftState, int, int) { c_.renew->ShowNormal(); }

void TNavigation::RenewButtonMouseLeave(TObject*) { c_.renew->ShowNormal(); }

void TNavigation::HomeButtonMouseEnter(TObject*) { c_.home->ShowHighlight(); }

void TNavigation::HomeButtonMouseDown(TObject*, TMouseButton, TShiftState Shift, int, int)
{
    c_.home->ShowHighlight();
    if (!(Shift & ssLeft)) return;
    // With no view open, home opens one: its blank page is superseded at once.
    if (!tabs_.ActiveView()) tabs_.CreateMDIChild("about:blank");
    if (TIEWindow* view = tabs_.ActiveView()) view->WebBrowser1.GoHome();
}

void TNavigation::HomeButtonMouseUp(TObject*, TMouseButton, TShiftState, int, int) { c_.home->ShowNormal(); }

void TNavigation::HomeButtonMouseLeave(TObject*) { c_.home->ShowNormal(); }

void TNavigation::AddressbarKeyDown(TObject*, unsigned short& Key, TShiftState)
{
    // The completion list has the first say over the keys that move in it.
    if (completion_ && completion_->KeyDown(Key)) {
        Key = 0;
        return;
    }
    if (Key == VK_ESCAPE) {
        // What was typed goes; the page's address is back, selected, ready
        // to be typed over again.
        TIEWindow* view = tabs_.ActiveView();
        c_.address->SetText(view ? host_.AddressShown(view->WebBrowser1.LocationURL()) : std::string());
        c_.address->SelectAll();
        return;
    }
    if (Key == VK_RETURN) OpenAddress();
}

void TNavigation::OpenAddress()
{
    TIEWindow* view = tabs_.ActiveView();
    if (c_.address->Text().empty()) c_.address->SetText("about:blank");
    // The box shows addresses as people read them; the engine gets the URI.
    const std::string url = UriOfIri(c_.address->Text());
    // A blank tab (Ctrl+T) was made for this address: it takes it, and no
    // empty tab is left behind.
    if (view && view->WebBrowser1.Blank()) {
        host_.ShowAddress(url);
        view->WebBrowser1.Navigate(url);
    } else {
        view = tabs_.CreateMDIChild(url);
    }
    // The user goes on in the page, as in every browser.
    if (view) view->WebBrowser1.SetFocus();
}

void TNavigation::SearchBarKeyDown(TObject*, unsigned short& Key, TShiftState)
{
    if (Key != VK_RETURN || c_.search->Text().empty()) return;
    if (TIEWindow* view = tabs_.CreateMDIChild(SearchURL(c_.search->Text()))) view->WebBrowser1.SetFocus();
}

void TNavigation::N20Click(TObject*) { tabs_.CreateMDIChild("about:blank"); }
