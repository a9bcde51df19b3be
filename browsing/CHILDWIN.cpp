#include "browsing/CHILDWIN.h"

#include "app/MAIN.h"
#include "browsing/Tab.h"
#include "platform/Form.h"
#include "platform/Text.h"
#include "platform/ViewContainer.h"

namespace {
// A short title is placed by its byte count when it changes; a long one by
// the label's width.
int ChangedTitleLeft(const std::string& title)
{
    const int n = AnsiLength(title);
    const int W = MainForm->Width();
    if (n <= 50) return W / 2 - n;
    return W / 2 - MainForm->Label3->Width() / 2;
}
}  // namespace

TIEWindow::TIEWindow(TComponent* owner) : TMDIChild(owner, *MainForm->ClientArea)
{
    SetCaption("MDI Child");
    page_ = Create<TWidgetControl>(this, WebBrowser1.Widget());
    page_->SetAlign(TAlign::alClient);
    page_->SetParent(this);
    WebBrowser1.SetSilent(true);
    WebBrowser1.OnTitleChange = [this](const std::string& t) { WebBrowser1TitleChange(t); };
    WebBrowser1.OnStatusTextChange = [this](const std::string& t) { WebBrowser1StatusTextChange(t); };
    WebBrowser1.OnNavigateComplete2 = [this](const std::string& u) { WebBrowser1NavigateComplete2(u); };
    WebBrowser1.OnCommandStateChange = [this](int c, bool e) { WebBrowser1CommandStateChange(c, e); };
    WebBrowser1.OnNewWindow2 = [this](WebKitWebView*& p, bool& c) { WebBrowser1NewWindow2(p, c); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    FormCreate(this);
    // Everything above happens before the next frame is drawn, so the new
    // view is first seen complete.
    Show();
}

TIEWindow::~TIEWindow()
{
    // The page's control goes before the browser whose widget it shows.
    DestroyComponent(page_);
}

void TIEWindow::FormCreate(TObject*)
{
    const int k = MainForm->GetTabCount();
    TTab* tab = Create<TTab>(MainForm->TabStrip);
    MainForm->TabList[k] = tab;
    tab->SetWidth(100);
    tab->SetLeft(k * 100);
    tab->SetParent(MainForm->TabStrip);
    tab->SetImageFile(MainForm->ThemeDir + "/Tab.bmp");
    TabIndex = k;
}

void TIEWindow::FormActivate(TObject*)
{
    IsActiveView = true;
    TTab* tab = MainForm->TabList[TabIndex];
    tab->PaintSelected();
    tab->ShowTitle();
    MainForm->CanGoBack = CanGoBack;
    MainForm->CanGoForward = CanGoForward;
    if (!CurrentURL.empty()) {
        MainForm->Addressbar->SetText(CurrentURL);
        MainForm->Label3->SetCaption(Caption());
        MainForm->Label3->SetLeft(MainForm->CenteredTitleLeft());
    }
    MainForm->ToolBarPanel->Invalidate();
    MainForm->ToolBarPanel->DrawTitle(MainForm->Label3->Caption(), MainForm->Label3->Left());
}

void TIEWindow::FormDeactivate(TObject*)
{
    IsActiveView = false;
}

void TIEWindow::FormClose(TObject*, TCloseAction& Action)
{
    // The tab takes the count down after this close: 1 means the last view.
    if (MainForm->TabCount == 1) {
        MainForm->CanGoBack = false;
        MainForm->CanGoForward = false;
        MainForm->Addressbar->SetText("");
        MainForm->Label3->SetCaption("");
    }
    Action = TCloseAction::caFree;
    if (IsActiveView) MainForm->ToolBarPanel->Invalidate();
    // Out of the tab list now, its TabIndex names another view's tab: what
    // its page still reports until it is destroyed goes nowhere.
    WebBrowser1.OnTitleChange = nullptr;
    WebBrowser1.OnStatusTextChange = nullptr;
    WebBrowser1.OnNavigateComplete2 = nullptr;
    WebBrowser1.OnCommandStateChange = nullptr;
    WebBrowser1.OnNewWindow2 = nullptr;
}

void TIEWindow::WebBrowser1TitleChange(const std::string& Text)
{
    SetCaption(Text);
    MainForm->Label3->SetCaption(Text);
    MainForm->Label3->SetLeft(ChangedTitleLeft(Text));
    MainForm->ToolBarPanel->Invalidate();
    MainForm->ToolBarPanel->DrawTitle(Text, MainForm->Label3->Left());
    TTab* tab = MainForm->TabList[TabIndex];
    tab->Invalidate();
    tab->SetTitle(Text);
}

void TIEWindow::WebBrowser1StatusTextChange(const std::string& Text)
{
    MainForm->Label2->SetCaption(Text);
}

void TIEWindow::WebBrowser1NavigateComplete2(const std::string&)
{
    // The top document's address, also when a frame completed.
    const std::string url = WebBrowser1.LocationURL();
    MainForm->Addressbar->SetText(url);
    CurrentURL = url;
}

void TIEWindow::WebBrowser1CommandStateChange(int Command, bool Enable)
{
    if (Command == TWebBrowser::CSC_NAVIGATEFORWARD) {
        CanGoForward = Enable;
        MainForm->CanGoForward = Enable;
    } else if (Command == TWebBrowser::CSC_NAVIGATEBACK) {
        CanGoBack = Enable;
        MainForm->CanGoBack = Enable;
    }
}

void TIEWindow::WebBrowser1NewWindow2(WebKitWebView*& ppDisp, bool&)
{
    if (!MainForm->RoomForAnotherTab()) return;
    auto* view = Create<TIEWindow>(MainForm);
    const int k = view->TabIndex;
    MainForm->ViewList[k] = view;
    MainForm->TabList[k]->BindView(MainForm->ThemeDir, view);
    ppDisp = view->WebBrowser1.Application();
    MainForm->IncTabCount();
}
