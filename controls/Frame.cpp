// The frame of the borderless main window: dragging the toolbar moves the
// window, dragging its edges, the side bars or the footer resizes it (the
// window manager runs both loops), the caption buttons minimise the program,
// maximise or restore the window and close it, and every change of size
// places the width-dependent controls again.
#include "app/MAIN.h"
#include "browsing/CHILDWIN.h"
#include "controls/HitZones.h"
#include "platform/WindowLock.h"

namespace {

using namespace hitzones;

// The toolbar and Panel4. The corner commands reach further down than the
// corner cursors, and the top right cursor further left than its command.
constexpr CommandZone kTopCommands[] = {
    {{L(0), L(5), L(0), L(10)}, kTopLeft},
    {{R(-10), R(0), L(0), L(10)}, kTopRight},
    {Cols(R(-10), R(0)), kRight},
    {Cols(L(0), L(5)), kLeft},
    {Rows(L(0), L(5)), kTop},
    {kAnywhere, kMove},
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
    {{R(-10), R(0), L(15), L(25)}, kBottomRight},
    {Cols(R(-10), R(0)), kRight},
    {{L(0), L(10), L(15), L(25)}, kBottomLeft},
    {Cols(L(0), L(10)), kLeft},
    {Rows(L(15), L(25)), kBottom},
};
constexpr CursorZone kFooterCursors[] = {
    {{R(-10), R(0), L(15), L(25)}, crSizeNWSE},
    {Cols(R(-10), R(0)), crSizeWE},
    {{L(0), L(10), L(15), L(25)}, crSizeNESW},
    {Cols(L(0), L(10)), crSizeWE},
    {Rows(L(15), L(25)), crSizeNS},
};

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
    // Closing may ask first (downloads on their way).
    CloseButton->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
        RunDialogOfButton(*CloseButton, [this] { Close(); });
    };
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
        const CommandZone* row = FirstMatch(kTopCommands, X, Y, W, Height());
        // A resize, unlike a move, marks the frame sizing.
        StartFrameCommand(row->command, row->command != kMove, X, Y);
    } else {
        PointerOverFrame();
        ResetCursor(area);
    }
    // After a command the loop has ended: the cursor follows where it began.
    if (const CursorZone* row = FirstMatch(kTopCursors, X, Y, W, Height())) area->SetCursor(row->cursor);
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
        if (const CommandZone* row = FirstMatch(kFooterCommands, X, Y, W, Height()))
            StartFrameCommand(row->command, true, X, Y);
        else
            ReleaseCapture();
        return;
    }
    PointerOverFrame();
    ResetCursor(Image7);
    if (const CursorZone* row = FirstMatch(kFooterCursors, X, Y, W, Height())) Image7->SetCursor(row->cursor);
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
