#include "platform/vcl/Form.h"

#include <gdk/gdkx.h>
#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <glibmm/exceptionhandler.h>
#include <glibmm/main.h>

#include <algorithm>

#include "platform/base/GObjectRef.h"
#include "platform/base/SignalConnection.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Image.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Panel.h"

namespace {
// Counts the changes to what the colour key may cut; a form that shaped its
// window at an older count shapes it again before its next frame.
unsigned long g_shapeChanges = 1;

TWindowState StateOf(GdkWindowState s)
{
    return (s & GDK_WINDOW_STATE_ICONIFIED)   ? TWindowState::wsMinimized
           : (s & GDK_WINDOW_STATE_MAXIMIZED) ? TWindowState::wsMaximized
                                              : TWindowState::wsNormal;
}

// The window manager shows the window at the size it chose, not at the
// window's own.
constexpr GdkWindowState kPlacedByWindowManager = static_cast<GdkWindowState>(
    GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_TILED);

bool LeftButtonHeld(Gtk::Window& window)
{
    int x = 0, y = 0;
    Gdk::ModifierType mask;
    auto pointer = window.get_display()->get_default_seat()->get_pointer();
    window.get_screen()->get_root_window()->get_device_position(pointer, x, y, mask);
    return (mask & Gdk::BUTTON1_MASK) != Gdk::ModifierType(0);
}

// Where a move or resize starts: where the pointer was at the event being
// handled (the one that chose the command), else where it is now.
void DragOrigin(Gtk::Window& window, int& rootX, int& rootY)
{
    if (GdkEvent* event = gtk_get_current_event()) {
        double x = 0, y = 0;
        const bool known = gdk_event_get_root_coords(event, &x, &y);
        gdk_event_free(event);
        if (known) {
            rootX = static_cast<int>(x);
            rootY = static_cast<int>(y);
            return;
        }
    }
    Gdk::ModifierType mask;
    auto pointer = window.get_display()->get_default_seat()->get_pointer();
    window.get_screen()->get_root_window()->get_device_position(pointer, rootX, rootY, mask);
}

// The window manager's move and size loops end when the button goes up.
// Until then the caller waits, as for the system's own loop, while events
// go on being handled; then the reports already sent are taken in.
void WaitForDragEnd(Gtk::Window& window)
{
    auto loop = Glib::MainLoop::create();
    auto poll = Glib::signal_timeout().connect(
        [&] {
            if (LeftButtonHeld(window)) return true;
            loop->quit();
            return false;
        },
        10);
    if (LeftButtonHeld(window))
        loop->run();
    else
        poll.disconnect();
    gdk_display_sync(window.get_display()->gobj());
    while (gtk_events_pending()) gtk_main_iteration_do(false);
}

GdkFilterReturn Uncovered(GdkXEvent* xevent, GdkEvent*, gpointer window)
{
    if (static_cast<XEvent*>(xevent)->type == Expose) static_cast<Gtk::Window*>(window)->queue_draw();
    return GDK_FILTER_CONTINUE;
}
}  // namespace

void MarkWindowShapesDirty() { ++g_shapeChanges; }

// The window's frame clock, and the handler that shapes the window before
// each frame is painted.
struct TForm::ShapeWatch {
    GObjectRef<GdkFrameClock> clock;
    SignalConnection beforePaint;
};

TForm::TForm(TComponent* owner) : TWinControl(owner)
{
    window_.add(host_);
    host_.show();
    window_.set_title("");
    host_.PaintSelf = [this](const Cairo::RefPtr<Cairo::Context>& cr) {
        cr->set_source_rgb(GetRValue(color_) / 255.0, GetGValue(color_) / 255.0, GetBValue(color_) / 255.0);
        cr->paint();
    };
    window_.signal_configure_event().connect(
        [this](GdkEventConfigure* e) {
            OnConfigure(e);
            return false;
        },
        false);
    // A window manager may place a new window without reporting it: taken
    // as a report of the size the form holds.
    window_.signal_map_event().connect([this](GdkEventAny*) {
        GdkEventConfigure mapped{};
        mapped.width = Width();
        mapped.height = Height();
        OnConfigure(&mapped);
        return false;
    });
    window_.signal_delete_event().connect([this](GdkEventAny*) {
        Close();
        return true;
    });
    // A web view draws nothing into a part of it that the window system
    // uncovers when a menu, a tooltip or a window over it goes: the engine
    // paints only whole views. So an uncovered window is drawn whole. Only
    // the server's exposures count: those the toolkit makes for its own
    // frames come back with every frame. The filter goes with the window
    // system's window.
    window_.signal_realize().connect([this] {
        gdk_window_add_filter(window_.get_window()->gobj(), Uncovered, &window_);
        // The colour key cuts the shape from what the frame is about to
        // show, before it is painted: the window's parts draw on windows of
        // their own, each in its turn, and a shape cut after one of them
        // drew would miss the others' new pixels.
        GdkFrameClock* clock = gdk_window_get_frame_clock(window_.get_window()->gobj());
        shapeWatch_.reset(new ShapeWatch{GObjectRef<GdkFrameClock>(GDK_FRAME_CLOCK(g_object_ref(clock))),
                                         SignalConnection(clock, "before-paint", G_CALLBACK(BeforePaint), this)});
    });
    window_.signal_unrealize().connect([this] { shapeWatch_.reset(); });
    // Only a change of minimised or maximised is a size notification; focus
    // and the like leave the recorded state alone.
    window_.signal_window_state_event().connect([this](GdkEventWindowState* e) {
        if (e->changed_mask & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_MAXIMIZED))
            state_ = StateOf(e->new_window_state);
        return false;
    });
    window_.property_is_active().signal_changed().connect([this] {
        const bool active = window_.property_is_active();
        if (active == active_) return;
        active_ = active;
        if (active && OnActivate) OnActivate(this);
        if (!active && OnDeactivate) OnDeactivate(this);
    });
}

TForm::~TForm()
{
    shapeWatch_.reset();
    for (sigc::connection& wait : firstFrameWaits_) wait.disconnect();
    DestroyComponents();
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
    if (width != Width() || height != Height()) {
        bool resize = true;
        if (OnCanResize) OnCanResize(this, width, height, resize);
        if (!resize) {
            width = Width();
            height = Height();
        }
    }
    if (left != Left() || top != Top()) window_.move(left, top);
    if (width != Width() || height != Height()) window_.resize(std::max(width, 1), std::max(height, 1));
    // Held at once, so the layout follows now; the window manager's answer
    // corrects it if it decides otherwise.
    TWinControl::SetBounds(left, top, width, height);
    if (state_ == TWindowState::wsNormal) restored_ = TRect{left, top, left + width, top + height};
    MarkWindowShapesDirty();
}

void TForm::PlaceCentred()
{
    auto display = Gdk::Display::get_default();
    auto monitor = display->get_primary_monitor();
    if (!monitor) monitor = display->get_monitor(0);
    if (!monitor) return;
    Gdk::Rectangle screen;
    monitor->get_geometry(screen);
    SetBounds(screen.get_x() + (screen.get_width() - Width()) / 2,
              screen.get_y() + (screen.get_height() - Height()) / 2, Width(), Height());
}

void TForm::OnConfigure(GdkEventConfigure* e)
{
    // The window manager decides: every report is the form's new bounds,
    // also one that refuses a size asked for or only moves the window.
    // A window manager's frame is the window's parent: the place on the
    // screen comes from the server, not from the report.
    int x = e->x, y = e->y;
    if (auto window = window_.get_window()) window->get_origin(x, y);
    const bool resized = e->width != Width() || e->height != Height();
    if (!resized && x == Left() && y == Top()) return;
    // A maximise the program asked for records its state before the window
    // manager's report: bounds that come while either says maximised are
    // not the ones to go back to.
    const auto window = window_.get_window();
    const GdkWindowState shown = window ? gdk_window_get_state(window->gobj()) : GdkWindowState(0);
    if (state_ == TWindowState::wsNormal && !(shown & kPlacedByWindowManager))
        restored_ = TRect{x, y, x + e->width, y + e->height};
    if (resized) {
        int width = e->width, height = e->height;
        bool resize = true;
        if (OnCanResize) OnCanResize(this, width, height, resize);
        if (window) state_ = StateOf(shown);
    }
    TWinControl::SetBounds(x, y, e->width, e->height);
    if (resized) MarkWindowShapesDirty();
}

void TForm::SendSizeNotification(unsigned kind)
{
    state_ = kind == SIZE_MINIMIZED   ? TWindowState::wsMinimized
             : kind == SIZE_MAXIMIZED ? TWindowState::wsMaximized
                                      : TWindowState::wsNormal;
    if (OnResize) OnResize(this);
}

void TForm::Show()
{
    SetVisible(true);
    // Where the form is now: after a drag that is where the window manager
    // put it.
    if (!window_.get_visible()) window_.move(Left(), Top());
    window_.show();
    if (OnShow) OnShow(this);
}

void TForm::ShowModal()
{
    TForm* owner = Application().MainForm;
    if (owner && owner != this) window_.set_transient_for(owner->Window());
    // A modal window holds the toolkit's grab while it is mapped: events for
    // the other windows are dropped.
    window_.set_modal(true);
    Show();
    const auto context = Glib::MainContext::get_default();
    while (window_.get_visible() && !Application().Terminated()) context->iteration(true);
    window_.set_modal(false);
}

void TForm::AfterFirstFrame(std::function<void()> then)
{
    struct Wait {
        std::function<void()> then;
        sigc::connection drawn, late;
        void Run()
        {
            drawn.disconnect();
            late.disconnect();
            // The frame's drawing goes out before the work holds the loop.
            Gdk::Display::get_default()->flush();
            const std::function<void()> work = std::move(then);
            if (work) work();
        }
    };
    auto wait = std::make_shared<Wait>();
    wait->then = std::move(then);
    // The frame is finished at idle after its draw.
    wait->drawn = window_.signal_draw().connect(
        [this, wait](const Cairo::RefPtr<Cairo::Context>&) {
            wait->drawn.disconnect();
            wait->late.disconnect();
            firstFrameWaits_.push_back(Glib::signal_idle().connect([wait] {
                wait->Run();
                return false;
            }));
            return false;
        },
        true);
    wait->late = Glib::signal_timeout().connect([wait] {
        wait->Run();
        return false;
    }, 1000);
    firstFrameWaits_.push_back(wait->late);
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

bool TForm::ShownMaximized() const
{
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(window_.gobj()));
    return window && (gdk_window_get_state(window) & GDK_WINDOW_STATE_MAXIMIZED);
}

void TForm::SendSysCommand(unsigned code, int, int)
{
    bool handled = false;
    if (OnSysCommand) OnSysCommand(code, handled);
    if (!handled) DefaultSysCommand(code);
}

void TForm::DefaultSysCommand(unsigned code)
{
    static const GdkWindowEdge kEdges[] = {
        GDK_WINDOW_EDGE_WEST,       GDK_WINDOW_EDGE_EAST,       GDK_WINDOW_EDGE_NORTH,
        GDK_WINDOW_EDGE_NORTH_WEST, GDK_WINDOW_EDGE_NORTH_EAST, GDK_WINDOW_EDGE_SOUTH,
        GDK_WINDOW_EDGE_SOUTH_WEST, GDK_WINDOW_EDGE_SOUTH_EAST,
    };
    const unsigned command = code & 0xFFF0;
    const unsigned detail = code & 0xF;
    const bool sizing = command == SC_SIZE && detail >= 1 && detail <= 8;
    if (sizing || command == SC_MOVE) {
        // While one loop runs the window gets no further commands of its own.
        if (inDragLoop_) return;
        int rootX = 0, rootY = 0;
        DragOrigin(window_, rootX, rootY);
        if (sizing)
            window_.begin_resize_drag(static_cast<Gdk::WindowEdge>(kEdges[detail - 1]), 1, rootX, rootY,
                                      gtk_get_current_event_time());
        else
            window_.begin_move_drag(1, rootX, rootY, gtk_get_current_event_time());
        inDragLoop_ = true;
        WaitForDragEnd(window_);
        inDragLoop_ = false;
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
    if (action == TCloseAction::caFree && Owner()) {
        // Destroyed once the event that closed it has been handled.
        Glib::signal_idle().connect_once([this] { Owner()->DestroyComponent(this); });
    }
}

void TForm::BeforePaint(GdkFrameClock*, gpointer self)
{
    auto* form = static_cast<TForm*>(self);
    if (!form->TransparentColor || form->shapedAt_ == g_shapeChanges) return;
    form->shapedAt_ = g_shapeChanges;
    try {
        form->UpdateShape();
    } catch (...) {
        Glib::exception_handlers_invoke();
    }
}

void TForm::AddKeyedPixels(cairo_region_t* region, TControl* control, int x, int y)
{
    if (!control->Visible()) return;
    const TRegion own(cairo_region_create());
    if (auto* panel = dynamic_cast<TPanel*>(control)) {
        // Cut from the picture this frame shows: a paint that waits for
        // the frame runs now. What it runs into is reported, and the panel
        // keys what its canvas holds.
        try {
            panel->PaintPending();
        } catch (...) {
            Glib::exception_handlers_invoke();
        }
        panel->Canvas().AddColorRegion(own.get(), TransparentColorValue, x, y);
    } else if (auto* image = dynamic_cast<TImage*>(control)) {
        const TPoint o = image->DrawnOrigin();
        AddPixbufColorRegion(own.get(), image->DrawnPixbuf(), TransparentColorValue, x + o.X, y + o.Y);
    }
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
        for (TControl* child : win->Controls()) {
            if (!child->Visible()) continue;
            const bool opaque = !dynamic_cast<TLabel*>(child) &&
                                !(dynamic_cast<TImage*>(child) && static_cast<TImage*>(child)->Transparent);
            if (opaque) {
                // What a child covers is the child's to key.
                cairo_rectangle_int_t r{x + child->Left(), y + child->Top(), std::max(child->Width(), 0),
                                        std::max(child->Height(), 0)};
                cairo_region_subtract_rectangle(own.get(), &r);
            }
            AddKeyedPixels(own.get(), child, x + child->Left(), y + child->Top());
        }
    }
    cairo_rectangle_int_t bounds{x, y, std::max(control->Width(), 0), std::max(control->Height(), 0)};
    cairo_region_intersect_rectangle(own.get(), &bounds);
    cairo_region_union(region, own.get());
}

TRegion TForm::KeyedShape()
{
    const TRegion keyed(cairo_region_create());
    for (TControl* child : Controls()) AddKeyedPixels(keyed.get(), child, child->Left(), child->Top());
    if (cairo_region_is_empty(keyed.get())) return nullptr;
    cairo_rectangle_int_t all{0, 0, Width(), Height()};
    TRegion shape(cairo_region_create_rectangle(&all));
    cairo_region_subtract(shape.get(), keyed.get());
    return shape;
}

void TForm::SetWindowRgn(TRegion region)
{
    windowRgn_ = std::move(region);
    UpdateShape();
}

void TForm::UpdateShape()
{
    TRegion shape = KeyedShape();
    if (windowRgn_) {
        if (shape)
            cairo_region_intersect(shape.get(), windowRgn_.get());
        else
            shape.reset(cairo_region_copy(windowRgn_.get()));
    }
    const bool same = (!shape && !appliedShape_) ||
                      (shape && appliedShape_ && cairo_region_equal(shape.get(), appliedShape_.get()));
    if (same) return;
    appliedShape_ = std::move(shape);
    gtk_widget_shape_combine_region(GTK_WIDGET(window_.gobj()), appliedShape_.get());
}

void MinimizeApplication()
{
    GList* windows = gtk_window_list_toplevels();
    for (GList* l = windows; l; l = l->next) {
        GtkWindow* window = GTK_WINDOW(l->data);
        if (gtk_window_get_window_type(window) == GTK_WINDOW_TOPLEVEL && gtk_widget_get_visible(GTK_WIDGET(window)))
            gtk_window_iconify(window);
    }
    g_list_free(windows);
    if (auto* form = Application().MainForm) form->RecordWindowState(TWindowState::wsMinimized);
}

TWindowHandle WindowBelow(TForm& form)
{
    auto own = form.Window().get_window();
    if (!own || !GDK_IS_X11_WINDOW(own->gobj())) return 0;
    const TWindowHandle self = gdk_x11_window_get_xid(own->gobj());
    // Bottom first, as the window manager lists them. Windows of this
    // program go with the application when it is minimised: they are
    // passed over.
    GList* stack = gdk_screen_get_window_stack(form.Window().get_screen()->gobj());
    TWindowHandle below = 0, candidate = 0;
    for (GList* l = stack; l; l = l->next) {
        GdkWindow* window = GDK_WINDOW(l->data);
        const TWindowHandle xid = gdk_x11_window_get_xid(window);
        if (xid == self) below = candidate;
        if (gdk_window_get_window_type(window) == GDK_WINDOW_FOREIGN) candidate = xid;
    }
    g_list_free_full(stack, g_object_unref);
    return below;
}

void ActivateWindow(TWindowHandle handle)
{
    GdkDisplay* display = gdk_display_get_default();
    if (!handle || !GDK_IS_X11_DISPLAY(display)) return;
    GObjectRef<GdkWindow> window(gdk_x11_window_foreign_new_for_display(display, handle));
    if (window) gdk_window_focus(window.get(), gtk_get_current_event_time());
}

TRect OntoScreen(const TRect& bounds)
{
    // Enough of the top edge to take hold of: the window moves by its top.
    constexpr int kGripWidth = 100, kGripHeight = 40;
    auto display = Gdk::Display::get_default();
    if (!display || display->get_n_monitors() == 0) return bounds;
    const int gripWidth = std::min(kGripWidth, bounds.Width());
    TRect nearest;
    long nearestDistance = -1;
    for (int i = 0; i < display->get_n_monitors(); ++i) {
        Gdk::Rectangle g;
        display->get_monitor(i)->get_geometry(g);
        const TRect m{g.get_x(), g.get_y(), g.get_x() + g.get_width(), g.get_y() + g.get_height()};
        const int across = std::min(bounds.Right, m.Right) - std::max(bounds.Left, m.Left);
        if (across >= gripWidth && m.Top <= bounds.Top && bounds.Top <= m.Bottom - kGripHeight) return bounds;
        // From the window's top left corner to the closest point of the monitor.
        const long dx = bounds.Left - std::clamp(bounds.Left, m.Left, m.Right - 1);
        const long dy = bounds.Top - std::clamp(bounds.Top, m.Top, m.Bottom - 1);
        const long distance = dx * dx + dy * dy;
        if (nearestDistance < 0 || distance < nearestDistance) {
            nearest = m;
            nearestDistance = distance;
        }
    }
    const int left = std::clamp(bounds.Left, nearest.Left, std::max(nearest.Left, nearest.Right - bounds.Width()));
    const int top = std::clamp(bounds.Top, nearest.Top, std::max(nearest.Top, nearest.Bottom - bounds.Height()));
    return TRect{left, top, left + bounds.Width(), top + bounds.Height()};
}
