#pragma once
// A top-level window. Its bounds are held like any control's; pixels of the
// transparent colour key in its skin are cut out of the window's shape.
#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/vcl/Region.h"
#include "platform/vcl/WinControl.h"

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TBorderStyle { bsNone, bsSizeable };

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    void SetBorderStyle(TBorderStyle style);

    // Pixels of exactly this colour in the skin are see-through, and so are
    // its blends at their edge (KeyedShape).
    bool TransparentColor = false;
    TColor TransparentColorValue = clFuchsia;
    // 0 (see-through) to 255 (opaque), shown as the window's opacity.
    void SetAlphaBlendValue(int alpha);
    int AlphaBlendValue() const { return alpha_; }

    // The recorded window state: set by the platform from every size
    // notification the form receives (and at once by Maximize, Restore and
    // Minimize), so it can differ from what the window shows.
    TWindowState WindowState() const { return state_; }
    // Records a state without changing the window, as a size notification
    // of that kind does.
    void RecordWindowState(TWindowState state) { state_ = state; }
    // Sends the form a size notification of one kind, as the window system
    // does after a change: the state is recorded and OnResize runs, whether
    // or not the window changed.
    static constexpr unsigned SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
    void SendSizeNotification(unsigned kind);
    void Maximize();
    void Restore();
    void Minimize();
    // Whether the window manager shows the window maximised now (also while
    // it is minimised from there), whatever state is recorded.
    bool ShownMaximized() const;
    // The bounds the window has when neither maximised nor minimised: while
    // it is maximised, those it goes back to.
    TRect RestoredBounds() const { return restored_; }

    // System commands, as a borderless window sends them to itself: resize
    // by an edge (SC_SIZE + 1 left, 2 right, 3 top, 4 top left, 5 top right,
    // 6 bottom, 7 bottom left, 8 bottom right), move (SC_MOVE + 2),
    // minimise, restore.
    static constexpr unsigned SC_SIZE = 61440, SC_MOVE = 61456, SC_MINIMIZE = 61472, SC_RESTORE = 61728;
    // Sends the window a system command, synchronously: OnSysCommand sees it
    // first; unless it handled it, the default handling runs. (x, y) is the
    // pointer's place in the control the command comes from.
    //
    // A move or resize returns when the window manager's loop has ended:
    // the form waits, handling events as usual, until the left button is up,
    // then handles the reports that have arrived, so the caller sees the
    // bounds the drag gave. A report the window manager sends later still
    // updates the bounds (and runs OnResize) when it arrives.
    void SendSysCommand(unsigned code, int x = 0, int y = 0);
    // The default handling: moves and resizes are the window manager's own
    // loop, started where the pointer was at the event being handled;
    // minimise and restore.
    void DefaultSysCommand(unsigned code);
    std::function<void(unsigned code, bool& Handled)> OnSysCommand;

    // Runs before each change of the window's size, with the size proposed.
    // A change the program asks for (SetBounds) takes the size the handler
    // leaves, or none when it clears Resize. A change the window manager made
    // has already happened: the form takes it whatever the handler says.
    std::function<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)> OnCanResize;

    // The bounds asked for; the window manager may refuse or change them,
    // and whatever it reports later becomes the form's bounds.
    void SetBounds(int left, int top, int width, int height) override;
    // Asks for the form's size in the middle of the primary monitor.
    void PlaceCentred();
    void Show();
    void Hide();
    // Shows the form and returns once it is hidden again (or the program
    // ends). Meanwhile the program's other windows take no input: the form
    // is modal and stays above the main form.
    void ShowModal();
    // Runs `then` once, after the form's first frame has been drawn and sent
    // to the display, or after a second when the window manager keeps the
    // window from being drawn: for work the first frame does not need.
    void AfterFirstFrame(std::function<void()> then);
    // The form's ordinary close: runs OnClose; the main form's close ends
    // the application.
    void Close();
    bool Active() const;

    // The window's shape as the colour key makes it (null: the whole window):
    // every pixel of the key in what the window's parts show, with the
    // blends of it around them (see TCanvas::AddColorRegion), cut out. The
    // window takes it before each frame that follows a change.
    TRegion KeyedShape();
    // The window region: only what lies inside it shows and takes input,
    // together with the colour key. The form keeps it, whatever size it
    // takes later; null gives the whole window back.
    void SetWindowRgn(TRegion region);
    void UpdateShape();

    std::function<void(TObject* Sender, TCloseAction& Action)> OnClose;
    TNotifyEvent OnShow;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;

    Gtk::Window& Window() { return window_; }
    Gtk::Widget& Widget() override { return window_; }

protected:
    virtual TCloseAction DefaultCloseAction() const { return TCloseAction::caHide; }

private:
    struct ShapeWatch;
    static void BeforePaint(GdkFrameClock* clock, gpointer self);
    void AddKeyedPixels(cairo_region_t* region, TControl* control, int x, int y);
    void OnConfigure(GdkEventConfigure* event);

    Gtk::Window window_;
    std::string caption_;
    TColor color_ = 0xF0F0F0;
    int alpha_ = 255;
    TWindowState state_ = TWindowState::wsNormal;
    TRect restored_;
    TRegion appliedShape_;
    TRegion windowRgn_;
    std::unique_ptr<ShapeWatch> shapeWatch_;
    unsigned long shapedAt_ = 0;  // the count of changes the shape was cut at
    bool inDragLoop_ = false;  // the window manager runs a move or resize
    bool active_ = false;
    std::vector<sigc::connection> firstFrameWaits_;  // what AfterFirstFrame left to the main loop
};

// Something drawn, placed, shown or hidden may have changed the window shapes
// the colour key gives: each window cuts its shape again before its next
// frame.
void MarkWindowShapesDirty();

// Minimises the whole application: every shown top-level window of the
// program goes with it.
void MinimizeApplication();

// A top-level window of any program on the desktop, as the window system
// names it; 0 for none.
using TWindowHandle = unsigned long;
// The window just beneath `form`'s in the desktop's stacking order, or 0.
TWindowHandle WindowBelow(TForm& form);
// Asks the window manager to activate a window of any program.
void ActivateWindow(TWindowHandle window);

// `bounds` as they are when enough of the window's top edge to take hold of
// it lies on one of the screen's monitors; otherwise moved onto the nearest
// monitor, wholly when it fits.
TRect OntoScreen(const TRect& bounds);
