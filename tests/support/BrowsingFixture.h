#pragma once
// A main window with tabs of its own: a theme whose tab bitmaps have colours
// a test can tell apart, helpers to open tabs and wait for their pages, and
// a real pointer to click tabs with.
#include <gdk/gdk.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "browsing/CHILDWIN.h"
#include "browsing/History.h"
#include "browsing/Tab.h"
#include "browsing/TabList.h"
#include "browsing/ViewHost.h"
#include "support/MainWindow.h"
#include "support/RunScript.h"
#include "support/TabLook.h"

namespace test {

constexpr int kPageTimeout = 10000;

// "Tab.bmp" and "Tab_bg.bmp" of the fixture's theme. Every part of them a
// tab must not show has kUnshown.
inline constexpr TabLook kSelectedLook{0x2040C0, 0x30B050, 0xC06020};
inline constexpr TabLook kUnselectedLook{0x603010, 0x105060, 0x501070};
inline constexpr TColor kUnshown = 0x808080;
// The four frames of "tab_close.bmp", left to right.
inline constexpr TColor kHoverSelected = 0x30A0F0, kPressedSelected = 0xF0A030, kHoverUnselected = 0x60F060,
                        kPressedUnselected = 0xA060A0;

class BrowsingTest : public MainWindowTest {
protected:
    void SetUp() override;

    // Writes the fixture theme's tab bitmaps again, over whatever a test
    // did to them.
    void WriteTabBitmaps();

    // Opens the main window; `shown` puts it on the screen, which clicks on
    // tabs need.
    TMainForm& OpenForm(bool shown = false);

    // The views of the open tabs, in strip order.
    std::vector<TIEWindow*> Views() const;
    TTab* TabOf(const TIEWindow* view) const { return form->TabList[view->TabIndex]; }
    // Opens a tab on `url` the way every command does.
    TIEWindow* NewTab(const std::string& url);
    // A tab on "about:blank" whose page has finished loading, so that no
    // title change repaints its tab later.
    TIEWindow* NewBlankTab();
    // Opens a tab the way a page's request for a new window does, without
    // loading anything into it.
    TIEWindow* NewWindowTab(TIEWindow* requester);
    // Waits until `view` has committed `url`, has got `title` and has
    // finished loading.
    bool WaitPage(TIEWindow* view, const std::string& url, const std::string& title);
    // Waits until the closed tabs and views have been destroyed.
    bool WaitIdle();
    bool WaitSettled(const TTabList& tabs, const TTabBar& strip, const TViewContainer& area);

    // Moves the pointer of the screen to (x, y) of `control`.
    void PointAt(TControl& control, int x, int y);
    // A press, or a release, of `button` at the pointer's place, as the
    // window system reports it to `control`.
    void Button(TControl& control, GdkEventType type, guint button);
    // The pointer to (x, y) of `control`, then a press and release there.
    void Click(TControl& control, int x, int y, guint button = 1);

    // Every message box, with its caption.
    struct Box {
        std::string caption, text;
        bool operator==(const Box&) const = default;
    };
    std::vector<Box> boxes;
};

// The tab list's invariants, and that its order is `model`'s; the tabs on
// `strip` and the views in `area` are exactly the listed ones.
void ExpectInvariants(const TTabList& tabs, TTabBar& strip, TViewContainer& area,
                      const std::vector<TIEWindow*>& model);
void ExpectInvariants(TMainForm& form, const std::vector<TIEWindow*>& model);

// The window as the views and tabs see it, recording what they show.
class FakeHost : public IViewHost {
public:
    void ShowAddress(const std::string& url) override { address = url; }
    std::string AddressShown(const std::string& url) const override { return url; }
    void ShowStatus(const std::string& text) override { status = text; }
    void ShowNotSecure(bool notSecure) override { this->notSecure = notSecure; }
    void SetCanGoBack(bool can) override { back = can; }
    void SetCanGoForward(bool can) override { forward = can; }
    void ShowPageTitle(const std::string& text, TTitlePlacement) override { title = text; }
    void RedrawPageTitle() override {}
    void ShowNoPage() override;
    std::string TabThemeDir() const override { return "resources/default"; }
    TColor TabTitleColor(bool selected) const override { return selected ? 0x0000FF : 0x00FF00; }
    bool TabShowsSiteIcon() const override { return showsSiteIcons; }
    TColor LoadingMarkColor() const override { return 0xFF0000; }
    bool showsSiteIcons = true;
    void AddToFavorites(TIEWindow* view) override { favorites.push_back(view); }
    // Made when first asked, in the test's data folder.
    THistory& PageHistory() override
    {
        if (!history) history = std::make_unique<THistory>(HistoryFile());
        return *history;
    }
    std::unique_ptr<THistory> history;

    std::string address, status, title;
    bool back = false, forward = false, notSecure = false;
    std::vector<TIEWindow*> favorites;
};

// A tab list of its own, in a window of its own, on a fake host: no main
// window.
class TabListOnFakeHost : public BrowsingTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The list as a short string: each view's number (in the order opened),
    // "a" when it is the active view, "s" when its tab looks selected;
    // "0 1as 2".
    std::string State();
    // Waits until closed tabs and views have been destroyed.
    bool WaitIdle();
    std::vector<TIEWindow*> Views() const;

    FakeHost host;
    TForm* window = nullptr;
    TTabBar* strip = nullptr;
    TViewContainer* area = nullptr;
    std::unique_ptr<TTabList> tabs;
    std::vector<TIEWindow*> opened;  // every view, in the order opened
};


}  // namespace test
