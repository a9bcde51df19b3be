// How a tab looks and answers the mouse, read from its pixels: the slices
// of the tab bitmaps, the close mark on hover and press, and the close area
// judged on the pointer's real position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Bmp.h"
#include "support/BrowsingFixture.h"
#include "support/RealInput.h"
#include "support/WaitUntil.h"

using namespace test;

namespace {

// Colours are read from tab.Canvas(), which shows the last paint and not the state as it stands. A
// test that expects a repaint after real pointer input therefore polls with WaitUntil.
class TabLooks : public BrowsingTest {
protected:
    // The colour of the close mark's square at (88, 8), or 0 (a colour no
    // tab bitmap has) when its pixels are not all alike.
    TColor CloseMark(TTab& tab)
    {
        // The first pixel is the reference for the whole 6 by 6 block, x 88 to 93 and y 8 to 13. A
        // mark that is only partly drawn gives 0, which equals none of the expected colours, so a
        // wait on this value goes on.
        const TColor c = tab.Canvas().Pixel(88, 8);
        for (int y = 8; y < 14; ++y)
            for (int x = 88; x < 94; ++x)
                if (tab.Canvas().Pixel(x, y) != c) return 0;
        return c;
    }
    // Moves the pointer off every tab, onto the empty part of the strip.
    void PointAway() { PointAt(*form->TabStrip, 800, 10); }
};

TEST_F(TabLooks, SelectedAndUnselectedTabsAreSlicedFromTheirBitmaps)
{
    OpenForm();
    // The tab opened last is the selected one, so index 0 shows the unselected bitmap and index 1
    // the selected one.
    NewBlankTab();
    NewBlankTab();
    const struct {
        int index;
        bool selected;
        TabLook look;
    } cases[] = {
        {0, false, kUnselectedLook},
        {1, true, kSelectedLook},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        TTab& tab = *form->TabList[c.index];
        EXPECT_EQ(tab.Selected, c.selected);
        // Rows count from 0, so a height of 41 makes 40 the last row read below.
        ASSERT_EQ(tab.Height(), 41);
        // Below the title's rows, down to the tab's last row.
        for (int row : {0, 3, 22, 40}) {
            SCOPED_TRACE(row);
            EXPECT_EQ(LookOf(tab, row), c.look);
            // Column 1 must already be fill, so the left slice is at most one pixel wide. Column
            // 98 bounds the right slice in the same way.
            EXPECT_EQ(tab.Canvas().Pixel(1, row), c.look.fill);
            EXPECT_EQ(tab.Canvas().Pixel(98, row), c.look.fill);
        }
    }
}

TEST_F(TabLooks, PointerOverATabShowsTheCloseMarkOfItsLookUntilItLeaves)
{
    OpenForm(true);
    NewBlankTab();
    NewBlankTab();
    const struct {
        int index;
        TColor mark;
        TColor fill;
    } cases[] = {
        {0, kHoverUnselected, kUnselectedLook.fill},
        {1, kHoverSelected, kSelectedLook.fill},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        TTab& tab = *form->TabList[c.index];
        PointAt(tab, 40, 12);
        EXPECT_TRUE(WaitUntil([&] { return CloseMark(tab) == c.mark; }, 2000));
        // Columns 87 and 94 are the direct neighbours of the square at 88 to 93. Fill in both
        // shows that the mark is no wider than its six pixels.
        EXPECT_EQ(tab.Canvas().Pixel(87, 10), c.fill);
        EXPECT_EQ(tab.Canvas().Pixel(94, 10), c.fill);
        PointAway();
        // Off the tab, the square must go back to plain fill: the mark is gone, not just changed
        // to another one.
        EXPECT_TRUE(WaitUntil([&] { return CloseMark(tab) == c.fill; }, 2000));
    }
}

TEST_F(TabLooks, APressInTheCloseAreaShowsThePressedMark)
{
    OpenForm(true);
    NewBlankTab();
    NewBlankTab();
    // The area starts at x 86: a press there shows the pressed mark, while one at 85 leaves the
    // hover mark as it was.
    const struct {
        const char* name;
        int index;
        int x;
        guint button;
        TColor mark;
    } cases[] = {
        {"left on the selected tab", 1, 90, 1, kPressedSelected},
        {"left on an unselected tab", 0, 90, 1, kPressedUnselected},
        {"left at the close area's edge", 0, 86, 1, kPressedUnselected},
        {"left just outside the close area", 0, 85, 1, kHoverUnselected},
        {"left far from it", 1, 10, 1, kHoverSelected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTab& tab = *form->TabList[c.index];
        PointAt(tab, c.x, 15);
        const TColor hover = tab.Selected ? kHoverSelected : kHoverUnselected;
        // Waiting for the hover mark proves that the pointer's move has reached the tab. Without
        // it the press could be judged while the move was still on its way.
        ASSERT_TRUE(WaitUntil([&] { return CloseMark(tab) == hover; }, 2000));
        Button(tab, GDK_BUTTON_PRESS, c.button);
        // Read with no wait: the pressed mark has to be painted by the time Button() returns.
        EXPECT_EQ(CloseMark(tab), c.mark);
        // Released away from the tab: no click.
        PointAway();
        Button(tab, GDK_BUTTON_RELEASE, c.button);
    }
    // No case may have closed a tab. The table's indexes also rely on this, as the same two tabs
    // serve all five cases.
    EXPECT_EQ(form->TabCount, 2);
}

TEST_F(TabLooks, ARightPressInTheCloseAreaShowsThePressedMarkThenTheMenuAndClosesNothing)
{
    OpenForm(true);
    NewBlankTab();
    TIEWindow* view = NewBlankTab();
    TTab& tab = *TabOf(view);
    PointAt(tab, 92, 10);
    Button(tab, GDK_BUTTON_PRESS, 3);
    // The mark is read between press and release, because the menu is expected only once the
    // button is up.
    EXPECT_EQ(CloseMark(tab), kPressedSelected);
    Button(tab, GDK_BUTTON_RELEASE, 3);
    EXPECT_TRUE(tab.TabMenu->Widget().get_visible());
    // The menu is taken down and the events are run before the final checks, so they see the form
    // at rest.
    tab.TabMenu->Widget().popdown();
    Pump();
    EXPECT_EQ(form->TabCount, 2);
    EXPECT_FALSE(view->Closing());
    EXPECT_EQ(form->ActiveView(), view);
    ExpectInvariants(*form, Views());
}

TEST_F(TabLooks, AClickRightOfX85ClosesTheTabAndOneLeftOfItActivatesIt)
{
    OpenForm(true);
    // Only x decides: 85 activates at both y 2 and y 18, and 86 closes at both. The points 0 and
    // 99 cover the far ends.
    const struct {
        int x, y;
        bool closes;
    } cases[] = {
        {85, 2, false}, {86, 2, true}, {85, 18, false}, {86, 18, true}, {99, 10, true}, {0, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        // Each case starts with three tabs and the last one active, so the click on tab 0 meets an
        // unselected tab.
        for (int i = 0; i < 3; ++i) NewBlankTab();
        const std::vector<TIEWindow*> v = Views();
        ASSERT_EQ(form->ActiveView(), v[2]);

        Click(*form->TabList[0], c.x, c.y);
        ASSERT_TRUE(WaitIdle());
        if (c.closes) {
            ExpectInvariants(*form, {v[1], v[2]});
            // Closing a tab that is not selected must leave the active view alone.
            EXPECT_EQ(form->ActiveView(), v[2]);
            EXPECT_EQ(LookOf(*TabOf(v[2])), kSelectedLook);
        } else {
            ExpectInvariants(*form, v);
            EXPECT_EQ(form->ActiveView(), v[0]);
            EXPECT_TRUE(v[0]->IsActiveView);
            EXPECT_FALSE(v[2]->IsActiveView);
            const bool selected[] = {true, false, false};
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(TabOf(v[i])->Selected, selected[i]) << i;
                EXPECT_EQ(LookOf(*TabOf(v[i])), selected[i] ? kSelectedLook : kUnselectedLook) << i;
            }
        }
        PointAway();
        // Tab 0 is kept here and closed next, which empties the strip. Tabs left over would shift
        // Views(), and v[2] would no longer be the newest tab in the next case.
        form->CloseOtherTabs(0);
        form->TabList[0]->CloseTab();
        ASSERT_TRUE(WaitIdle());
    }
}

TEST_F(TabLooks, ANewBitmapShowsOnlyAtTheTabsNextPaint)
{
    OpenForm(true);
    TTab& tab = *TabOf(NewBlankTab());
    // Paints still due from opening the tab are let through first. One that came after
    // SetImageFile() would pick up the new bitmap early.
    Pump();
    const TabLook other{0x102030, 0x405060, 0x708090};
    // Column 0 is left, column 18 is right and 1 to 17 are fill. Three different colours let
    // LookOf() tell the slices apart.
    WriteBmp("resources/default/Other.bmp", 19, 45, [&](int x, int) {
        return x == 0 ? other.left : x == 18 ? other.right : other.fill;
    });
    tab.SetImageFile("resources/default/Other.bmp");
    // An unwanted repaint gets 200 ms to show itself before the old look is confirmed.
    Pump(200);
    EXPECT_EQ(LookOf(tab), kSelectedLook);
    tab.Invalidate();
    EXPECT_TRUE(WaitUntil([&] { return LookOf(tab) == other; }, 2000));
}

}  // namespace

namespace {
// The toolkit's complaints while it lives: a widget drawn before it has its
// place is one.
class ToolkitComplaints {
public:
    // GLib keeps `this` as the handler's user data and passes it to Record, so the object has to
    // stay at its address until the destructor removes the handler.
    ToolkitComplaints()
        : handler_(g_log_set_handler("Gtk", GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING), Record, this))
    {
    }
    ~ToolkitComplaints() { g_log_remove_handler("Gtk", handler_); }
    const std::vector<std::string>& Seen() const { return seen_; }

private:
    // Static, because GLib calls a plain function pointer. The object comes back through `self`.
    static void Record(const gchar*, GLogLevelFlags, const gchar* message, gpointer self)
    {
        static_cast<ToolkitComplaints*>(self)->seen_.emplace_back(message);
    }
    // Declared before handler_, so the list exists before the handler that fills it is installed.
    std::vector<std::string> seen_;
    guint handler_;
};
}  // namespace

// Choosing tabs with the pointer draws no view before it has its place.
TEST_F(TabLooks, ChoosingTabsDrawsNoViewBeforeItHasItsPlace)
{
    OpenForm(true);
    for (int i = 0; i < 3; ++i) NewBlankTab();
    const ToolkitComplaints complaints;
    // The third tab is active at the start, so each click in 0, 1, 2, 0 goes to a tab that is not
    // the current one.
    for (int i : {0, 1, 2, 0}) {
        ClickAt(*form->TabList[i], 20, 10);
        EXPECT_TRUE(WaitUntil([&] { return form->ActiveView() == form->ViewList[i]; }, kPageTimeout));
        // Draws that follow the switch run here, so their complaints are in the list before it is
        // checked.
        Pump(100);
    }
    // front() is evaluated only when the check fails, that is, when the list has an entry.
    EXPECT_TRUE(complaints.Seen().empty()) << complaints.Seen().front();
}
