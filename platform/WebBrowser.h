#pragma once
// The page: one web engine view, with the operations, properties and events
// a browser view uses. Only this module talks to the engine; the rest of the
// program sees the engine view as an opaque handle, passed from a page's
// new-window request to the browser that receives the new window.
#include <functional>
#include <memory>
#include <string>

#include <gtkmm/box.h>

typedef struct _WebKitWebView WebKitWebView;

// Where the user's home page is kept, as the Internet options edit it.
inline constexpr const char* kHomePageKey = "Software\\Vornix\\WebBrowser";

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

    // Loads `url` as given: no completion, no flags, headers or post data.
    void Navigate(const std::string& url);
    // History and reload; nothing happens before the first Navigate.
    void GoBack();
    void GoForward();
    void Refresh();
    // Loads the user's home page: the "HomePage" value of the registry key
    // kHomePageKey, or DefaultHomePage while none is set.
    void GoHome();
    static inline std::string DefaultHomePage = "about:blank";
    // When set, a page is loaded only where this answers true; other
    // navigations of every browser are dropped. Tests keep to 127.0.0.1.
    static inline std::function<bool(const std::string& url)> NavigationFilter;

    // The top document's URL; "" before any load.
    std::string LocationURL() const;
    // The page title, or the URL while the page has none.
    std::string LocationName() const;

    // Silent: script dialogs are answered without showing them (alert
    // passes, confirm and prompt are cancelled, leaving a page is allowed)
    // and permission requests are denied. Off: the engine's own dialogs.
    bool Silent() const { return silent_; }
    void SetSilent(bool silent) { silent_ = silent; }

    // Offers a key press to the browser's accelerators:
    //   F5, Ctrl+R      reload
    //   Alt+Left        back
    //   Alt+Right       forward
    //   Ctrl+C/X/V/A    copy, cut, paste, select all in the page
    // Returns true only when the key is one of them, which the browser then
    // acts on; further modifiers held with the key (Shift, Super, ...) make
    // it no match. Key releases are never taken.
    bool TranslateAccelerator(GdkEventKey* event);

    // Whether `widget` lies inside Widget(); Widget() itself does not count.
    bool ContainsWindow(GtkWidget* widget) const;

    // Events, raised as the engine reports them. A handler's exception goes
    // to the application's exception handler, never into the engine.
    std::function<void(const std::string& text)> OnTitleChange;
    // The address of the link under the pointer; "" when it leaves the link.
    std::function<void(const std::string& text)> OnStatusTextChange;
    // A load of the top document was committed; `url` is its URL.
    std::function<void(const std::string& url)> OnNavigateComplete2;
    // Forward (1) or back (2) availability changed.
    std::function<void(int command, bool enable)> OnCommandStateChange;
    // A page asks for a new window. The handler sets ppDisp to the
    // Application() of the browser that is to show it, which then loads the
    // page itself; leaving ppDisp null or setting Cancel opens nothing.
    std::function<void(WebKitWebView*& ppDisp, bool& Cancel)> OnNewWindow2;

private:
    struct Engine;
    // What the view shows after its web process ended, so that a crash page
    // is loaded once and never in a loop of processes that cannot start.
    enum class Recovery { None, Loading, Shown };

    WebKitWebView* View() const;
    // A program's or user's own navigation ends any crash recovery.
    WebKitWebView* ViewForUserAction();
    void UpdateCommandState();
    // Moves `step` pages through the history from where the steps already
    // on their way lead.
    void TravelHistory(int step);

    Gtk::Box box_;
    std::unique_ptr<Engine> engine_;  // after box_: goes first
    bool silent_ = false;
    bool canGoBack_ = false;
    bool canGoForward_ = false;
    int historyOffset_ = 0;  // history steps asked for since the last commit
    Recovery recovery_ = Recovery::None;
};
