// The tab strip: a double click on its own part asks for a new tab; when
// the tabs do not fit, the active tab is brought into view, the wheel
// scrolls, marks show where more tabs lie, a tab scrolled into view answers
// clicks; a middle click closes a tab and a tab's tooltip gives its whole
// title. All through real input on the test display.
#include <gtest/gtest.h>

#include <gdk/gdk.h>
#include <gtkmm.h>

#include "controls/TabBar.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "support/Bmp.h"
#include "support/BrowsingFixture.h"
#include "support/HttpServer.h"
#include "support/RealInput.h"
#include "support/Screen.h"
#include "support/WaitUntil.h"

using namespace test;

namespace {

// A strip of its own in a window of its own: no main window, no tabs.
class TabBarAlone : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_DISPLAY();
        window = TComponent::Create<TForm>(&Application());
        window->SetBounds(0, 0, 600, 40);
        strip = TComponent::Create<TTabBar>(window);
        strip->SetBounds(0, 0, 600, 20);
        WriteSolidBmp(dir / "TabBar.bmp", 8, 20, 0x808080);
        strip->SetImageFile(dir / "TabBar.bmp");
        strip->SetParent(window);
        window->Show();
        ASSERT_TRUE(WaitUntil([&] { return strip->Showing() && window->Window().get_mapped(); }, 5000));
    }
    void TearDown() override
    {
        if (window) Application().DestroyComponent(window);
    }
    TempDir dir;
    TForm* window = nullptr;
    TTabBar* strip = nullptr;
};

TEST_F(TabBarAlone, ADoubleClickWithAnyButtonAsksForANewTabAndASingleClickDoesNot)
{
    // Without a handler a double click does nothing.
    DoubleClickAt(*strip, 300, 10);
    SettleInput();
    std::vector<TObject*> asked;
    strip->OnNewTab = [&](TObject* sender) { asked.push_back(sender); };
    for (unsigned button : {1u, 2u, 3u}) {
        SCOPED_TRACE(button);
        WaitOutDoubleClick();
        ClickAt(*strip, 300, 10, button);
        SettleInput();
        EXPECT_TRUE(asked.empty());
        WaitOutDoubleClick();
        DoubleClickAt(*strip, 450, 5, button);
        EXPECT_TRUE(WaitUntil([&] { return asked.size() == 1; }, 2000));
        SettleInput();
        EXPECT_EQ(asked, std::vector<TObject*>{strip}) << "once, from the strip";
        asked.clear();
    }
}

class TabStrip : public BrowsingTest {
protected:
    // Opens blank tabs until there are `count`, keeping their views.
    void OpenTabs(int count)
    {
        while (static_cast<int>(v.size()) < count) v.push_back(NewBlankTab());
    }
    // Whether the screen shows the whole of tab `i` with the selected or
    // unselected look: its fill at both ends, above the title.
    bool TabShows(int i, const TabLook& look)
    {
        TTab& tab = *form->TabList[i];
        return WaitUntil(
            [&] {
                Pump(10);
                return ScreenPixel(tab, 2, 2) == look.fill && ScreenPixel(tab, 97, 2) == look.fill;
            },
            2000);
    }
    // Where tab `i` lies on the strip.
    int StripLeft(int i) const { return form->TabList[i]->OffsetIn(form->TabStrip).X; }
    // Waits until the strip shows a mark at its left end or not, and at its
    // right end or not: a mark is a change to the strip's own picture.
    bool Marks(bool left, bool right)
    {
        TTabBar& strip = *form->TabStrip;
        TBitmap bitmap;
        bitmap.LoadFromFile(strip.ImageFile());
        TCanvas picture;
        picture.SetSize(strip.Width(), strip.Height());
        picture.StretchDraw(strip.ClientRect(), bitmap);
        const auto markAt = [&](int x) {
            const int y = strip.Height() / 2;
            return strip.Canvas().Pixel(x, y) != picture.Pixel(x, y);
        };
        return WaitUntil(
            [&] {
                Pump(10);
                return markAt(5) == left && markAt(strip.Width() - 7) == right;
            },
            2000);
    }

    std::vector<TIEWindow*> v;
};

TEST_F(TabStrip, TabsThatFitKeepTheirPlacesWithNoMarks)
{
    OpenForm(true);
    OpenTabs(8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(StripLeft(i), 100 * i);
    EXPECT_EQ(form->TabStrip->ScrollOffset(), 0);
    EXPECT_TRUE(Marks(false, false));
    ExpectInvariants(*form, v);
}

TEST_F(TabStrip, TheActiveTabIsBroughtIntoViewAndShows)
{
    OpenForm(true);
    const int stripWidth = form->TabStrip->Width();
    for (int count : {10, 15}) {
        SCOPED_TRACE(count);
        OpenTabs(count);
        const int last = count - 1;
        EXPECT_EQ(form->ActiveView(), v[last]);
        EXPECT_LE(StripLeft(last) + 100, stripWidth);
        EXPECT_GE(StripLeft(last), 0);
        EXPECT_TRUE(TabShows(last, kSelectedLook));
        // More tabs lie to the left only.
        EXPECT_TRUE(Marks(true, false));
    }
    // The model keeps its places whatever the scroll.
    ExpectInvariants(*form, v);
}

TEST_F(TabStrip, TheWheelScrollsAndAClickedTabScrolledIntoViewBecomesActive)
{
    OpenForm(true);
    OpenTabs(15);
    TTabBar& strip = *form->TabStrip;
    const int end = strip.ScrollOffset();
    ASSERT_GT(end, 0);

    // Up over the strip's own picture and over a tab: towards the first tab.
    WheelAt(*form->TabList[14], 50, 10, -2);
    EXPECT_TRUE(WaitUntil([&] { return strip.ScrollOffset() == end - 200; }, 2000));
    WheelAt(strip, strip.Width() / 2, 10, -20);
    EXPECT_TRUE(WaitUntil([&] { return strip.ScrollOffset() == 0; }, 2000));
    EXPECT_TRUE(Marks(false, true));
    EXPECT_TRUE(TabShows(0, kUnselectedLook));

    // The first tab, scrolled back into view, takes a real click.
    ClickAt(*form->TabList[1], 40, 10);
    EXPECT_TRUE(WaitUntil([&] { return form->ActiveView() == v[1]; }, 2000));
    EXPECT_TRUE(TabShows(1, kSelectedLook));

    // Down again stops at the last tab.
    WheelAt(strip, strip.Width() / 2, 10, 20);
    EXPECT_TRUE(WaitUntil([&] { return strip.ScrollOffset() == end; }, 2000));
    EXPECT_TRUE(Marks(true, false));
    ExpectInvariants(*form, v);
}

TEST_F(TabStrip, ClosingTabsLetsTheRestFitAgain)
{
    OpenForm(true);
    OpenTabs(10);
    ASSERT_GT(form->TabStrip->ScrollOffset(), 0);
    for (int i = 0; i < 2; ++i) {
        form->TabList[form->TabCount - 1]->CloseTab();
        ASSERT_TRUE(WaitIdle());
    }
    v.resize(8);
    EXPECT_EQ(form->TabStrip->ScrollOffset(), 0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(StripLeft(i), 100 * i);
    EXPECT_TRUE(TabShows(0, form->ActiveView() == v[0] ? kSelectedLook : kUnselectedLook));
    ExpectInvariants(*form, v);
}

TEST_F(TabStrip, AMiddleClickClosesTheTabUnderThePointer)
{
    OpenForm(true);
    OpenTabs(3);
    ClickAt(*form->TabList[1], 40, 10, 2);
    ASSERT_TRUE(WaitIdle());
    ExpectInvariants(*form, {v[0], v[2]});
    EXPECT_EQ(form->ActiveView(), v[2]);
}

// A visible tooltip window whose text is `text`.
bool TooltipShows(const std::string& text)
{
    std::function<bool(Gtk::Widget&)> holds = [&](Gtk::Widget& w) {
        if (auto* label = dynamic_cast<Gtk::Label*>(&w); label && label->get_text() == text) return true;
        if (auto* box = dynamic_cast<Gtk::Container*>(&w))
            for (Gtk::Widget* child : box->get_children())
                if (holds(*child)) return true;
        return false;
    };
    for (Gtk::Window* window : Gtk::Window::list_toplevels())
        if (window->get_visible() && window->get_type_hint() == Gdk::WINDOW_TYPE_HINT_TOOLTIP && holds(*window))
            return true;
    return false;
}

TEST_F(TabStrip, ATabsTooltipGivesItsWholeTitle)
{
    const std::string title = "A title far too long for a tab & its hundred pixels";
    HttpServer server({{"/long", HttpResponse::Html("<title>A title far too long for a tab &amp; its hundred "
                                                     "pixels</title>")}});
    OpenForm(true);
    TIEWindow* view = NewTab(server.Url("/long"));
    ASSERT_TRUE(WaitPage(view, server.Url("/long"), title));
    MovePointer(*TabOf(view), 30, 10);
    MovePointer(*TabOf(view), 32, 11);
    EXPECT_TRUE(WaitUntil([&] { return TooltipShows(title); }, 5000));
}

}  // namespace
