#pragma once
// The page: one web engine view, with the operations, properties and events
// a browser view uses. Only this module talks to the engine; the rest of the
// program sees the engine view as an opaque handle, passed from a page's
// new-window request to the browser that receives the new window.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtkmm/box.h>
#include <sigc++/connection.h>

#include "platform/vcl/SiteIcon.h"
#include "platform/web/WebBrowserCertificate.h"
#include "platform/web/WebBrowserDialog.h"
#include "platform/web/WebBrowserFindBar.h"
#include "platform/web/WebBrowserLogin.h"
#include "platform/web/WebBrowserPermission.h"

typedef struct _WebKitWebView WebKitWebView;

// A typed address as a full one, as the Windows control completed it: an
// address with a scheme stays as typed, an absolute file path becomes a file
// URL, a host name (with a port and path, if any) gets "http://". Anything
// else is left as it is, for the error page.
std::string CompleteAddress(const std::string& typed);

class TWebBrowser {
public:
    // The command numbers of OnCommandStateChange.
    static constexpr int CSC_NAVIGATEFORWARD = 1;
    static constexpr int CSC_NAVIGATEBACK = 2;

    TWebBrowser();
    ~TWebBrowser();
    TWebBrowser(const TWebBrowser&) = delete;
    TWebBrowser& operator=(const TWebBrowser&) = delete;

    // The widget the view window shows. The engine view fills it once it
    // exists; ContainsWindow() counts what is inside it.
    Gtk::Widget& Widget() { return box_; }

    // The engine view, created on first need. Created while another browser
    // is in its OnNewWindow2 handler, it is related to that browser's view,
    // as the engine requires of a window a page opens.
    WebKitWebView* Application();

    // Loads `url`, completed as a typed address (CompleteAddress): no
    // flags, headers or post data.
    void Navigate(const std::string& url);
    // History and reload; nothing happens before the first Navigate.
    void GoBack();
    void GoForward();
    void Refresh();
    // Loads the user's home page: the "HomePage" value of the registry key
    // HomePageKey, or DefaultHomePage while none is set.
    void GoHome();
    // Where the program keeps the user's home page, as its options edit it.
    static inline std::string HomePageKey;
    static inline std::string DefaultHomePage = "about:blank";
    // When set, a page is loaded only where this answers true; other
    // navigations of every browser are dropped. Tests keep to 127.0.0.1.
    static inline std::function<bool(const std::string& url)> NavigationFilter;
    // Whether the page's context menu offers the engine's developer tools
    // (its inspector): for the browsers whose engine starts from now on.
    static inline bool DeveloperTools = false;
    // The same for this browser, at once.
    void ShowDeveloperTools(bool on);

    // The top document's URL; "" before any load.
    std::string LocationURL() const;
    // The page title, or the URL while the page has none.
    std::string LocationName() const;
    // One of the program's own pages is shown or on its way: a page of a
    // local scheme (the start page), or one shown in place of a page that
    // could not be shown.
    bool ShowsOwnPage() const;

    // A site's certificate was refused: the load ends with our page that
    // says why and shows the certificate (OnCertificateError tells the
    // same). AcceptCertificate goes on to that page, the certificate taken
    // for its host for the rest of the run; false, doing nothing, when the
    // page shown is no such refusal.
    bool AcceptCertificate();
    // How far the page shown can be trusted, where the user looks before
    // typing a password: a page of another scheme than https is Plain; a
    // https page is NotSecure when it came over a certificate the user
    // accepted, or has loaded parts over plain http.
    enum class TSecurity { Plain, Secure, NotSecure };
    TSecurity Security() const { return security_; }

    // Whether `url` is a bookmarklet: a "javascript:" address.
    static bool IsBookmarklet(const std::string& url);
    // Runs a bookmarklet as a browser runs one from its bookmarks: its
    // address percent-decoded, as a script of the page, whose own scripts
    // see what it does. False, running nothing, before the first page and
    // on one of the program's own pages.
    bool RunBookmarklet(const std::string& url);
    // Runs `script` on the page's document in a world of the program's
    // own, whose objects the page's scripts can neither see nor change.
    // Nothing happens before the first page, nor while a history is held.
    void RunProgramScript(const std::string& script);

    // Silent: the engine shows no dialog of its own. A page's own dialogs
    // go to OnScriptDialog; without a handler they are answered unseen
    // (alert passes, confirm and prompt are cancelled, leaving a page is
    // allowed), and permission requests are denied. Off: the engine's own
    // dialogs.
    bool Silent() const { return silent_; }
    void SetSilent(bool silent) { silent_ = silent; }
    // The document shown opens no more dialogs: each is answered unseen, as
    // by a silent browser without a handler, until another document comes.
    // The question before leaving the page is still asked.
    void SuppressPageDialogs();

    // The user closes the page: the page is asked whether it may be left
    // (its beforeunload), which may show its question (OnScriptDialog).
    // `done` gets true when the page may go, false when the user stays; at
    // once (true) where the page cannot ask: no page, a page the user has
    // not used since it came (the engine asks only those), or one whose
    // process does not answer; also true when no answer comes within a
    // moment and no question was shown. Once only, never after the browser
    // has gone; a second call while one waits replaces its `done`.
    void TryClose(std::function<void(bool close)> done);
    // Whether TryClose may wait for the page.
    bool MayAskBeforeClose() const;

    // Offers a key press in the page to the browser's accelerators:
    //   F5, Ctrl+R           reload
    //   Alt+Left, Alt+Right  back, forward
    //   Ctrl+F               the find bar
    //   Ctrl+plus, Ctrl+minus, Ctrl+0   zoom in, out, back to 100%
    //   Ctrl+P               the print dialog
    //   Esc                  stop the load in progress
    // Returns true only when the key is one of them and the browser acted
    // on it; further modifiers held with the key (Super, ...) make it no
    // match. Key releases, keys the page's input method is composing with,
    // and Esc while nothing loads are never taken. Editing keys (copy,
    // paste, select all, ...) go to the page, whose scripts see them first.
    bool TranslateAccelerator(GdkEventKey* event);
    // The page commands, pressed outside the page (in the window around
    // it): TranslateAccelerator's keys but Esc, which stays with whatever
    // has the focus. IsPageCommand tells whether RunPageCommand would act
    // on the key.
    static bool IsPageCommand(const GdkEventKey& event);
    bool RunPageCommand(GdkEventKey* event);

    // Asks the page's web process for an answer, queued behind whatever it
    // was sent before (a key press): `done` gets true once the answer has
    // come, or false when it has not come within `ms` (a page busy in a
    // script); once only, and never after the browser has gone.
    void AskAnswer(int ms, std::function<void(bool answered)> done);

    // Gives the keyboard focus to the page.
    void SetFocus();
    // Whether the browser has never been anywhere but the empty page: it
    // was navigated to "about:blank" only, as a new tab is, and has
    // committed nothing else. A page's new window never counts as blank:
    // its opener may have written into it.
    bool Blank() const { return blank_; }

    // The page's zoom: 1.0 is 100%. Ctrl with the mouse wheel zooms too.
    double ZoomLevel() const;
    void ZoomIn();
    void ZoomOut();
    void ResetZoom();
    // The system's print dialog for the page, modal; printing is its own.
    // Printing to a file offers PrintFileURI().
    void Print();
    // The user's documents folder (XDG; the home folder where none is set),
    // a file named after the page's title: "<title>.pdf".
    std::string PrintFileURI() const;
    // Stops the load in progress, if any.
    void Stop();
    // Whether a page is loading.
    bool Busy() const;
    // Whether the engine's content filters filter the page (ContentFilters.h).
    bool Filtered() const;
    // The icon the page gave, null while it has given none.
    const SiteIcon& Icon() const { return icon_; }
    // False while the page's web process does not answer (a script that
    // never ends); it may answer again later.
    bool Responding() const;
    // Ends the page's web process, as when it crashes: the browser shows
    // that the page has ended, and Refresh loads it again.
    void EndWebProcess();
    // Whether the page's web process has ended and the browser shows that,
    // until the next page it goes to.
    bool Ended() const { return recovery_ != Recovery::None; }
    TWebBrowserFindBar& FindBar() { return findBar_; }

    // The page's text encoding, as the engine names it ("UTF-8",
    // "Shift_JIS", "EUC-JP", "ISO-2022-JP", "windows-1252", ...): what the
    // page declares, else what its bytes were detected to be, or the
    // user's choice; "" while a document is on its way or its encoding is
    // being decided, and before the first page.
    std::string Encoding() const;
    // The user's choice of encoding for the page; "" when automatic.
    std::string ChosenEncoding() const;
    // Shows the page in `charset` whatever it declares, until the browser
    // goes to another document (a reload keeps the choice); "" returns to
    // automatic: what the page declares, else detection.
    void SetEncoding(const std::string& charset);

    // Whether `widget` lies inside Widget(); Widget() itself does not count.
    bool ContainsWindow(GtkWidget* widget) const;

    // The page's history as the engine keeps it, every entry back and
    // forward with the current one, in the engine's own serialized form;
    // the held one while a history is held; "" before the first page. It is
    // worked out again only when a load, the history or a title has changed
    // since it was last asked for (SessionStateStale).
    const std::string& SessionState();
    bool SessionStateStale() const;
    // Holds `state`, a history from SessionState() whose current page is
    // `url` titled `title`, until LoadSession: until then the browser has
    // no engine view (and so no web process), and LocationURL and
    // LocationName answer `url` and `title`.
    void HoldSession(const std::string& state, const std::string& url, const std::string& title);
    bool SessionHeld() const { return held_ != nullptr; }
    // Makes the held history the engine view's and loads its current page;
    // a history the engine cannot read loads the held address alone.
    void LoadSession();

    // Events, raised as the engine reports them. A handler's exception goes
    // to the application's exception handler, never into the engine.
    // The page's title, or its address when its load has ended without one.
    std::function<void(const std::string& text)> OnTitleChange;
    // A document at `url` has no title yet: a browser's first page from the
    // start of its load, every new document when it has been committed.
    std::function<void(const std::string& url)> OnUntitledDocument;
    // The status line: how the load goes ("サイト ... を開いています...",
    // "... を待っています...", "... を読み込んでいます...", "ページが表示されました",
    // "このページへのリクエストをブロックしました" for a page the content
    // filters blocked, ...), that the page does not respond, and the address of the link
    // under the pointer ("" when it leaves the link). Downloads report on
    // their own (TWebBrowserDownload).
    std::function<void(const std::string& text)> OnStatusTextChange;
    // A load of the top document was committed, or the top document moved
    // within itself (an anchor, history.pushState, back or forward between
    // such entries); `url` is its URL.
    std::function<void(const std::string& url)> OnNavigateComplete2;
    // Forward (1) or back (2) availability changed.
    std::function<void(int command, bool enable)> OnCommandStateChange;
    // A page asks for a new window. The handler sets ppDisp to the
    // Application() of the browser that is to show it, which then loads the
    // page itself; leaving ppDisp null or setting Cancel opens nothing.
    std::function<void(WebKitWebView*& ppDisp, bool& Cancel)> OnNewWindow2;
    // A link clicked with the middle button: this page stays, and the link's
    // page is for a new window behind this one.
    std::function<void(const std::string& url)> OnOpenBehind;
    // The page asks to close its window (window.close(), where the engine
    // lets it: in a window a page opened).
    std::function<void()> OnWindowClosing;
    // A dialog of the page waits for the user's answer (see Silent). The
    // page waits until it is answered, or dropped.
    std::function<void(const std::shared_ptr<TScriptDialog>& dialog)> OnScriptDialog;
    // Only a window the user asked for opens: one a page opens on the
    // user's click or key (one window per press), or any window of a page
    // whose origin PopupsAllowed answers true for. Every other request is
    // told here with the address it would have loaded, and opens nothing.
    std::function<void(const std::string& url)> OnPopupBlocked;
    std::function<bool(const std::string& origin)> PopupsAllowed;
    // A site or proxy asks for a log-in; the load waits for the answer.
    // Without a handler the request is cancelled (the page says why).
    std::function<void(const std::shared_ptr<TLoginRequest>& request)> OnLogin;
    std::function<void(const TCertificateProblem& problem)> OnCertificateError;
    // A page asks for a permission; a page of ours is refused unasked.
    // Without a handler requests are refused (silent) or the engine's own.
    std::function<void(const std::shared_ptr<TPermissionRequest>& request)> OnPermissionRequest;
    // A page shows a notification; `origin` is its site.
    std::function<void(const std::string& title, const std::string& body, const std::string& origin)> OnNotification;
    // The user's kept answer for a site and a permission, if any: every
    // browser's pages learn their permissions from it (navigator.permissions,
    // and Notification.permission when their web process starts).
    static inline std::function<std::optional<bool>(const std::string& origin, const std::string& permission)>
        PermissionAnswer;
    // The sites whose notifications the user allowed, and refused.
    static inline std::function<std::pair<std::vector<std::string>, std::vector<std::string>>()> NotificationAnswers;
    // Security() changed.
    std::function<void()> OnSecurityChange;

    // "scheme://host[:port]" of `url`: the site a permission is kept for;
    // "" for an address without a host.
    static std::string OriginOf(const std::string& url);
    // The browser's first load became a download: it has shown no page,
    // and has none to show.
    std::function<void()> OnOnlyDownload;
    // The page's icon or whether it loads changed: what a tab shows of it.
    std::function<void()> OnIconChange;

private:
    struct Engine;
    struct Accelerator;
    // The accelerator of a key press, or null.
    static const Accelerator* AcceleratorOf(const GdkEventKey& event);
    // What the view shows after its web process ended, so that a crash page
    // is loaded once and never in a loop of processes that cannot start.
    enum class Recovery { None, Loading, Shown };

    WebKitWebView* View() const;
    // Shows one of our own pages for `url` in place of the page, under that
    // address; the status line says `status` once it is there.
    void ShowOwnPage(const std::string& html, const std::string& url, const std::string& status);
    // A program's or user's own navigation ends any crash recovery.
    WebKitWebView* ViewForUserAction();
    void UpdateCommandState();
    // Gives the view the content filters a page at `url` is to have.
    void FilterFor(const std::string& url);
    // Moves `step` pages through the history from where the steps already
    // on their way lead.
    void TravelHistory(int step);
    void SetZoom(double level);

    Gtk::Box box_;
    SiteIcon icon_;
    std::string largeIconFor_;  // the page whose larger icon icon_ is
    std::shared_ptr<char> alive_ = std::make_shared<char>();  // gone with the browser
    TWebBrowserFindBar findBar_;      // in box_, below the page
    std::unique_ptr<Engine> engine_;  // after box_: goes first
    bool silent_ = false;
    // Since its document came: the user has pressed a button or key in the
    // page, and the page may have asked for another window on that press.
    bool used_ = false;
    bool popupPress_ = false;
    bool dialogsSuppressed_ = false;
    TSecurity security_ = TSecurity::Plain;
    void SetSecurity(TSecurity security);
    // The TryClose waiting for the page, and its time limit.
    std::function<void(bool)> closeDone_;
    sigc::connection closeTimer_;
    bool closeQuestionShown_ = false;
    // Ends the callbacks of what outlives the browser (its dialogs).
    std::shared_ptr<TWebBrowser*> self_ = std::make_shared<TWebBrowser*>(this);
    void CloseAnswered(bool close);
    bool canGoBack_ = false;
    bool canGoForward_ = false;
    // Navigate has been called, and every call and every commit was the
    // empty page's.
    bool navigated_ = false;
    bool blank_ = false;
    Recovery recovery_ = Recovery::None;
    struct HeldSession {
        std::string state, url, title;
    };
    std::unique_ptr<HeldSession> held_;
    std::string sessionState_;
    bool sessionStale_ = true;
};
