#pragma once
// A browser view: one page in the view area, with exactly one tab. It keeps
// its page's state (title, address, status, back and forward); the window
// shows the state of the active view alone, copied on activation and kept
// up to date from its page's events, through the window's host interface.
// WebBrowser1 is its page (the engine's view, filling the view); the
// WebBrowser1... handlers take that page's events, bound in the constructor.
#include <string>

#include "platform/vcl/MDIChild.h"
#include "platform/vcl/WidgetControl.h"
#include "platform/web/WebBrowser.h"

class IViewHost;
class TTabList;

class TIEWindow : public TMDIChild {
public:
    // Creates the view, hidden, in the tab list's view area. The tab list
    // registers its tab and shows it; navigating it is the creator's
    // business.
    TIEWindow(TComponent* owner, TTabList& tabs, IViewHost& host);
    ~TIEWindow() override;

    TWebBrowser WebBrowser1;
    bool CanGoBack = false;
    bool CanGoForward = false;
    bool IsActiveView = false;
    std::string CurrentURL;
    int TabIndex = 0;
    // What the page last said for the status line.
    std::string StatusText;
    // Opened for a page's request for a new window: the page may close it.
    bool OpenedByPage = false;

    void FormActivate(TObject* Sender);
    void FormDeactivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void WebBrowser1TitleChange(const std::string& Text);
    void WebBrowser1UntitledDocument(const std::string& URL);
    void WebBrowser1StatusTextChange(const std::string& Text);
    void WebBrowser1NavigateComplete2(const std::string& URL);
    void WebBrowser1CommandStateChange(int Command, bool Enable);
    void WebBrowser1NewWindow2(WebKitWebView*& ppDisp, bool& Cancel);
    void WebBrowser1OpenBehind(const std::string& URL);
    void WebBrowser1WindowClosing();
    void WebBrowser1OnlyDownload();

private:
    // Whether the page shown is one the history records.
    bool IsVisit() const;

    TTabList& tabs_;
    IViewHost& host_;
    TWidgetControl* page_;
};
