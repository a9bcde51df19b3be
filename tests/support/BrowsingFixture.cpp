/*
 * Builds a main window, or a bare tab list on a fake host, for tests to drive, and checks the tab
 * list's bookkeeping. SetUp prepares the engine, the error box and the theme bitmaps, and only
 * then may a test open its form. Tabs are opened through the program's own entry points, and the
 * helpers then pump or poll the main loop until a page, a window or a closed tab has settled.
 * Clicks move the real pointer first and then hand GTK button events at the place it reached.
 */
#include "support/BrowsingFixture.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>

#include <gdkmm/display.h>
#include <gdkmm/seat.h>
#include <webkit2/webkit2.h>

#include "platform/vcl/Application.h"
#include "platform/vcl/ViewContainer.h"
#include "support/Bmp.h"
#include "support/WaitUntil.h"

namespace test {

namespace {

// The engine keeps one web context, with its data folder, for the whole
// process: give it a folder that outlives every test's sandbox.
void MakeEngineContextOnce()
{
    static const TempDir engineData;
    static bool made = false;
    if (made) return;
    made = true;
    const char* old = std::getenv("XDG_DATA_HOME");
    // A copy, since the setenv below may invalidate the pointer getenv returned.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("XDG_DATA_HOME", engineData.Path().c_str(), 1);
    // The variable points at engineData just around this statement, and the temporary browser is
    // gone when it ends.
    TWebBrowser().Application();
    if (saved)
        setenv("XDG_DATA_HOME", saved->c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

// Errors escaping handlers reach the error box, as in the program.
void InstallErrorBoxOnce()
{
    // A static local is initialised once per process; the comma expression runs the call and gives
    // the flag its value.
    static const bool installed = (InstallExceptionHandler(), true);
    (void)installed;
}

}  // namespace

void BrowsingTest::SetUp()
{
    MainWindowTest::SetUp();
    // A skip in the base's SetUp returns from that function alone, so it has to be asked for here
    // before the engine is touched.
    if (IsSkipped()) return;
    MakeEngineContextOnce();
    InstallErrorBoxOnce();
    WriteTabBitmaps();
    Application().MessageSink = [this](const std::string& caption, const std::string& text) {
        boxes.push_back({caption, text});
        messages.push_back(text);
    };
}

void BrowsingTest::WriteTabBitmaps()
{
    // Found from the working directory, so a test that changes directory also changes where these
    // bitmaps are written.
    const fs::path theme = fs::current_path() / "resources" / "default";
    WriteTabBitmap(theme / "Tab.bmp", kSelectedLook, kUnshown);
    WriteTabBitmap(theme / "Tab_bg.bmp", kUnselectedLook, kUnshown);
    const TColor frames[] = {kHoverSelected, kPressedSelected, kHoverUnselected, kPressedUnselected};
    // Four frames of 6 pixels in a 24-pixel row: x = 13 gives 13 / 6 = 2, the colour
    // kHoverUnselected.
    WriteBmp(theme / "tab_close.bmp", 24, 6, [&](int x, int) { return frames[x / 6]; });
}

TMainForm& BrowsingTest::OpenForm(bool shown)
{
    Open();
    if (shown) {
        // Off the window, so that moving onto a tab always enters it.
        auto display = Gdk::Display::get_default();
        display->get_default_seat()->get_pointer()->warp(display->get_default_screen(), 0, 0);
        form->Show();
        EXPECT_TRUE(WaitUntil([&] { return form->Window().get_mapped(); }, kPageTimeout));
        Pump();
    }
    return *form;
}

std::vector<TIEWindow*> BrowsingTest::Views() const
{
    // The slots from TabCount on hold no open tab, so only the front of the list is copied. The
    // copy does not follow later changes.
    return {form->ViewList.begin(), form->ViewList.begin() + form->TabCount};
}

TIEWindow* BrowsingTest::NewTab(const std::string& url)
{
    // A new tab goes to the end: with 3 tabs open, k is 3 and the new view is ViewList[3]. The
    // check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    const int k = form->TabCount;
    form->CreateMDIChild(url);
    EXPECT_EQ(form->TabCount, k + 1) << url;
    return form->ViewList[k];
}

TIEWindow* BrowsingTest::NewBlankTab()
{
    TIEWindow* view = NewTab("about:blank");
    EXPECT_TRUE(WaitPage(view, "about:blank", "about:blank"));
    Pump();
    return view;
}

TIEWindow* BrowsingTest::NewWindowTab(TIEWindow* requester)
{
    const int k = form->TabCount;
    WebKitWebView* ppDisp = nullptr;
    bool cancel = false;
    // The handler is called directly, so no page script is needed. It must fill in ppDisp and
    // leave cancel false.
    requester->WebBrowser1NewWindow2(ppDisp, cancel);
    EXPECT_EQ(form->TabCount, k + 1);
    EXPECT_NE(ppDisp, nullptr);
    EXPECT_FALSE(cancel);
    return form->ViewList[k];
}

bool BrowsingTest::WaitPage(TIEWindow* view, const std::string& url, const std::string& title)
{
    // All three must hold in the same poll, as address, title and loading state can change at
    // different moments.
    return WaitUntil(
        [&] {
            return view->CurrentURL == url && view->Caption() == title &&
                   !webkit_web_view_is_loading(view->WebBrowser1.Application());
        },
        kPageTimeout);
}

bool BrowsingTest::WaitIdle()
{
    return WaitSettled(form->Tabs, *form->TabStrip, *form->ClientArea);
}

bool BrowsingTest::WaitSettled(const TTabList& tabs, const TTabBar& strip, const TViewContainer& area)
{
    // A closed tab leaves the count before its controls are destroyed: after closing one of 3, the
    // strip may still hold 3 controls while the count is 2.
    const auto settled = [&] {
        // A page asked whether it may be left answers first.
        for (int i = 0; i < tabs.GetTabCount(); ++i)
            if (tabs.Views()[i]->AskedToClose()) return false;
        return static_cast<int>(strip.Row().Controls().size()) == tabs.GetTabCount() &&
               static_cast<int>(area.Children().size()) == tabs.GetTabCount();
    };
    const bool done = WaitUntil(settled, 2000);
    Pump(10);
    return done;
}

void BrowsingTest::PointAt(TControl& control, int x, int y)
{
    auto window = control.Widget().get_window();
    ASSERT_TRUE(window) << "the control is not on the screen";
    int ox = 0, oy = 0;
    window->get_origin(ox, oy);
    // A widget without a window of its own reports its parent's, and its allocation is relative to
    // that. With the origin at 200, an allocation at 30 and x = 5, the pointer goes to 235.
    if (!control.Widget().get_has_window()) {
        ox += control.Widget().get_allocation().get_x();
        oy += control.Widget().get_allocation().get_y();
    }
    auto display = window->get_display();
    display->get_default_seat()->get_pointer()->warp(display->get_default_screen(), ox + x, oy + y);
    // The warp takes effect asynchronously, so a press sent before the control sees the new
    // position would carry the old one.
    ASSERT_TRUE(WaitUntil([&] { return control.PointerPos().X == x && control.PointerPos().Y == y; }, 2000));
    // Let the crossing events of the move arrive.
    Pump(20);
}

void BrowsingTest::Button(TControl& control, GdkEventType type, guint button)
{
    const TPoint at = control.PointerPos();
    GdkWindow* window = control.Widget().get_window()->gobj();
    std::unique_ptr<GdkEvent, decltype(&gdk_event_free)> event(gdk_event_new(type), gdk_event_free);
    // gdk_event_free drops a reference to the window, so the event needs one of its own.
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = at.X;
    event->button.y = at.Y;
    event->button.button = button;
    // The state tells what was held just before the event: nothing for a press, the button itself
    // for a release. Button 3 shifts by 2, giving GDK_BUTTON3_MASK.
    if (type == GDK_BUTTON_RELEASE) event->button.state = GDK_BUTTON1_MASK << (button - 1);
    gdk_event_set_device(event.get(), gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window))));
    gtk_main_do_event(event.get());
}

void BrowsingTest::Click(TControl& control, int x, int y, guint button)
{
    PointAt(control, x, y);
    Button(control, GDK_BUTTON_PRESS, button);
    Button(control, GDK_BUTTON_RELEASE, button);
}

// The size checks are ASSERTs because the loop indexes the lists and the model by them. Tabs must
// lie edge to edge at 100 pixels each, so entry 3 starts at 300.
void ExpectInvariants(const TTabList& tabs, TTabBar& strip, TViewContainer& area,
                      const std::vector<TIEWindow*>& model)
{
    const int n = tabs.GetTabCount();
    ASSERT_LE(n, 50);
    ASSERT_EQ(tabs.Tabs().size(), 50u);
    ASSERT_EQ(tabs.Views().size(), 50u);
    ASSERT_EQ(n, static_cast<int>(model.size()));
    // Compared as sets, since the order of child controls does not matter; a control left over
    // from a closed tab shows up as an extra member.
    std::set<const TControl*> listedTabs, listedViews;
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        TIEWindow* view = tabs.Views()[i];
        TTab* tab = tabs.Tabs()[i];
        ASSERT_EQ(view, model[i]);
        EXPECT_EQ(view->TabIndex, i);
        EXPECT_EQ(tab->View, view);
        EXPECT_EQ(tab->Left(), 100 * i);
        EXPECT_EQ(tab->Width(), 100);
        EXPECT_EQ(tab->Parent(), &strip.Row());
        listedTabs.insert(tab);
        listedViews.insert(view);
    }
    const auto& onStrip = strip.Row().Controls();
    EXPECT_EQ(std::set<const TControl*>(onStrip.begin(), onStrip.end()), listedTabs);
    const auto& inArea = area.Children();
    EXPECT_EQ(std::set<const TControl*>(inArea.begin(), inArea.end()), listedViews);
}

void ExpectInvariants(TMainForm& form, const std::vector<TIEWindow*>& model)
{
    ExpectInvariants(form.Tabs, *form.TabStrip, *form.ClientArea, model);
}

void FakeHost::ShowNoPage()
{
    address.clear();
    title.clear();
    status.clear();
    back = forward = false;
}

void TabListOnFakeHost::SetUp()
{
    BrowsingTest::SetUp();
    if (IsSkipped()) return;
    // The application owns the window, and the window owns the strip and the area, so destroying
    // the window is enough to release all three.
    window = TComponent::Create<TForm>(&Application());
    window->SetBounds(0, 0, 600, 400);
    strip = TComponent::Create<TTabBar>(window);
    strip->SetBounds(0, 0, 600, 20);
    strip->SetParent(window);
    area = TComponent::Create<TViewContainer>(window);
    area->SetBounds(0, 20, 600, 380);
    area->SetParent(window);
    tabs = std::make_unique<TTabList>(*window, host);
    tabs->Attach(*strip, *area);
}

void TabListOnFakeHost::TearDown()
{
    // The window is null when SetUp skipped.
    if (window) {
        // Going with the window, no view activates another.
        area->Forget();
        Application().DestroyComponent(window);
    }
    Pump(10);
    // The list outlives the window's destruction and the pump, so views going away still find it.
    tabs.reset();
    BrowsingTest::TearDown();
}

// A view's number is its index in `opened`, searched from the back: with 4 entries and a match at
// index 1, rend minus the match is 2, less 1 is 1. A view the test did not add to `opened` shows
// as -1.
std::string TabListOnFakeHost::State()
{
    std::string state;
    for (int i = 0; i < tabs->GetTabCount(); ++i) {
        TIEWindow* view = tabs->Views()[i];
        if (!state.empty()) state += ' ';
        // The newest match: a new view may take a destroyed one's address.
        state += std::to_string(opened.rend() - std::find(opened.rbegin(), opened.rend(), view) - 1);
        if (tabs->ActiveView() == view) state += 'a';
        if (tabs->Tabs()[i]->Selected) state += 's';
    }
    return state;
}

// Hides the base's version, which reads the main window's form; this fixture opens none.
bool TabListOnFakeHost::WaitIdle()
{
    return WaitSettled(*tabs, *strip, *area);
}

std::vector<TIEWindow*> TabListOnFakeHost::Views() const
{
    return {tabs->Views().begin(), tabs->Views().begin() + tabs->GetTabCount()};
}

}  // namespace test
