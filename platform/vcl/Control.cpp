#include "platform/vcl/Control.h"

#include <gdk/gdk.h>
#include <gdkmm/display.h>
#include <gdkmm/seat.h>
#include <gtkmm/label.h>
#include <gtkmm/tooltip.h>
#include <gtkmm/window.h>

#include <memory>

#include "platform/vcl/Form.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/WinControl.h"

namespace {

const char* CursorName(TCursor cursor)
{
    switch (cursor) {
    case crHandPoint: return "pointer";
    case crSizeWE: return "ew-resize";
    case crSizeNS: return "ns-resize";
    case crSizeNWSE: return "nwse-resize";
    case crSizeNESW: return "nesw-resize";
    default: return nullptr;
    }
}

TShiftState ButtonShift(guint button)
{
    switch (button) {
    case 1: return ssLeft;
    case 2: return ssMiddle;
    case 3: return ssRight;
    default: return 0;
    }
}

TMouseButton ButtonOf(guint button)
{
    return button == 3 ? TMouseButton::mbRight : button == 2 ? TMouseButton::mbMiddle : TMouseButton::mbLeft;
}

// GDK reports the second press of a double click twice: as a plain press,
// then as a double press. The platform reports it once, as a double press.
bool DoublePressFollows(GdkEventButton* event)
{
    GdkEvent* next = gdk_event_peek();
    if (!next) return false;
    const bool follows = next->type == GDK_2BUTTON_PRESS && next->button.window == event->window &&
                         next->button.button == event->button && next->button.time == event->time;
    gdk_event_free(next);
    return follows;
}

// Event coordinates relative to the control's widget.
TPoint WidgetPoint(Gtk::Widget& widget, GdkWindow* eventWindow, double x, double y)
{
    GdkWindow* target = widget.get_window() ? widget.get_window()->gobj() : nullptr;
    double px = x, py = y;
    for (GdkWindow* w = eventWindow; w && w != target; w = gdk_window_get_parent(w)) {
        int ox = 0, oy = 0;
        gdk_window_get_position(w, &ox, &oy);
        px += ox;
        py += oy;
    }
    if (!widget.get_has_window()) {
        Gtk::Allocation a = widget.get_allocation();
        px -= a.get_x();
        py -= a.get_y();
    }
    return TPoint{static_cast<int>(px < 0 ? px - 1 : px), static_cast<int>(py < 0 ? py - 1 : py)};
}

// The one tooltip window of every control, so that two never show at
// once. It takes no input: a press on it reaches the window beneath, the
// favorites' row or the page it covers. It lives as long as the program.
struct HintWindow {
    Gtk::Window window{Gtk::WINDOW_POPUP};
    Gtk::Label label;

    HintWindow()
    {
        window.set_type_hint(Gdk::WINDOW_TYPE_HINT_TOOLTIP);
        window.get_style_context()->add_class("tooltip");
        window.get_style_context()->add_class("background");
        label.set_margin_start(6);
        label.set_margin_end(6);
        label.set_margin_top(4);
        label.set_margin_bottom(4);
        label.show();
        window.add(label);
        window.signal_realize().connect([this] {
            cairo_region_t* none = cairo_region_create();
            gdk_window_input_shape_combine_region(window.get_window()->gobj(), none, 0, 0);
            cairo_region_destroy(none);
        });
    }
};

HintWindow& TheHintWindow()
{
    static const std::unique_ptr<HintWindow> hints = std::make_unique<HintWindow>();
    return *hints;
}

}  // namespace

void ReleaseCapture()
{
    if (GdkDisplay* display = gdk_display_get_default()) gdk_seat_ungrab(gdk_display_get_default_seat(display));
}

TShiftState ShiftFromModifiers(guint state)
{
    TShiftState s = 0;
    if (state & GDK_SHIFT_MASK) s |= ssShift;
    if (state & GDK_CONTROL_MASK) s |= ssCtrl;
    if (state & GDK_MOD1_MASK) s |= ssAlt;
    if (state & GDK_BUTTON1_MASK) s |= ssLeft;
    if (state & GDK_BUTTON2_MASK) s |= ssMiddle;
    if (state & GDK_BUTTON3_MASK) s |= ssRight;
    return s;
}

TControl::TControl(TComponent* owner) : TComponent(owner) {}

TControl::~TControl()
{
    Detach();
}

void TControl::Detach()
{
    if (!parent_) return;
    TWinControl* parent = parent_;
    parent_ = nullptr;
    parent->RemoveControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    const bool resized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (resized && parent_) ShowWidget();
    MarkWindowShapesDirty();
    if (parent_) parent_->ChildBoundsChanged(this);
    if (resized) BoundsChanged();
}

void TControl::ShowWidget() { Widget().set_visible(visible_ && (!parent_ || (width_ > 0 && height_ > 0))); }

void TControl::SetVisible(bool visible)
{
    if (visible_ == visible) return;
    visible_ = visible;
    ShowWidget();
    MarkWindowShapesDirty();
    if (parent_) {
        if (align_ != TAlign::alNone) parent_->AlignControls();
        parent_->Host().Relayout();
    }
}

bool TControl::Showing() const
{
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->visible_) return false;
    return true;
}

void TControl::SetAlign(TAlign align)
{
    align_ = align;
    if (parent_) parent_->AlignControls();
}

void TControl::SetCursor(TCursor cursor)
{
    cursor_ = cursor;
    ApplyCursor();
}

void TControl::ApplyCursor()
{
    auto window = CursorWindow();
    if (!window) return;
    const char* name = CursorName(cursor_);
    if (!name) {
        window->set_cursor();
        return;
    }
    window->set_cursor(Gdk::Cursor::create(window->get_display(), name));
}

void TControl::SetHint(const std::string& hint)
{
    // Set again, a tooltip would be asked for anew at the pointer's last
    // place, and show for a control the pointer has left.
    if (hint == hint_) return;
    hint_ = hint;
    if (!gtk_widget_get_tooltip_window(Widget().gobj())) {
        gtk_widget_set_tooltip_window(Widget().gobj(), TheHintWindow().window.gobj());
        Widget().signal_query_tooltip().connect(
            [this](int, int, bool, const Glib::RefPtr<Gtk::Tooltip>&) {
                if (hint_.empty()) return false;
                TheHintWindow().label.set_text(hint_);
                return true;
            },
            false);
    }
    Widget().set_has_tooltip(!hint_.empty());
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_) return;
    if (parent_) parent_->RemoveControl(this);
    parent_ = parent;
    ShowWidget();
    MarkWindowShapesDirty();
    if (parent_) parent_->InsertControl(this);
}

TPoint TControl::OffsetIn(const TWinControl* ancestor) const
{
    TPoint p;
    for (const TControl* c = this; c && c != ancestor; c = c->parent_) {
        p.X += c->left_;
        p.Y += c->top_;
    }
    return p;
}

TPoint TControl::PointerPos() const
{
    auto& w = const_cast<TControl*>(this)->Widget();
    auto window = w.get_window();
    if (!window) return {};
    auto seat = window->get_display()->get_default_seat();
    int x = 0, y = 0;
    Gdk::ModifierType mask;
    window->get_device_position(seat->get_pointer(), x, y, mask);
    if (!w.get_has_window()) {
        x -= w.get_allocation().get_x();
        y -= w.get_allocation().get_y();
    }
    return TPoint{x, y};
}

void TControl::Invalidate()
{
    Widget().queue_draw();
}

void TControl::ConnectMouse(Gtk::Widget& widget, bool consume)
{
    consumeMouse_ = consume;
    widget.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK |
                      Gdk::ENTER_NOTIFY_MASK | Gdk::LEAVE_NOTIFY_MASK);
    widget.signal_button_press_event().connect([this](GdkEventButton* e) { return DispatchButtonPress(e); }, false);
    widget.signal_button_release_event().connect([this](GdkEventButton* e) { return DispatchButtonRelease(e); },
                                                 false);
    widget.signal_motion_notify_event().connect([this](GdkEventMotion* e) { return DispatchMotion(e); }, false);
    widget.signal_enter_notify_event().connect([this](GdkEventCrossing* e) { return DispatchCrossing(e); }, false);
    widget.signal_leave_notify_event().connect([this](GdkEventCrossing* e) { return DispatchCrossing(e); }, false);
    widget.signal_realize().connect([this] { ApplyCursor(); });
    if (!consume) {
        // The widget handles its own presses; what it leaves must not reach
        // the controls beneath it, as a control's mouse events are its own.
        widget.signal_button_press_event().connect([](GdkEventButton*) { return true; }, true);
        widget.signal_button_release_event().connect([](GdkEventButton*) { return true; }, true);
        widget.signal_motion_notify_event().connect([](GdkEventMotion*) { return true; }, true);
    }
}

bool TControl::DispatchButtonPress(GdkEventButton* event)
{
    if (event->type == GDK_3BUTTON_PRESS) return consumeMouse_;
    const bool isDouble = event->type == GDK_2BUTTON_PRESS;
    if (!isDouble && DoublePressFollows(event)) return consumeMouse_;
    TShiftState shift = ShiftFromModifiers(event->state) | ButtonShift(event->button);
    if (isDouble) shift |= ssDouble;
    if (event->button == 1) {
        leftPressed_ = true;
        clickAllowed_ = !isDouble;
    }
    const TPoint p = WidgetPoint(Widget(), event->window, event->x, event->y);
    if (OnMouseDown) OnMouseDown(this, ButtonOf(event->button), shift, p.X, p.Y);
    if (isDouble && OnDblClick) OnDblClick(this);
    return consumeMouse_;
}

bool TControl::DispatchButtonRelease(GdkEventButton* event)
{
    // The state still holds the released button; the platform reports it gone.
    TShiftState shift = ShiftFromModifiers(event->state) & ~ButtonShift(event->button);
    const TPoint p = WidgetPoint(Widget(), event->window, event->x, event->y);
    if (OnMouseUp) OnMouseUp(this, ButtonOf(event->button), shift, p.X, p.Y);
    if (event->button == 1 && leftPressed_) {
        leftPressed_ = false;
        const bool inside = p.X >= 0 && p.Y >= 0 && p.X < width_ && p.Y < height_;
        if (clickAllowed_ && inside && OnClick) OnClick(this);
    }
    if (event->button == 3) {
        // A control without a menu of its own shows its parent's, as the
        // platform passes the context-menu request up.
        for (TControl* c = this; c; c = c->parent_) {
            if (c->popupMenu_) {
                c->popupMenu_->PopupAtPointer(c, reinterpret_cast<GdkEvent*>(event));
                break;
            }
        }
    }
    return consumeMouse_;
}

bool TControl::DispatchMotion(GdkEventMotion* event)
{
    const TPoint p = WidgetPoint(Widget(), event->window, event->x, event->y);
    if (OnMouseMove) OnMouseMove(this, ShiftFromModifiers(event->state), p.X, p.Y);
    return consumeMouse_;
}

bool TControl::DispatchCrossing(GdkEventCrossing* event)
{
    // The toolkit holds back the pointer motion that crossed into this
    // control until another event arrives or a frame flushes it. A pointer
    // that jumps here and rests (warped, a tablet, a remote desktop) sends
    // nothing more: ask for the flush, so the control sees the move now.
    if (event->type == GDK_ENTER_NOTIFY)
        if (GdkFrameClock* clock = gdk_window_get_frame_clock(event->window))
            gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_FLUSH_EVENTS);
    if (event->mode != GDK_CROSSING_NORMAL) return false;
    if (event->type == GDK_ENTER_NOTIFY) {
        if (OnMouseEnter) OnMouseEnter(this);
    } else if (OnMouseLeave) {
        OnMouseLeave(this);
    }
    return false;
}
