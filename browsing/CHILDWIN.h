#pragma once
// A browser view: one page in the view area, with exactly one tab. It
// registers its tab when created, copies its state to the main window when
// activated, and relays its page's events to the main window.
#include <string>

#include "platform/MDIChild.h"
#include "platform/WebBrowser.h"
#include "platform/WidgetControl.h"

class TIEWindow : public TMDIChild {
public:
    // Creates the view, registers its tab at index TabCount and makes the
    // view the active one. Navigating it is the creator's business.
    explicit TIEWindow(TComponent* owner);
    ~TIEWindow() override;

    TWebBrowser WebBrowser1;
    bool CanGoBack = false;
    bool CanGoForward = false;
    bool IsActiveView = false;
    std::string CurrentURL;
    int TabIndex = 0;

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormDeactivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void WebBrowser1TitleChange(const std::string& Text);
    void WebBrowser1StatusTextChange(const std::string& Text);
    void WebBrowser1NavigateComplete2(const std::string& URL);
    void WebBrowser1CommandStateChange(int Command, bool Enable);
    void WebBrowser1NewWindow2(WebKitWebView*& ppDisp, bool& Cancel);

private:
    TWidgetControl* page_;
};
