#pragma once
// The base of every visible control: bounds, visibility, alignment, cursor
// and mouse events, held synchronously so layout rules are exact at once.
#include <gtkmm/widget.h>

#include "platform/vcl/Component.h"

class TWinControl;
class TPopupMenu;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect ClientRect() const { return TRect{0, 0, width_, height_}; }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and every parent up to a form visible too.
    bool Showing() const;

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);

    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);

    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* parent);

    // The tooltip, "" for none. One shows at a time, under the pointer that
    // rests on the control; it goes when the pointer leaves or a button is
    // pressed, and a press on it goes to what lies beneath.
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint);

    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }

    // Position of the top left corner in the coordinates of `ancestor`.
    TPoint OffsetIn(const TWinControl* ancestor) const;
    // The pointer's current position in this control's coordinates.
    TPoint PointerPos() const;

    // Asks for a repaint at the next paint cycle.
    virtual void Invalidate();

    virtual Gtk::Widget& Widget() = 0;
    // The window that shows the control's cursor.
    virtual Glib::RefPtr<Gdk::Window> CursorWindow() { return Widget().get_window(); }

    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

    // The platform's event dispatch, public so tests can drive it with
    // synthetic events. Each returns whether the event was consumed.
    bool DispatchButtonPress(GdkEventButton* event);
    bool DispatchButtonRelease(GdkEventButton* event);
    bool DispatchMotion(GdkEventMotion* event);
    bool DispatchCrossing(GdkEventCrossing* event);

protected:
    // Leaves the parent. Every class that owns its widget calls this first
    // in its destructor, while the widget still exists.
    void Detach();
    // Connects the widget's pointer events to the control's events.
    // `consume` says whether the widget's own handling is skipped.
    void ConnectMouse(Gtk::Widget& widget, bool consume);
    virtual void BoundsChanged() {}
    void ApplyCursor();

private:
    // The widget shows while the control is visible and, inside a parent,
    // has an area: an X window cannot be empty, and one of a pixel would
    // show as a sliver. A form shows as it is shown.
    void ShowWidget();

    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    TAlign align_ = TAlign::alNone;
    std::string hint_;
    TCursor cursor_ = crDefault;
    TWinControl* parent_ = nullptr;
    TPopupMenu* popupMenu_ = nullptr;
    bool consumeMouse_ = true;
    bool leftPressed_ = false;   // a left press began on this control
    bool clickAllowed_ = false;  // ... and was not the press of a double click
};

// Releases the mouse capture: the pointer is no longer held by the control
// that was pressed, so another client (the window manager) can take it.
void ReleaseCapture();

// The shift state of a GDK modifier mask.
TShiftState ShiftFromModifiers(guint state);
