// The frame of the borderless main window: the caption buttons minimise the
// program, maximise or restore the window and close it, and every change of
// size places the width-dependent controls again.
#include "app/MAIN.h"
#include "platform/WindowLock.h"

namespace {
// The system commands the minimise button sends.
constexpr unsigned kScMinimize = 61472, kScRestore = 61728;
}  // namespace

void TMainForm::BindFrameHandlers()
{
    MinimizeButton->OnMouseEnter = [this](TObject*) { MinimizeButton->ShowHighlight(); };
    MinimizeButton->OnMouseLeave = [this](TObject*) { MinimizeButton->ShowNormal(); };
    MinimizeButton->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
        MinimizeButton->ShowNormal();
    };
    // Minimising acts on the release of a press that began on the button.
    MinimizeButton->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { WMSyscommand(kScMinimize); };
    MaximizeButton->OnMouseEnter = [this](TObject*) { MaximizeButton->ShowHighlight(); };
    MaximizeButton->OnMouseLeave = [this](TObject*) { MaximizeButton->ShowNormal(); };
    MaximizeButton->OnMouseDown = [this](TObject* s, TMouseButton, TShiftState, int, int) {
        MaximizeButtonMouseDown(s);
    };
    CloseButton->OnMouseEnter = [this](TObject*) { CloseButton->ShowHighlight(); };
    CloseButton->OnMouseLeave = [this](TObject*) { CloseButton->ShowNormal(); };
    CloseButton->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { Close(); };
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

void TMainForm::FormResize(TObject*)
{
    ApplyWidthLayout();
    UnlockWindowUpdate();
}

void TMainForm::WMSyscommand(unsigned command)
{
    switch (command & 0xFFF0) {
    case kScMinimize: Minimize(); break;
    case kScRestore: Restore(); break;
    default: break;
    }
}
