#pragma once
// A main window with tabs of its own: a theme whose tab bitmaps have colours
// a test can tell apart, helpers to open tabs and wait for their pages, and
// a real pointer to click tabs with.
#include <gdk/gdk.h>
#include <ostream>
#include <string>
#include <vector>

#include "browsing/CHILDWIN.h"
#include "browsing/Tab.h"
#include "support/MainWindow.h"
#include "support/RunScript.h"

namespace test {

constexpr int kPageTimeout = 10000;

// The three parts of a tab's look, as a tab shows them.
struct TabLook {
    TColor left, fill, right;
    bool operator==(const TabLook&) const = default;
};
void PrintTo(const TabLook& look, std::ostream* os);
// What `tab`'s canvas shows at column 0, in the middle and at column 99,
// below the title; `row` picks another row.
TabLook LookOf(TTab& tab, int row = 30);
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
// the strip and the views in the view area are exactly the listed ones.
void ExpectInvariants(TMainForm& form, const std::vector<TIEWindow*>& model);


}  // namespace test
