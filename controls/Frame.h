#pragma once
// The frame of the borderless main window: dragging the toolbar moves the
// window, dragging its edges, the side bars or the footer resizes it (the
// window manager runs both loops), the caption buttons minimise the program,
// maximise or restore the window and close it, and every change of size
// places the width-dependent controls again. The window's parts bind their
// events to the handlers here; the window itself is reached through its
// IFrameHost, and for its states through the form it is.
#include "controls/FrameHost.h"
#include "platform/vcl/Form.h"

class TToolBarItem;

class TFrame {
public:
    // `window` is the form framed; null where only the zones are used.
    TFrame(IFrameHost& host, TForm* window);

    // A resize started from the frame is under way: true from the moment
    // one is started until the pointer next crosses the frame without the
    // left button. A move never sets it.
    bool FrameSizing = false;

    // The caption buttons, once the window has made them.
    void SetCaptionButtons(TToolBarItem* minimize, TToolBarItem* maximize, TToolBarItem* close);
    // Places them 110, 70 and 30 pixels left of the window's right edge.
    void PlaceCaptionButtons();

    // A move over the toolbar, or Panel4 beneath it: with the left button
    // held, the command of the first zone that holds the pointer starts; a
    // resize marks the frame sizing. Without it the frame is not sizing any
    // more and the page may redraw. Returns the cursor the part shows after
    // the move, given `cursor`, the one it shows before.
    TCursor TopAreaMove(TShiftState Shift, int X, int Y, TCursor cursor);
    // The same for the footer, by its own zones; Y counts from its top
    // edge. A press where no zone is starts nothing and leaves the cursor.
    TCursor FooterMove(TShiftState Shift, int X, int Y, TCursor cursor);

    // The handlers of the window's parts. The mouse moves set the cursor
    // of the Sender, the part moved over.
    void ToolBarMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    // Panel4 shares the toolbar's zones.
    void Panel4MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    // The side bars: with the left button held they resize by their edge.
    void Image5MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Image6MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Image7MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Label3MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    // A double click marks the window minimised without changing it.
    void ToolBarMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Each caption button lights up under the pointer.
    void CaptionButtonMouseEnter(TObject* Sender);
    void CaptionButtonMouseLeave(TObject* Sender);
    void MinimizeButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void MinimizeButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void MaximizeButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void CloseButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // The window's own events.
    void FormCanResize(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize);
    void FormResize(TObject* Sender);
    void WMSyscommand(unsigned command, bool& Handled);

private:
    // Releases the capture and has the window manager run a move or resize.
    void StartFrameCommand(unsigned command, bool sizing, int X, int Y);
    // The pointer crossed the frame without the left button.
    void PointerOverFrame();
    void SideBarMouseMove(TShiftState Shift, unsigned command, int X, int Y);

    IFrameHost& host_;
    TForm* window_;
    TToolBarItem* minimize_ = nullptr;
    TToolBarItem* maximize_ = nullptr;
    TToolBarItem* close_ = nullptr;
};
