/*
 * Runs a top-level GTK window whose child host_ paints the background and carries the controls.
 * Setters record a value and push it to the window, while GTK events bring size, state and
 * activity back into the recorded fields. With TransparentColor on, a draw that finds the shapes
 * marked dirty gathers the key-coloured pixels of the control tree and cuts them out of the
 * window. Closing by code or by the window manager ends up in Close, where OnClose may change the
 * outcome.
 */
#include "platform/Form.h"

#include <glibmm/main.h>

#include "platform/Application.h"
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/Panel.h"

namespace {
// Starts true so that the first draw of a colour-keyed form works out its shape before anything
// has reported a change.
bool g_shapesDirty = true;
}

void MarkWindowShapesDirty() { g_shapesDirty = true; }

TForm::TForm(TComponent* owner) : TWinControl(owner)
{
    window_.add(host_);
    host_.show();
    window_.set_title("");
    host_.PaintSelf = [this](const Cairo::RefPtr<Cairo::Context>& cr) {
        cr->set_source_rgb(GetRValue(color_) / 255.0, GetGValue(color_) / 255.0, GetBValue(color_) / 255.0);
        cr->paint();
    };
    // After the whole window has drawn, the colour key may cut a new shape.
    host_.signal_draw().connect(
        [this](const Cairo::RefPtr<Cairo::Context>&) {
            if (TransparentColor && g_shapesDirty) {
                // Cleared before the work, so that a mark set while the shape is being computed
                // survives until the next draw.
                g_shapesDirty = false;
                UpdateShape();
            }
            return false;
        },
        true);
    window_.signal_configure_event().connect(
        [this](GdkEventConfigure* e) {
            OnConfigure(e);
            return false;
        },
        false);
    window_.signal_delete_event().connect([this](GdkEventAny*) {
        Close();
        // True keeps GTK from destroying the window by itself; what happens to it is left to
        // Close.
        return true;
    });
    window_.signal_window_state_event().connect([this](GdkEventWindowState* e) {
        const auto s = e->new_window_state;
        // Iconified is tested first, because a window minimized while maximized carries both flags
        // and must count as minimized.
        state_ = (s & GDK_WINDOW_STATE_ICONIFIED)   ? TWindowState::wsMinimized
                 : (s & GDK_WINDOW_STATE_MAXIMIZED) ? TWindowState::wsMaximized
                                                    : TWindowState::wsNormal;
        return false;
    });
    window_.property_is_active().signal_changed().connect([this] {
        const bool active = window_.property_is_active();
        // Only a real change raises the events; a notification that repeats the known value ends
        // here.
        if (active == active_) return;
        active_ = active;
        if (active && OnActivate) OnActivate(this);
        if (!active && OnDeactivate) OnDeactivate(this);
    });
}

TForm::~TForm()
{
    // Owned components are destroyed while the form's own members still exist, since those go only
    // after this body has run.
    DestroyComponents();
    if (appliedShape_) cairo_region_destroy(appliedShape_);
    if (Application().MainForm == this) Application().MainForm = nullptr;
}

void TForm::SetCaption(const std::string& caption)
{
    caption_ = caption;
    window_.set_title(caption);
}

void TForm::SetColor(TColor color)
{
    color_ = color;
    host_.queue_draw();
}

void TForm::SetBorderStyle(TBorderStyle style)
{
    window_.set_decorated(style != TBorderStyle::bsNone);
}

void TForm::SetAlphaBlendValue(int alpha)
{
    alpha_ = alpha;
    window_.set_opacity(alpha / 255.0);
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    // The comparisons need the old bounds, so the base class records the new ones only after the
    // window has been asked to change.
    if (left != Left() || top != Top()) window_.move(left, top);
    if (width != Width() || height != Height()) {
        sizeRequested_ = true;
        window_.resize(std::max(width, 1), std::max(height, 1));
    }
    TWinControl::SetBounds(left, top, width, height);
    MarkWindowShapesDirty();
}

void TForm::OnConfigure(GdkEventConfigure* e)
{
    // While a size asked for in code is on its way, older sizes are stale.
    if (sizeRequested_) {
        // After a request for 300 by 200, an event saying 250 by 200 is dropped; the one saying
        // 300 by 200 ends the wait, and later sizes are taken over again.
        if (e->width != Width() || e->height != Height()) return;
        sizeRequested_ = false;
    }
    if (e->width != Width() || e->height != Height()) {
        TWinControl::SetBounds(e->x, e->y, e->width, e->height);
        MarkWindowShapesDirty();
    }
}

void TForm::Show()
{
    SetVisible(true);
    // Moved before it is shown, so the window is asked to appear at the recorded position instead
    // of jumping there afterwards.
    window_.move(Left(), Top());
    window_.show();
    if (OnShow) OnShow(this);
}

void TForm::Hide()
{
    SetVisible(false);
    window_.hide();
}

bool TForm::Active() const { return active_; }

// The state is recorded at once, as the platform's size notification does;
// the window manager's answer confirms it later.
void TForm::Maximize()
{
    state_ = TWindowState::wsMaximized;
    window_.maximize();
}

void TForm::Restore()
{
    state_ = TWindowState::wsNormal;
    window_.deiconify();
    window_.unmaximize();
}

void TForm::Minimize()
{
    state_ = TWindowState::wsMinimized;
    window_.iconify();
}

void TForm::SendSysCommand(unsigned code, int, int)
{
    bool handled = false;
    if (OnSysCommand) OnSysCommand(code, handled);
    // The built-in action runs only if the handler has left handled false.
    if (!handled) DefaultSysCommand(code);
}

void TForm::DefaultSysCommand(unsigned code)
{
    // Indexed by the detail of a size command less one: 1 is the left edge, 3 the top and 8 the
    // bottom right corner, so the order must not change.
    static const GdkWindowEdge kEdges[] = {
        GDK_WINDOW_EDGE_WEST,       GDK_WINDOW_EDGE_EAST,       GDK_WINDOW_EDGE_NORTH,
        GDK_WINDOW_EDGE_NORTH_WEST, GDK_WINDOW_EDGE_NORTH_EAST, GDK_WINDOW_EDGE_SOUTH,
        GDK_WINDOW_EDGE_SOUTH_WEST, GDK_WINDOW_EDGE_SOUTH_EAST,
    };
    int rootX = 0, rootY = 0;
    Gdk::ModifierType mask;
    auto pointer = window_.get_display()->get_default_seat()->get_pointer();
    window_.get_screen()->get_root_window()->get_device_position(pointer, rootX, rootY, mask);
    // The low four bits hold the detail: SC_SIZE + 2 splits into SC_SIZE and 2, which picks
    // kEdges[1], the right edge.
    const unsigned command = code & 0xFFF0;
    const unsigned detail = code & 0xF;
    if (command == SC_SIZE && detail >= 1 && detail <= 8) {
        // The window manager carries on the drag as one of mouse button 1, starting from the
        // pointer's place on the root window.
        window_.begin_resize_drag(static_cast<Gdk::WindowEdge>(kEdges[detail - 1]), 1, rootX, rootY,
                                  gtk_get_current_event_time());
    } else if (command == SC_MOVE) {
        window_.begin_move_drag(1, rootX, rootY, gtk_get_current_event_time());
    } else if (command == SC_MINIMIZE) {
        Minimize();
    } else if (command == SC_RESTORE) {
        Restore();
    }
}

void TForm::Close()
{
    TCloseAction action = Application().MainForm == this ? TCloseAction::caFree : DefaultCloseAction();
    if (OnClose) OnClose(this, action);
    if (action == TCloseAction::caNone) return;
    // For the main form, any action but caNone ends the program, so this test has to come before
    // those for minimizing and freeing.
    if (Application().MainForm == this) {
        window_.hide();
        Application().Terminate();
        return;
    }
    if (action == TCloseAction::caMinimize) {
        Minimize();
        return;
    }
    Hide();
    // A form without an owner stays hidden, as its destruction goes through the owner.
    if (action == TCloseAction::caFree && Owner()) {
        // Destroyed once the event that closed it has been handled.
        Glib::signal_idle().connect_once([this] { Owner()->DestroyComponent(this); });
    }
}

// Adds the key-coloured pixels of a control and its children to region, with x and y being the
// control's place in the form. They are collected in a separate region first, so that cutting out
// children and clipping leave alone what other controls have already added.
void TForm::AddKeyedPixels(cairo_region_t* region, TControl* control, int x, int y)
{
    if (!control->Visible()) return;
    cairo_region_t* own = cairo_region_create();
    if (auto* panel = dynamic_cast<TPanel*>(control)) {
        panel->Canvas().AddColorRegion(own, TransparentColorValue, x, y);
    } else if (auto* image = dynamic_cast<TImage*>(control)) {
        const TPoint o = image->DrawnOrigin();
        AddPixbufColorRegion(own, image->DrawnPixbuf(), TransparentColorValue, x + o.X, y + o.Y);
    }
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
        for (TControl* child : win->Controls()) {
            if (!child->Visible()) continue;
            // Labels and transparent images let their parent show through, so the parent's keyed
            // pixels beneath them still count.
            const bool opaque = !dynamic_cast<TLabel*>(child) &&
                                !(dynamic_cast<TImage*>(child) && static_cast<TImage*>(child)->Transparent);
            if (opaque) {
                // What a child covers is the child's to key.
                cairo_rectangle_int_t r{x + child->Left(), y + child->Top(), std::max(child->Width(), 0),
                                        std::max(child->Height(), 0)};
                cairo_region_subtract_rectangle(own, &r);
            }
            // Comes after the subtraction, which would otherwise erase the child's own keyed
            // pixels. A later child likewise overrides an earlier one where the two overlap.
            AddKeyedPixels(own, child, x + child->Left(), y + child->Top());
        }
    }
    // Parts of children that stick out of this control are not seen, so they must not cut the
    // window.
    cairo_rectangle_int_t bounds{x, y, std::max(control->Width(), 0), std::max(control->Height(), 0)};
    cairo_region_intersect_rectangle(own, &bounds);
    cairo_region_union(region, own);
    cairo_region_destroy(own);
}

// Returns the window's rectangle less the keyed pixels, in a region the caller must destroy, or
// null when no pixel is keyed.
cairo_region_t* TForm::KeyedShape()
{
    cairo_region_t* keyed = cairo_region_create();
    for (TControl* child : Controls()) AddKeyedPixels(keyed, child, child->Left(), child->Top());
    if (cairo_region_is_empty(keyed)) {
        cairo_region_destroy(keyed);
        return nullptr;
    }
    cairo_rectangle_int_t all{0, 0, Width(), Height()};
    cairo_region_t* shape = cairo_region_create_rectangle(&all);
    cairo_region_subtract(shape, keyed);
    cairo_region_destroy(keyed);
    return shape;
}

void TForm::UpdateShape()
{
    cairo_region_t* shape = KeyedShape();
    const bool same = (!shape && !appliedShape_) || (shape && appliedShape_ && cairo_region_equal(shape, appliedShape_));
    if (same) {
        if (shape) cairo_region_destroy(shape);
        return;
    }
    if (appliedShape_) cairo_region_destroy(appliedShape_);
    // Kept to compare with the next shape, and freed when it is replaced or the form is destroyed.
    appliedShape_ = shape;
    // A null shape takes an earlier one off and gives the window its full rectangle back.
    gtk_widget_shape_combine_region(GTK_WIDGET(window_.gobj()), shape);
}
