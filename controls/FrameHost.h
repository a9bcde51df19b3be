#pragma once
// What the frame of the borderless main window asks of the window: its
// size, the system commands that hand moves and resizes to the window
// manager, the lock that keeps the page still while the frame resizes, and
// the layout that follows a change of size. The main window implements it;
// the frame never reaches the window otherwise, so its zones are tested on
// a fake.
class IFrameHost {
public:
    virtual ~IFrameHost() = default;

    // The window's width and height: the zones are measured against them.
    virtual int FrameWidth() const = 0;
    virtual int FrameHeight() const = 0;
    // Sends the window the system command `command` (TForm::SC_* and the
    // edges of SC_SIZE); (X, Y) is the pointer's place in the part it comes
    // from. A move or a resize returns when the window manager's loop has
    // ended.
    virtual void FrameCommand(unsigned command, int X, int Y) = 0;
    // Keeps the page the user sees from redrawing while the frame resizes
    // the window, for a moment at most; nothing when no page is shown.
    virtual void LockView() = 0;
    // Lets it redraw; nothing when it is not held.
    virtual void UnlockView() = 0;
    // Places the controls that follow the window's width and height.
    virtual void LayOut() = 0;
};
