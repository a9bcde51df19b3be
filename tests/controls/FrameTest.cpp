// The frame of the borderless main window: the zones of the toolbar, side
// bars and footer, on a fake window and on the main window, moves and
// resizes by real drags under a window manager,
// the caption buttons, the toolbar's double click, sizes a window manager
// refuses, and the page kept still while the frame resizes.
#include <gtest/gtest.h>

#include <glibmm/main.h>
#include <optional>
#include <tuple>

#include "browsing/CHILDWIN.h"
#include "controls/Frame.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/WindowLock.h"
#include "support/MainWindow.h"
#include "support/RealInput.h"
#include "support/Screen.h"
#include "support/WaitUntil.h"
#include "support/WindowManager.h"

using namespace test;

namespace {

constexpr unsigned kLeft = 61441, kRight = 61442, kTop = 61443, kTopLeft = 61444, kTopRight = 61445,
                   kBottom = 61446, kBottomLeft = 61447, kBottomRight = 61448, kMove = 61458;
constexpr int W = 872;  // the main window's width at start

class Frame : public MainWindowTest {
protected:
    // Opens the main window with the system commands it sends recorded
    // instead of carried out.
    TMainForm& OpenRecording()
    {
        TMainForm& f = *Open();
        f.OnSysCommand = [this](unsigned code, bool& handled) {
            sent.push_back(code);
            handled = true;
        };
        return f;
    }
    // The toolbar, and Panel4 beneath it, follow the same rules.
    static std::vector<std::pair<std::string, TControl*>> TopAreas(TMainForm& f)
    {
        return {{"ToolBarPanel", f.ToolBarPanel}, {"Panel4", f.Panel4}};
    }
    std::vector<unsigned> sent;
};

// Under a window manager, shown and managed.
class FrameOnDesktop : public Frame {
protected:
    void SetUp() override
    {
        Frame::SetUp();
        if (!wm.Running()) GTEST_SKIP() << "needs a window manager (openbox)";
    }
    TMainForm& ShowOnDesktop()
    {
        TMainForm& f = *Open();
        EXPECT_TRUE(ShowManaged(f));
        return f;
    }
    // The form holds what X reports, and the layout pass followed it.
    void ExpectFormFollowsTheWindow(TMainForm& f)
    {
        const ScreenGeometry real = GeometryOf(f.Window());
        EXPECT_EQ(f.Left(), real.x);
        EXPECT_EQ(f.Top(), real.y);
        EXPECT_EQ(f.Width(), real.width);
        EXPECT_EQ(f.Height(), real.height);
        EXPECT_EQ(f.Addressbar->Width(), real.width - 425);
        EXPECT_EQ(f.SearchBar->Left(), real.width - 123);
        EXPECT_EQ(f.SearchBack->Left(), real.width - 150);
        EXPECT_EQ(f.MinimizeButton->Left(), real.width - 110);
        EXPECT_EQ(f.MaximizeButton->Left(), real.width - 70);
        EXPECT_EQ(f.CloseButton->Left(), real.width - 30);
        EXPECT_EQ(f.Label2->Top(), real.height - 22);
    }
    bool Iconified(TMainForm& f)
    {
        auto window = f.Window().get_window();
        return window && (window->get_state() & Gdk::WINDOW_STATE_ICONIFIED);
    }
    WindowManager wm;
};

}  // namespace

// ---- The zones, on a fake window ----------------------------------------------

namespace {

// A window of any size that records what the frame asks of it.
struct FakeFrameHost : IFrameHost {
    int FrameWidth() const override { return width; }
    int FrameHeight() const override { return height; }
    void FrameCommand(unsigned command, int, int) override { commands.push_back(command); }
    void LockView() override { locked = true; }
    void UnlockView() override { locked = false; }
    void LayOut() override { ++layouts; }

    int width = 500, height = 300;
    std::vector<unsigned> commands;
    bool locked = false;
    int layouts = 0;
};

}  // namespace

// The spec's boundary points of the toolbar's and the footer's zones, on a
// window narrower than the main window's first size: the zones follow the
// window's width. No display is needed.
TEST(FrameZones, CommandAndCursorAtTheBoundariesFollowTheWindowsSize)
{
    FakeFrameHost host;
    TFrame frame(host, nullptr);
    const int w = host.width;
    constexpr TCursor kBefore = crHandPoint;  // what the part shows before the move
    enum Part { Top, Footer };
    struct Case {
        Part part;
        TShiftState shift;
        int x, y;
        std::optional<unsigned> command;
        TCursor cursor;  // after the move
        bool sizing;     // after the move, from false
    };
    const Case cases[] = {
        // A press at (3, 8) resizes by the top left corner, though the cursor
        // there is the horizontal one; at (W-15, 2) by the top edge, though
        // the cursor there is the top right one.
        {Top, ssLeft, 3, 8, kTopLeft, crSizeWE, true},
        {Top, 0, 3, 8, {}, crSizeWE, false},
        {Top, ssLeft, w - 15, 2, kTop, crSizeNESW, true},
        {Top, 0, w - 15, 2, {}, crSizeNESW, false},
        {Top, ssLeft, 5, 10, kTopLeft, crSizeWE, true},
        {Top, ssLeft, 6, 10, kMove, kBefore, false},
        {Top, ssLeft, w - 10, 0, kTopRight, crSizeNESW, true},
        {Top, ssLeft, w - 10, 11, kRight, crSizeWE, true},
        {Top, ssLeft, w - 11, 11, kMove, kBefore, false},
        {Top, ssLeft, w, 74, kRight, crSizeWE, true},
        {Top, ssLeft, 0, 74, kLeft, crSizeWE, true},
        {Top, ssLeft, 250, 5, kTop, crSizeNS, true},
        {Top, ssLeft, 250, 6, kMove, kBefore, false},
        {Top, 0, 0, 0, {}, crSizeNWSE, false},
        {Top, 0, w - 20, 5, {}, crSizeNESW, false},
        {Top, 0, w - 20, 6, {}, crDefault, false},
        {Top, 0, 250, 40, {}, crDefault, false},
        // The footer: its upper middle starts nothing, its lower part resizes.
        {Footer, ssLeft, 250, 5, {}, kBefore, false},
        {Footer, ssLeft, 250, 14, {}, kBefore, false},
        {Footer, ssLeft, 250, 15, kBottom, kBefore, true},
        {Footer, ssLeft, 250, 25, kBottom, kBefore, true},
        {Footer, ssLeft, 250, 26, {}, kBefore, false},
        {Footer, ssLeft, 5, 20, kBottomLeft, kBefore, true},
        {Footer, ssLeft, 10, 5, kLeft, kBefore, true},
        {Footer, ssLeft, 11, 20, kBottom, kBefore, true},
        {Footer, ssLeft, w - 10, 25, kBottomRight, kBefore, true},
        {Footer, ssLeft, w - 5, 5, kRight, kBefore, true},
        {Footer, 0, 250, 5, {}, crDefault, false},
        {Footer, 0, 250, 20, {}, crSizeNS, false},
        {Footer, 0, 5, 20, {}, crSizeNESW, false},
        {Footer, 0, w, 20, {}, crSizeNWSE, false},
        {Footer, 0, w - 5, 5, {}, crSizeWE, false},
    };
    for (const Case& c : cases) {
        const std::string where = std::string(c.part == Top ? "toolbar" : "footer") + (c.shift ? " pressed" : "") +
                                  " (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
        host.commands.clear();
        frame.FrameSizing = false;
        host.locked = true;
        const TCursor after = c.part == Top ? frame.TopAreaMove(c.shift, c.x, c.y, kBefore)
                                            : frame.FooterMove(c.shift, c.x, c.y, kBefore);
        EXPECT_EQ(host.commands, c.command ? std::vector<unsigned>{*c.command} : std::vector<unsigned>{}) << where;
        EXPECT_EQ(after, c.cursor) << where;
        EXPECT_EQ(frame.FrameSizing, c.sizing) << where;
        // Crossing the frame without the button lets the page draw again.
        EXPECT_EQ(host.locked, c.shift != 0) << where;
    }
}

TEST(FrameZones, ThePageIsHeldOnlyWhileTheFrameSizesAndTheLayoutPassLetsItGo)
{
    FakeFrameHost host;
    TFrame frame(host, nullptr);
    int w = 0, h = 0;
    for (const auto& [sizing, resize, locks] : {std::tuple{false, true, false}, std::tuple{true, false, false},
                                                std::tuple{true, true, true}}) {
        host.locked = false;
        frame.FrameSizing = sizing;
        bool proposed = resize;
        frame.FormCanResize(nullptr, w, h, proposed);
        EXPECT_EQ(host.locked, locks) << sizing << resize;
        EXPECT_EQ(proposed, resize) << "never cleared";
    }
    frame.FormResize(nullptr);
    EXPECT_EQ(host.layouts, 1);
    EXPECT_FALSE(host.locked);
    EXPECT_TRUE(frame.FrameSizing) << "a resize's end does not end the sizing";
}

// ---- The zones, through the bound handlers ----------------------------------

TEST_F(Frame, TopAreaCommandsFirstMatchWithInclusiveBounds)
{
    TMainForm& f = OpenRecording();
    ASSERT_EQ(f.Width(), W);
    struct Case {
        int x, y;
        unsigned command;
        bool sizing;
    };
    const Case cases[] = {
        {0, 0, kTopLeft, true},      {5, 10, kTopLeft, true},        {3, 8, kTopLeft, true},
        {6, 10, kMove, false},       {6, 5, kTop, true},             {W - 10, 0, kTopRight, true},
        {W, 10, kTopRight, true},    {W - 15, 2, kTop, true},        {W - 11, 10, kMove, false},
        {W - 10, 11, kRight, true},  {W, 74, kRight, true},          {W + 1, 40, kMove, false},
        {0, 11, kLeft, true},        {5, 74, kLeft, true},           {-1, 40, kMove, false},
        {300, 0, kTop, true},        {300, 5, kTop, true},           {300, 6, kMove, false},
        {300, -1, kMove, false},     {400, 40, kMove, false},
    };
    for (const auto& [name, area] : TopAreas(f)) {
        for (const Case& c : cases) {
            for (bool before : {false, true}) {
                sent.clear();
                f.Frame.FrameSizing = before;
                area->OnMouseMove(area, ssLeft, c.x, c.y);
                const std::string where = name + " (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
                EXPECT_EQ(sent, std::vector<unsigned>{c.command}) << where;
                // A move leaves FrameSizing as it was.
                EXPECT_EQ(f.Frame.FrameSizing, c.sizing || before) << where;
            }
        }
    }
}

TEST_F(Frame, TopAreaCursorsDifferFromItsCommands)
{
    TMainForm& f = OpenRecording();
    struct Case {
        int x, y;
        TCursor cursor;
    };
    // Without a button the cursor goes back to the default where no zone
    // matches.
    const Case cases[] = {
        {0, 0, crSizeNWSE},     {5, 5, crSizeNWSE},    {3, 8, crSizeWE},     {6, 5, crSizeNS},
        {W - 15, 2, crSizeNESW}, {W - 20, 5, crSizeNESW}, {W, 0, crSizeNESW}, {W - 21, 5, crSizeNS},
        {W - 20, 6, crDefault}, {W - 10, 6, crSizeWE}, {W, 74, crSizeWE},     {W - 11, 40, crDefault},
        {2, 40, crSizeWE},      {300, 0, crSizeNS},    {300, 6, crDefault},   {W + 1, 40, crDefault},
    };
    for (const auto& [name, area] : TopAreas(f)) {
        for (const Case& c : cases) {
            area->SetCursor(crSizeNS);
            f.Frame.FrameSizing = true;
            area->OnMouseMove(area, 0, c.x, c.y);
            EXPECT_EQ(area->Cursor(), c.cursor) << name << " (" << c.x << ", " << c.y << ")";
            EXPECT_FALSE(f.Frame.FrameSizing);
        }
    }
    EXPECT_TRUE(sent.empty());
    // With the button held the cursor follows the same zones after the
    // command, and stays as it was where none matches.
    for (const auto& [x, y, cursor] : {std::tuple{3, 8, crSizeWE}, std::tuple{400, 40, crSizeNESW}}) {
        f.ToolBarPanel->SetCursor(crSizeNESW);
        f.ToolBarPanel->OnMouseMove(f.ToolBarPanel, ssLeft, x, y);
        EXPECT_EQ(f.ToolBarPanel->Cursor(), cursor) << x << ", " << y;
    }
}

TEST_F(Frame, FooterCommandsAndCursors)
{
    TMainForm& f = OpenRecording();
    struct Case {
        int x, y;
        std::optional<unsigned> command;
        TCursor cursor;  // without a button
    };
    const Case cases[] = {
        {500, 5, {}, crDefault},           {500, 14, {}, crDefault},
        {500, 15, kBottom, crSizeNS},      {500, 20, kBottom, crSizeNS},
        {500, 25, kBottom, crSizeNS},      {500, 26, {}, crDefault},
        {5, 20, kBottomLeft, crSizeNESW},  {10, 15, kBottomLeft, crSizeNESW},
        {11, 20, kBottom, crSizeNS},       {5, 5, kLeft, crSizeWE},
        {0, 30, kLeft, crSizeWE},          {W - 10, 20, kBottomRight, crSizeNWSE},
        {W, 25, kBottomRight, crSizeNWSE}, {W - 5, 5, kRight, crSizeWE},
        {W - 11, 20, kBottom, crSizeNS},   {W + 1, 20, kBottom, crSizeNS},
    };
    for (const Case& c : cases) {
        const std::string where = "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
        sent.clear();
        f.Frame.FrameSizing = false;
        f.Image7->SetCursor(crSizeWE);
        f.Image7->OnMouseMove(f.Image7, ssLeft, c.x, c.y);
        EXPECT_EQ(sent, c.command ? std::vector<unsigned>{*c.command} : std::vector<unsigned>{}) << where;
        EXPECT_EQ(f.Frame.FrameSizing, c.command.has_value()) << where;
        EXPECT_EQ(f.Image7->Cursor(), crSizeWE) << where << ": a press leaves the cursor alone";
        f.Image7->OnMouseMove(f.Image7, 0, c.x, c.y);
        EXPECT_EQ(f.Image7->Cursor(), c.cursor) << where;
        EXPECT_FALSE(f.Frame.FrameSizing) << where;
    }
}

TEST_F(Frame, SideBarsResizeByTheirEdgeAndTheTitleMoves)
{
    TMainForm& f = OpenRecording();
    struct Case {
        TControl* control;
        TShiftState shift;
        std::vector<unsigned> commands;
        bool sizingBefore, sizingAfter;
    };
    const Case cases[] = {
        {f.Image5, ssLeft, {kLeft}, false, true},  {f.Image5, 0, {}, true, false},
        {f.Image6, ssLeft, {kRight}, false, true}, {f.Image6, 0, {}, true, false},
        {f.Label3, ssLeft, {kMove}, false, false}, {f.Label3, ssLeft, {kMove}, true, true},
        {f.Label3, 0, {}, true, true},
    };
    for (const Case& c : cases) {
        sent.clear();
        f.Frame.FrameSizing = c.sizingBefore;
        c.control->OnMouseMove(c.control, c.shift, 1, 200);
        EXPECT_EQ(sent, c.commands) << c.control->Name() << " shift " << c.shift;
        EXPECT_EQ(f.Frame.FrameSizing, c.sizingAfter) << c.control->Name() << " shift " << c.shift;
        EXPECT_EQ(c.control->Cursor(), c.control == f.Label3 ? crDefault : crSizeWE);
    }
}

// ---- The page kept still while the frame resizes ----------------------------

TEST_F(Frame, CanResizeLocksTheActiveBrowserOnlyWhileTheFrameSizes)
{
    TMainForm& f = *Open();
    f.Show();
    int w = f.Width(), h = f.Height();
    bool resize = true;
    f.Frame.FrameSizing = true;
    f.OnCanResize(&f, w, h, resize);
    EXPECT_FALSE(WindowUpdateLocked()) << "no view, nothing to lock";
    EXPECT_FALSE(f.Timer1->Enabled());

    f.CreateMDIChild("about:blank");
    TIEWindow* view = f.ActiveView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return view->WebBrowser1.Application() && view->Showing(); }, 5000));
    Pump(100);
    struct Case {
        bool sizing, resize, locks;
    };
    for (const Case& c : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
        f.Frame.FrameSizing = c.sizing;
        resize = c.resize;
        f.OnCanResize(&f, w, h, resize);
        EXPECT_EQ(WindowUpdateLocked(view->WebBrowser1.Widget()), c.locks);
        EXPECT_EQ(f.Timer1->Enabled(), c.locks);
        EXPECT_EQ(resize, c.resize) << "never cleared";
    }
    // Timer1's tick is the last of the three releases.
    EXPECT_TRUE(WaitUntil([] { return !WindowUpdateLocked(); }, 3000));
    EXPECT_FALSE(f.Timer1->Enabled());
}

// Toolbar places lie below the address box, which covers the toolbar's
// middle from y 33 to 47 and takes the pointer there. Each place is reached
// in one jump, with nothing after it: the move that crosses into the frame
// must reach the frame on its own.
TEST_F(Frame, APointerCrossingTheFrameWithoutAButtonReleasesTheLock)
{
    TMainForm& f = *Open();
    f.Show();
    ASSERT_TRUE(WaitUntil([&] { return f.Window().get_mapped(); }, 5000));
    Pump(100);
    struct Place {
        const char* what;
        TControl* control;
        int x, y;
    };
    for (const Place& p : {Place{"toolbar", f.ToolBarPanel, 400, 65}, Place{"left bar", f.Image5, 1, 200},
                           Place{"right bar", f.Image6, 0, 300}, Place{"footer", f.Image7, 500, 5}}) {
        MovePointer(*f.Panel2, 60, 200);
        LockWindowUpdate(f.Panel2->Widget());
        f.Frame.FrameSizing = true;
        ASSERT_TRUE(WindowUpdateLocked());
        MovePointer(*p.control, p.x, p.y);
        EXPECT_TRUE(WaitUntil([&] { return !WindowUpdateLocked() && !f.Frame.FrameSizing; }, 3000)) << p.what;
    }
    // The footer's lower middle shows the vertical sizing cursor, its upper
    // middle the default one.
    MovePointer(*f.Image7, 500, 20);
    EXPECT_TRUE(WaitUntil([&] { return f.Image7->Cursor() == crSizeNS; }, 3000));
    MovePointer(*f.Image7, 500, 5);
    EXPECT_TRUE(WaitUntil([&] { return f.Image7->Cursor() == crDefault; }, 3000));
}

TEST_F(Frame, ToolBarDoubleClickRecordsMinimisedAndRunsTheLayoutPass)
{
    TMainForm& f = OpenRecording();
    f.RecordWindowState(TWindowState::wsMaximized);
    f.Addressbar->SetWidth(1);
    f.ToolBarPanel->OnMouseDown(f.ToolBarPanel, TMouseButton::mbLeft, ssLeft, 400, 40);
    EXPECT_EQ(f.WindowState(), TWindowState::wsMaximized) << "a single press does nothing";
    EXPECT_EQ(f.Addressbar->Width(), 1);
    f.ToolBarPanel->OnMouseDown(f.ToolBarPanel, TMouseButton::mbRight, ssRight | ssDouble, 400, 40);
    EXPECT_EQ(f.WindowState(), TWindowState::wsMinimized);
    EXPECT_EQ(f.Addressbar->Width(), W - 425) << "the layout pass ran";
    EXPECT_EQ(f.Width(), W) << "the window did not change";
    // Recorded minimised, the maximise button maximises rather than restores.
    f.MaximizeButton->OnMouseDown(f.MaximizeButton, TMouseButton::mbLeft, ssLeft, 2, 2);
    EXPECT_EQ(f.WindowState(), TWindowState::wsMaximized);
    EXPECT_TRUE(sent.empty());
}

// ---- The caption buttons and the layout pass, through their handlers ----------

TEST_F(Frame, MaximiseTogglesAndKeepsTheCaptionButtonsAtTheRightEdge)
{
    TMainForm& f = *Open();
    f.Show();
    for (TWindowState expected : {TWindowState::wsMaximized, TWindowState::wsNormal}) {
        f.MaximizeButton->OnMouseDown(f.MaximizeButton, TMouseButton::mbLeft, ssLeft, 2, 2);
        EXPECT_EQ(f.WindowState(), expected);
        EXPECT_EQ(f.MinimizeButton->Left(), f.Width() - 110);
        EXPECT_EQ(f.MaximizeButton->Left(), f.Width() - 70);
        EXPECT_EQ(f.CloseButton->Left(), f.Width() - 30);
    }
}

TEST_F(Frame, MinimiseActsOnTheReleaseAndCloseOnThePress)
{
    TMainForm& f = *Open();
    f.Show();
    f.MinimizeButton->OnMouseDown(f.MinimizeButton, TMouseButton::mbLeft, ssLeft, 2, 2);
    EXPECT_EQ(f.WindowState(), TWindowState::wsNormal);
    f.MinimizeButton->OnMouseUp(f.MinimizeButton, TMouseButton::mbLeft, 0, 2, 2);
    EXPECT_EQ(f.WindowState(), TWindowState::wsMinimized);
    f.SendSysCommand(TForm::SC_RESTORE);
    EXPECT_EQ(f.WindowState(), TWindowState::wsNormal);
    f.CloseButton->OnMouseDown(f.CloseButton, TMouseButton::mbLeft, ssLeft, 2, 2);
    EXPECT_TRUE(Application().Terminated());
    EXPECT_EQ(IniSectionText(ReadFile("setting.ini"), "Theme"), "[Theme]\r\nDir=default\r\n");
}

TEST_F(Frame, AChangeOfSizePlacesTheWidthDependentControls)
{
    TMainForm& f = *Open();
    f.Label3->SetCaption(std::string(10, 'x'));
    f.SetBounds(f.Left(), f.Top(), 1000, 700);
    struct Figure {
        const char* what;
        int actual, expected;
    };
    const Figure figures[] = {
        {"Addressbar width", f.Addressbar->Width(), 575},
        {"AddressBack width", f.AddressBack->Width(), 600},
        {"SearchBar left", f.SearchBar->Left(), 877},
        {"SearchBack left", f.SearchBack->Left(), 850},
        {"SearchIcon left", f.SearchIcon->Left(), 855},
        {"CloseButton left", f.CloseButton->Left(), 970},
        {"Label2 top", f.Label2->Top(), 678},
        {"Label3 left", f.Label3->Left(), 495},
        {"toolbar width", f.ToolBarPanel->Width(), 1000},
        {"footer top", f.Image7->Top(), 675},
    };
    for (const Figure& fig : figures) EXPECT_EQ(fig.actual, fig.expected) << fig.what;
}

// ---- On a desktop, by real input ---------------------------------------------

TEST_F(FrameOnDesktop, DragsMoveAndResizeTheWindowAndTheLayoutFollows)
{
    TMainForm& f = ShowOnDesktop();
    struct Drag {
        const char* what;
        TControl* control;
        int x, y, dx, dy;
        // How the window's left, top, width and height change, per pixel of
        // the drag the window manager saw.
        int left, top, width, height;
        bool sizing;
    };
    const Drag drags[] = {
        {"move by the toolbar", f.ToolBarPanel, 400, 65, 60, 50, 1, 1, 0, 0, false},
        {"right side bar", f.Image6, 1, 200, 80, 0, 0, 0, 1, 0, true},
        {"footer's lower part", f.Image7, 500, 20, 0, 60, 0, 0, 0, 1, true},
        {"top left corner", f.ToolBarPanel, 3, 8, -40, -30, 1, 1, -1, -1, true},
    };
    for (const Drag& d : drags) {
        f.Frame.FrameSizing = false;
        MovePointer(*d.control, d.x, d.y);
        const ScreenGeometry before = GeometryOf(f.Window());
        DragFrom(*d.control, d.x, d.y, d.dx, d.dy);
        // The window manager's loop starts at the first step of the drag.
        const int sx = d.dx - DragFirstStep(d.dx), sy = d.dy - DragFirstStep(d.dy);
        const ScreenGeometry expected{before.x + d.left * sx, before.y + d.top * sy, before.width + d.width * sx,
                                      before.height + d.height * sy};
        EXPECT_TRUE(WaitUntil([&] { return GeometryOf(f.Window()) == expected && f.Width() == expected.width &&
                                           f.Height() == expected.height && f.Left() == expected.x &&
                                           f.Top() == expected.y; },
                              5000))
            << d.what << ": at " << GeometryOf(f.Window()).x << ", " << GeometryOf(f.Window()).y << " size "
            << GeometryOf(f.Window()).width << " x " << GeometryOf(f.Window()).height << "; form " << f.Left() << ", "
            << f.Top() << " " << f.Width() << " x " << f.Height();
        ExpectFormFollowsTheWindow(f);
        EXPECT_EQ(f.Frame.FrameSizing, d.sizing) << d.what;
    }
    // Shown again, the window stays where the user put it.
    const ScreenGeometry placed = GeometryOf(f.Window());
    f.Show();
    Pump(200);
    EXPECT_EQ(GeometryOf(f.Window()), placed);
}

// Narrower than 425 pixels the address box has no width: nothing of it
// shows, where a window of a pixel would leave a sliver over the bar behind.
TEST_F(FrameOnDesktop, BelowItsRoomTheAddressBoxLeavesNoSliver)
{
    TMainForm& f = ShowOnDesktop();
    // A colour the bar has nowhere, so that any pixel of the box shows.
    f.Addressbar->SetColors(0x00FF00, clBlack);
    f.Addressbar->SetFocus();
    f.Addressbar->SetText("http://127.0.0.1/");
    for (const int width : {300, 425, 426}) {
        SCOPED_TRACE(width);
        const ScreenGeometry before = GeometryOf(f.Window());
        const int dx = width - before.width;
        MovePointer(*f.Image6, 1, 200);
        DragFrom(*f.Image6, 1, 200, dx + DragFirstStep(dx), 0);
        ASSERT_TRUE(WaitUntil([&] { return f.Width() == width; }, 5000)) << f.Width();
        Pump(300);
        // Not one pixel of the box shows where it would start.
        for (int y = 0; width <= 425 && y < f.Addressbar->Height(); ++y)
            EXPECT_NE(ScreenPixel(*f.ToolBarPanel, f.Addressbar->Left(), f.Addressbar->Top() + y), 0x00FF00u)
                << "row " << y;
        EXPECT_EQ(f.Addressbar->Width() > 0, width > 425);
    }
}

TEST_F(FrameOnDesktop, ResizeFreezesThePageAndTheLayoutPassReleasesIt)
{
    TMainForm& f = ShowOnDesktop();
    f.CreateMDIChild("about:blank");
    TIEWindow* view = f.ActiveView();
    ASSERT_TRUE(WaitUntil([&] { return view->WebBrowser1.Application() && view->Showing(); }, 5000));
    Pump(200);
    // What each layout pass finds on entry and leaves behind.
    int passes = 0, lockedOnEntry = 0, lockedOnExit = 0;
    bool timerRan = false;
    auto resize = f.OnResize;
    f.OnResize = [&](TObject* s) {
        ++passes;
        lockedOnEntry += WindowUpdateLocked(view->WebBrowser1.Widget());
        timerRan = timerRan || f.Timer1->Enabled();
        resize(s);
        lockedOnExit += WindowUpdateLocked();
    };
    // Sampled all through the drag, also inside the window manager's loop.
    bool lockedAnyTime = false;
    auto sample = Glib::signal_timeout().connect(
        [&] {
            lockedAnyTime = lockedAnyTime || WindowUpdateLocked();
            return true;
        },
        2);

    DragFrom(*f.ToolBarPanel, 400, 65, 40, 30);
    EXPECT_EQ(passes, 0) << "a move changes no size";
    EXPECT_FALSE(lockedAnyTime) << "a move never freezes the page";

    DragFrom(*f.Image6, 1, 200, 60, 0);
    sample.disconnect();
    EXPECT_GT(passes, 0);
    EXPECT_EQ(lockedOnEntry, passes) << "every step of the resize found the page frozen";
    EXPECT_EQ(lockedOnExit, 0) << "and the layout pass released it";
    EXPECT_TRUE(timerRan);
    EXPECT_TRUE(f.Frame.FrameSizing) << "until the pointer crosses the frame again";
    f.OnResize = resize;
}

TEST_F(FrameOnDesktop, CaptionButtonsMaximiseRestoreMinimiseAndRestoreAgain)
{
    OtherProgramWindow other(40, 40);
    ASSERT_NE(other.Handle(), 0u) << "xmessage did not start";
    TMainForm& f = ShowOnDesktop();
    const ScreenGeometry normal = GeometryOf(f.Window());
    const ScreenGeometry screen{0, 0, f.Window().get_screen()->get_width(), f.Window().get_screen()->get_height()};

    struct Step {
        TWindowState state;
        ScreenGeometry geometry;
    };
    for (const Step& s : {Step{TWindowState::wsMaximized, screen}, Step{TWindowState::wsNormal, normal}}) {
        ClickAt(*f.MaximizeButton, 9, 3);
        EXPECT_TRUE(WaitUntil([&] { return GeometryOf(f.Window()) == s.geometry && f.Width() == s.geometry.width; },
                              5000))
            << "width " << GeometryOf(f.Window()).width;
        EXPECT_EQ(f.WindowState(), s.state);
        ExpectFormFollowsTheWindow(f);
    }

    // Minimise acts on the release, and the window beneath takes the
    // foreground.
    MovePointer(*f.MinimizeButton, 9, 3);
    PressButton();
    EXPECT_FALSE(Iconified(f));
    ReleaseButton();
    EXPECT_TRUE(WaitUntil([&] { return Iconified(f); }, 5000));
    EXPECT_EQ(f.WindowState(), TWindowState::wsMinimized);
    EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == other.Handle(); }, 5000));

    f.SendSysCommand(TForm::SC_RESTORE);
    EXPECT_TRUE(WaitUntil([&] { return !Iconified(f) && f.Window().get_mapped(); }, 5000));
    Pump(200);
    EXPECT_EQ(f.WindowState(), TWindowState::wsNormal);
    EXPECT_EQ(GeometryOf(f.Window()), normal);
}

TEST_F(FrameOnDesktop, CloseButtonEndsTheProgramOnThePress)
{
    TMainForm& f = ShowOnDesktop();
    MovePointer(*f.CloseButton, 9, 3);
    PressButton();
    EXPECT_TRUE(Application().Terminated());
    ReleaseButton();
    EXPECT_EQ(IniSectionText(ReadFile("setting.ini"), "Theme"), "[Theme]\r\nDir=default\r\n");
}

TEST_F(FrameOnDesktop, ToolBarDoubleClickRecordsMinimisedSoMaximiseKeepsTheWindowMaximised)
{
    TMainForm& f = ShowOnDesktop();
    const ScreenGeometry normal = GeometryOf(f.Window());
    ClickAt(*f.MaximizeButton, 9, 3);
    ASSERT_TRUE(WaitUntil([&] { return f.WindowState() == TWindowState::wsMaximized && f.Width() > normal.width; },
                          5000));
    Pump(200);
    const ScreenGeometry maximised = GeometryOf(f.Window());

    f.Addressbar->SetWidth(1);
    DoubleClickAt(*f.ToolBarPanel, 400, 65);
    EXPECT_EQ(f.WindowState(), TWindowState::wsMinimized);
    EXPECT_EQ(f.Addressbar->Width(), maximised.width - 425) << "the layout pass ran";
    Pump(200);
    EXPECT_EQ(GeometryOf(f.Window()), maximised) << "the window did not change";
    EXPECT_EQ(f.WindowState(), TWindowState::wsMinimized);

    ClickAt(*f.MaximizeButton, 9, 3);
    Pump(300);
    EXPECT_EQ(f.WindowState(), TWindowState::wsMaximized);
    EXPECT_EQ(GeometryOf(f.Window()), maximised) << "maximised, not restored";

    // The restore command brings it back to its normal size.
    f.SendSysCommand(TForm::SC_RESTORE);
    EXPECT_TRUE(WaitUntil([&] { return GeometryOf(f.Window()) == normal; }, 5000));
}

// A maximised window keeps the size the window manager gave it whatever the
// program asks: the form takes the real size back, and the layout pass runs
// for it.
TEST_F(FrameOnDesktop, ASizeTheWindowManagerRefusesLeavesTheFormAtTheRealSize)
{
    TMainForm& f = ShowOnDesktop();
    const int screenW = f.Window().get_screen()->get_width(), screenH = f.Window().get_screen()->get_height();
    ClickAt(*f.MaximizeButton, 9, 3);
    ASSERT_TRUE(WaitUntil([&] { return GeometryOf(f.Window()) == ScreenGeometry{0, 0, screenW, screenH} &&
                                       f.Width() == screenW; },
                          5000));
    Pump(200);
    f.SetBounds(f.Left(), f.Top(), 700, 500);
    EXPECT_TRUE(WaitUntil([&] { return f.Width() == screenW && f.Height() == screenH; }, 5000))
        << "form " << f.Width() << " x " << f.Height() << ", window " << GeometryOf(f.Window()).width << " x "
        << GeometryOf(f.Window()).height;
    Pump(300);
    EXPECT_EQ(GeometryOf(f.Window()), (ScreenGeometry{0, 0, screenW, screenH})) << "refused";
    // The layout pass placed the controls for the real size.
    ExpectFormFollowsTheWindow(f);
    EXPECT_EQ(f.WindowState(), TWindowState::wsMaximized);
}
