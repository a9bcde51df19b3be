#pragma once
// A browser view: one page in the view area, with exactly one tab. It keeps
// its page's state (title, address, status, back and forward); the window
// shows the state of the active view alone, copied on activation and kept
// up to date from its page's events, through the window's host interface.
// WebBrowser1 is its page (the engine's view, filling the view); the
// WebBrowser1... handlers take that page's events, bound in the constructor.
#include <memory>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/overlay.h>

#include "browsing/PageBar.h"
#include "browsing/PageDialog.h"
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
    void WebBrowser1ScriptDialog(const std::shared_ptr<TScriptDialog>& dialog);
    void WebBrowser1PopupBlocked(const std::string& URL);
    void WebBrowser1Login(const std::shared_ptr<TLoginRequest>& request);
    void WebBrowser1CertificateError(const TCertificateProblem& problem);
    void WebBrowser1PermissionRequest(const std::shared_ptr<TPermissionRequest>& request);
    void WebBrowser1Notification(const std::string& Title, const std::string& Body, const std::string& Origin);
    void WebBrowser1SecurityChange();

    // The user closes the view's tab: the page is asked first, when it may
    // ask; the tab closes once it agrees. Meanwhile the view counts as one
    // being closed for the close commands.
    void AskToClose(std::function<void(bool closed)> done = nullptr);
    bool AskedToClose() const { return askedToClose_; }

    // The questions and notices of the page, in the tab (tests read them).
    TPageDialog& Questions() { return dialog_; }
    TPageBar& Notices() { return bar_; }

private:
    // Whether the page shown is one the history records.
    bool IsVisit() const;

    TTabList& tabs_;
    IViewHost& host_;
    // The notices above the page, and its questions over it.
    Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
    TPageBar bar_;
    Gtk::Overlay overlay_;
    TPageDialog dialog_;
    TWidgetControl* page_;
    bool askedToClose_ = false;
    // The popups blocked since the notice was last answered.
    std::vector<std::string> blocked_;
};
