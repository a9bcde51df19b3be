// The frame of the borderless main window: dragging the toolbar moves the
// window, dragging its edges, the side bars or the footer resizes it (the
// window manager runs both loops), the caption buttons minimise the program,
// maximise or restore the window and close it, and every change of size
// places the width-dependent controls again.
#include <climits>

#include "app/MAIN.h"
#include "browsing/CHILDWIN.h"
#include "platform/WindowLock.h"

namespace {

// The commands the frame sends: a resize is SC_SIZE plus the edge.
constexpr unsigned kLeft = TForm::SC_SIZE + 1, kRight = TForm::SC_SIZE + 2, kTop = TForm::SC_SIZE + 3,
                   kTopLeft = TForm::SC_SIZE + 4, kTopRight = TForm::SC_SIZE + 5, kBottom = TForm::SC_SIZE + 6,
                   kBottomLeft = TForm::SC_SIZE + 7, kBottomRight = TForm::SC_SIZE + 8,
                   kMove = TForm::SC_MOVE + 2;

// One bound of a zone: `perW` times the window's width plus `px`.
struct Bound {
    int perW, px;
    int At(int W) const { return perW * W + px; }
};
constexpr Bound L(int px) { return {0, px}; }   // from the left
constexpr Bound R(int px) { return {1, px}; }   // from the right: W + px
constexpr Bound kLow{0, INT_MIN}, kHigh{0, INT_MAX};

// A rectangle of pointer positions, every bound inclusive.
struct Zone {
    Bound x0, x1, y0, y1;
    bool Contains(int X, int Y, int W) const
    {
        return x0.At(W) <= X && X <= x1.At(W) && y0.At(W) <= Y && Y <= y1.At(W);
    }
};
constexpr Zone Cols(Bound x0, Bound x1) { return {x0, x1, kLow, kHigh}; }
constexpr Zone Rows(Bound y0, Bound y1) { return {kLow, kHigh, y0, y1}; }
constexpr Zone kAnywhere{kLow, kHigh, kLow, kHigh};

struct CommandZone {
    Zone zone;
    unsigned command;
    bool sizing;  // sets FrameSizing before the command
};
struct CursorZone {
    Zone zone;
    TCursor cursor;
};

// The toolbar and Panel4. The corner commands reach further down than the
// corner cursors, and the top right cursor further left than its command.
constexpr CommandZone kTopCommands[] = {
    {{L(0), L(5), L(0), L(10)}, kTopLeft, true},
    {{R(-10), R(0), L(0), L(10)}, kTopRight, true},
    {Cols(R(-10), R(0)), kRight, true},
    {Cols(L(0), L(5)), kLeft, true},
    {Rows(L(0), L(5)), kTop, true},
    {kAnywhere, kMove, false},
};
constexpr CursorZone kTopCursors[] = {
    {{L(0), L(5), L(0), L(5)}, crSizeNWSE},
    {{R(-20), R(0), L(0), L(5)}, crSizeNESW},
    {Cols(R(-10), R(0)), crSizeWE},
    {Cols(L(0), L(5)), crSizeWE},
    {Rows(L(0), L(5)), crSizeNS},
};

// The footer; Y counts from its top edge, so 15 to 25 is its lower part.
constexpr CommandZone kFooterCommands[] = {
    {{R(-10), R(0), L(15), L(25)}, kBottomRight, true},
    {Cols(R(-10), R(0)), kRight, true},
    {{L(0), L(10), L(15), L(25)}, kBottomLeft, true},
    {Cols(L(0), L(10)), kLeft, true},
    {Rows(L(15), L(25)), kBottom, true},
};
constexpr CursorZone kFooterCursors[] = {
    {{R(-10), R(0), L(15), L(25)}, crSizeNWSE},
    {Cols(R(-10), R(0)), crSizeWE},
    {{L(0), L(10), L(15), L(25)}, crSizeNESW},
    {Cols(L(0), L(10)), crSizeWE},
    {Rows(L(15), L(25)), crSizeNS},
};

// The first row whose zone holds (X, Y), or null.
template <class Row, size_t N>
const Row* FirstMatch(const Row (&table)[N], int X, int Y, int W)
{
    for (const Row& row : table)
        if (row.zone.Contains(X, Y, W)) return &row;
    return nullptr;
}

// Without the left button the cursor goes back to the default before the
// zone's own is set.
void ResetCursor(TControl* control)
{
    if (control->Cursor() != crDefault) control->SetCursor(crDefault);
}

}  // namespace

void TMainForm::BindFrameHandlers()
{
    ToolBarPanel->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { ToolBarMouseMove(s, sh, x, y); };
    ToolBarPanel->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        ToolBarMouseDown(s, b, sh, x, y);
    };
    MinimizeButton->OnMouseEnter = [this](TObject*) { MinimizeButton->ShowHighlight(); };
    MinimizeButton->OnMouseLeave = [this](TObject*) { MinimizeButton->ShowNormal(); };
    MinimizeButton->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
        MinimizeButton->ShowNormal();
    };
    // Minimising acts on the release of a press that began on the button.
    MinimizeButton->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) {
        SendSysCommand(SC_MINIMIZE);
    };
    MaximizeButton->OnMouseEnter = [this](TObject*) { MaximizeButton->ShowHighlight(); };
    MaximizeButton->OnMouseLeave = [this](TObject*) { MaximizeButton->ShowNormal(); };
    MaximizeButton->OnMouseDown = [this](TObject* s, TMouseButton, TShiftState, int, int) {
        MaximizeButtonMouseDown(s);
    };
    CloseButton->OnMouseEnter = [this](TObject*) { CloseButton->ShowHighlight(); };
    CloseButton->OnMouseLeave = [this](TObject*) { CloseButton->ShowNormal(); };
    CloseButton->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { Close(); };
}

void TMainForm::StartFrameCommand(unsigned command, bool sizing, int X, int Y)
{
    ReleaseCapture();
    if (sizing) FrameSizing = true;
    SendSysCommand(command, X, Y);
}

void TMainForm::PointerOverFrame()
{
    FrameSizing = false;
    UnlockWindowUpdate();
}

void TMainForm::TopAreaMouseMove(TControl* area, TShiftState Shift, int X, int Y)
{
    const int W = Width();
    if (Shift & ssLeft) {
        const CommandZone* row = FirstMatch(kTopCommands, X, Y, W);
        StartFrameCommand(row->command, row->sizing, X, Y);
    } else {
        PointerOverFrame();
        ResetCursor(area);
    }
    // After a command the loop has ended: the cursor follows where it began.
    if (const CursorZone* row = FirstMatch(kTopCursors, X, Y, W)) area->SetCursor(row->cursor);
}

void TMainForm::ToolBarMouseMove(TObject*, TShiftState Shift, int X, int Y)
{
    TopAreaMouseMove(ToolBarPanel, Shift, X, Y);
}

void TMainForm::Panel4MouseMove(TObject*, TShiftState Shift, int X, int Y)
{
    TopAreaMouseMove(Panel4, Shift, X, Y);
}

void TMainForm::SideBarMouseMove(TShiftState Shift, unsigned command, int X, int Y)
{
    if (Shift & ssLeft)
        StartFrameCommand(command, true, X, Y);
    else
        PointerOverFrame();
}

void TMainForm::Image5MouseMove(TObject*, TShiftState Shift, int X, int Y)
{
    SideBarMouseMove(Shift, kLeft, X, Y);
}

void TMainForm::Image6MouseMove(TObject*, TShiftState Shift, int X, int Y)
{
    SideBarMouseMove(Shift, kRight, X, Y);
}

void TMainForm::Image7MouseMove(TObject*, TShiftState Shift, int X, int Y)
{
    const int W = Width();
    if (Shift & ssLeft) {
        // The footer's upper middle part starts nothing.
        if (const CommandZone* row = FirstMatch(kFooterCommands, X, Y, W))
            StartFrameCommand(row->command, true, X, Y);
        else
            ReleaseCapture();
        return;
    }
    PointerOverFrame();
    ResetCursor(Image7);
    if (const CursorZone* row = FirstMatch(kFooterCursors, X, Y, W)) Image7->SetCursor(row->cursor);
}

void TMainForm::Label3MouseMove(TObject*, TShiftState Shift, int X, int Y)
{
    if (Shift & ssLeft) StartFrameCommand(kMove, false, X, Y);
}

// A double click marks the window minimised without changing it: the layout
// runs, and until the next real change of size the window counts as
// minimised (the maximise button then maximises).
void TMainForm::ToolBarMouseDown(TObject*, TMouseButton, TShiftState Shift, int, int)
{
    if (Shift & ssDouble) SendSizeNotification(SIZE_MINIMIZED);
}

void TMainForm::MaximizeButtonMouseDown(TObject*)
{
    if (WindowState() == TWindowState::wsMaximized)
        Restore();
    else
        Maximize();
    const int W = Width();
    MinimizeButton->SetLeft(W - 110);
    MaximizeButton->SetLeft(W - 70);
    CloseButton->SetLeft(W - 30);
}

// While the frame resizes the window, the page does not redraw at every
// step: the first layout pass, the pointer crossing the frame without a
// button, or Timer1's tick lets it draw again.
void TMainForm::FormCanResize(TObject*, int&, int&, bool& Resize)
{
    TIEWindow* view = ActiveView();
    if (!view || !FrameSizing || !Resize) return;
    LockWindowUpdate(view->WebBrowser1.Widget());
    Timer1->SetEnabled(true);
}

void TMainForm::FormResize(TObject*)
{
    ApplyWidthLayout();
    UnlockWindowUpdate();
}

void TMainForm::WMSyscommand(unsigned command, bool& Handled)
{
    switch (command & 0xFFF0) {
    case SC_MINIMIZE: {
        // The window that followed this program's gets the foreground.
        const TWindowHandle next = WindowBelow(*this);
        MinimizeApplication();
        SetForeWnd(next);
        Handled = true;
        break;
    }
    case SC_RESTORE:
        Restore();
        Handled = true;
        break;
    default: break;
    }
}
