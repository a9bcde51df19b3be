#include "controls/Frame.h"

#include "controls/HitZones.h"
#include "controls/ToolBarItem.h"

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

// The cursor after a move: the first cursor zone's, or, where none holds
// the pointer, the default without the left button and `cursor` with it.
template <std::size_t N>
TCursor CursorAfter(const CursorZone (&zones)[N], TShiftState Shift, int X, int Y, int W, int H, TCursor cursor)
{
    if (const CursorZone* row = FirstMatch(zones, X, Y, W, H)) return row->cursor;
    return Shift & ssLeft ? cursor : crDefault;
}

void SetCursorOf(TObject* Sender, TCursor cursor)
{
    auto* part = static_cast<TControl*>(Sender);
    if (part->Cursor() != cursor) part->SetCursor(cursor);
}

}  // namespace

TFrame::TFrame(IFrameHost& host, TForm* window) : host_(host), window_(window) {}

void TFrame::SetCaptionButtons(TToolBarItem* minimize, TToolBarItem* maximize, TToolBarItem* close)
{
    minimize_ = minimize;
    maximize_ = maximize;
    close_ = close;
}

void TFrame::PlaceCaptionButtons()
{
    const int W = host_.FrameWidth();
    minimize_->SetLeft(W - 110);
    maximize_->SetLeft(W - 70);
    close_->SetLeft(W - 30);
}

void TFrame::StartFrameCommand(unsigned command, bool sizing, int X, int Y)
{
    ReleaseCapture();
    if (sizing) FrameSizing = true;
    host_.FrameCommand(command, X, Y);
}

void TFrame::PointerOverFrame()
{
    FrameSizing = false;
    host_.UnlockView();
}

TCursor TFrame::TopAreaMove(TShiftState Shift, int X, int Y, TCursor cursor)
{
    const int W = host_.FrameWidth(), H = host_.FrameHeight();
    if (Shift & ssLeft) {
        const CommandZone* row = FirstMatch(kTopCommands, X, Y, W, H);
        // A resize, unlike a move, marks the frame sizing.
        StartFrameCommand(row->command, row->command != kMove, X, Y);
    } else {
        PointerOverFrame();
    }
    // After a command the loop has ended: the cursor follows where it began.
    return CursorAfter(kTopCursors, Shift, X, Y, W, H, cursor);
}

TCursor TFrame::FooterMove(TShiftState Shift, int X, int Y, TCursor cursor)
{
    const int W = host_.FrameWidth(), H = host_.FrameHeight();
    if (Shift & ssLeft) {
        // The footer's upper middle part starts nothing.
        if (const CommandZone* row = FirstMatch(kFooterCommands, X, Y, W, H))
            StartFrameCommand(row->command, true, X, Y);
        else
            ReleaseCapture();
        return cursor;
    }
    PointerOverFrame();
    return CursorAfter(kFooterCursors, Shift, X, Y, W, H, cursor);
}

void TFrame::ToolBarMouseMove(TObject* Sender, TShiftState Shift, int X, int Y)
{
    SetCursorOf(Sender, TopAreaMove(Shift, X, Y, static_cast<TControl*>(Sender)->Cursor()));
}

void TFrame::Panel4MouseMove(TObject* Sender, TShiftState Shift, int X, int Y)
{
    ToolBarMouseMove(Sender, Shift, X, Y);
}

void TFrame::SideBarMouseMove(TShiftState Shift, unsigned command, int X, int Y)
{
    if (Shift & ssLeft)
        StartFrameCommand(command, true, X, Y);
    else
        PointerOverFrame();
}

void TFrame::Image5MouseMove(TObject*, TShiftState Shift, int X, int Y) { SideBarMouseMove(Shift, kLeft, X, Y); }

void TFrame::Image6MouseMove(TObject*, TShiftState Shift, int X, int Y) { SideBarMouseMove(Shift, kRight, X, Y); }

void TFrame::Image7MouseMove(TObject* Sender, TShiftState Shift, int X, int Y)
{
    SetCursorOf(Sender, FooterMove(Shift, X, Y, static_cast<TControl*>(Sender)->Cursor()));
}

void TFrame::Label3MouseMove(TObject*, TShiftState Shift, int X, int Y)
{
    if (Shift & ssLeft) StartFrameCommand(kMove, false, X, Y);
}

// The layout runs, and until the next real change of size the window
// counts as minimised (the maximise button then maximises).
void TFrame::ToolBarMouseDown(TObject*, TMouseButton, TShiftState Shift, int, int)
{
    if (Shift & ssDouble) window_->SendSizeNotification(TForm::SIZE_MINIMIZED);
}

void TFrame::CaptionButtonMouseEnter(TObject* Sender) { static_cast<TToolBarItem*>(Sender)->ShowHighlight(); }

void TFrame::CaptionButtonMouseLeave(TObject* Sender) { static_cast<TToolBarItem*>(Sender)->ShowNormal(); }

void TFrame::MinimizeButtonMouseDown(TObject*, TMouseButton, TShiftState, int, int) { minimize_->ShowNormal(); }

// Minimising acts on the release of a press that began on the button.
void TFrame::MinimizeButtonMouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    host_.FrameCommand(TForm::SC_MINIMIZE, 0, 0);
}

void TFrame::MaximizeButtonMouseDown(TObject*, TMouseButton, TShiftState, int, int)
{
    if (window_->WindowState() == TWindowState::wsMaximized)
        window_->Restore();
    else
        window_->Maximize();
    PlaceCaptionButtons();
}

// Closing may ask first (downloads on their way).
void TFrame::CloseButtonMouseDown(TObject*, TMouseButton, TShiftState, int, int)
{
    close_->RunDialogOfPress([this] { window_->Close(); });
}

// While the frame resizes the window, the page does not redraw at every
// step: the first layout pass, the pointer crossing the frame without a
// button, or a moment passing lets it draw again.
void TFrame::FormCanResize(TObject*, int&, int&, bool& Resize)
{
    if (FrameSizing && Resize) host_.LockView();
}

void TFrame::FormResize(TObject*)
{
    host_.LayOut();
    host_.UnlockView();
}

void TFrame::WMSyscommand(unsigned command, bool& Handled)
{
    switch (command & 0xFFF0) {
    case TForm::SC_MINIMIZE: {
        // The window that followed this program's gets the foreground.
        const TWindowHandle next = WindowBelow(*window_);
        MinimizeApplication();
        ActivateWindow(next);
        Handled = true;
        break;
    }
    case TForm::SC_RESTORE:
        window_->Restore();
        Handled = true;
        break;
    default: break;
    }
}
