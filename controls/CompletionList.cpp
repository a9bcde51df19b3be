/*
 * Places and draws a pop-up list of rows at a text field. Show() takes the rows, looks up the
 * field and its monitor if the list is hidden, has Place() work out size and position, and shows
 * the window; the painting waits for GTK's draw signal, which runs Draw(). RowRect() and RowAt()
 * share one border and row height, so the row painted at a spot is the one clicked there. A click
 * only calls OnClick; hiding the list is left to the owner.
 */
#include "controls/CompletionList.h"

#include <algorithm>

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>

namespace {

constexpr int kBorder = 1;
constexpr int kPadding = 6;       // left and right of a row's text
constexpr int kMinWidth = 360;
constexpr int kIconGap = 4;       // between a row's icon and its text

// `a` and `b` mixed, `weight` parts of 256 of `b`.
TColor Mix(TColor a, TColor b, int weight)
{
    // Each channel is mixed by itself and shifted back to its byte: 255 with 0 at weight 96 gives
    // 255 * 160 / 256 = 159.
    const auto channel = [&](int shift) {
        const int ca = (a >> shift) & 255, cb = (b >> shift) & 255;
        return static_cast<TColor>((ca * (256 - weight) + cb * weight) / 256) << shift;
    };
    return channel(0) | channel(8) | channel(16);
}

void SetColor(const Cairo::RefPtr<Cairo::Context>& cr, TColor c)
{
    cr->set_source_rgb(GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Draws one line of `text` from (x, y), at most `width` wide, ending in "…"
// when it is wider; returns how wide it was drawn.
int DrawLine(const Cairo::RefPtr<Cairo::Context>& cr, const TFont& font, const std::string& text, int x, int y,
             int width, TColor color)
{
    if (width <= 0 || text.empty()) return 0;
    auto layout = TextLayout(cr, font, text, false);
    // Pango counts in units of 1/PANGO_SCALE pixel, and it shortens a text only when a width is
    // set.
    layout->set_width(width * PANGO_SCALE);
    layout->set_ellipsize(Pango::ELLIPSIZE_END);
    int w = 0, h = 0;
    layout->get_pixel_size(w, h);
    SetColor(cr, color);
    cr->move_to(x, y);
    layout->show_in_cairo_context(cr);
    return w;
}

}  // namespace

TCompletionList::TCompletionList()
{
    window_.set_type_hint(Gdk::WINDOW_TYPE_HINT_DROPDOWN_MENU);
    // A window that is not resizable takes the size its content asks for, so the size request
    // Place() makes on area_ counts.
    window_.set_resizable(false);
    window_.add(area_);
    area_.show();
    // A drawing area gets no pointer events until they are asked for.
    area_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::POINTER_MOTION_MASK | Gdk::LEAVE_NOTIFY_MASK);
    area_.signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& cr) { return Draw(cr); });
    area_.signal_button_press_event().connect([this](GdkEventButton* e) {
        const int row = RowAt(e->y);
        // GTK sends an extra GDK_2BUTTON_PRESS on a double click; the type test leaves that one
        // out.
        if (e->type == GDK_BUTTON_PRESS && e->button == 1 && row >= 0 && OnClick) OnClick(row);
        return true;
    });
    area_.signal_motion_notify_event().connect([this](GdkEventMotion* e) {
        // Repaints only when the pointer reaches another row, not at each motion event.
        if (const int row = RowAt(e->y); row != hot_) {
            hot_ = row;
            area_.queue_draw();
        }
        return true;
    });
    area_.signal_leave_notify_event().connect([this](GdkEventCrossing*) {
        hot_ = -1;
        area_.queue_draw();
        return true;
    });
    // Made now, so that the first keystroke only shows it.
    gtk_widget_realize(GTK_WIDGET(window_.gobj()));
}

TCompletionList::~TCompletionList() = default;

int TCompletionList::RowHeight() const
{
    // A font's Height may be negative, so its absolute value is used: -12 gives rows of 21 pixels.
    return std::abs(font_.Height) + 9;
}

TRect TCompletionList::RowRect(int i) const
{
    const int width = window_.get_width();
    // With rows of 21 pixels, row 2 reaches from 43 to 64.
    return TRect{kBorder, kBorder + i * RowHeight(), width - kBorder, kBorder + (i + 1) * RowHeight()};
}

int TCompletionList::RowAt(double y) const
{
    const int row = static_cast<int>((y - kBorder) / RowHeight());
    // The cast cuts toward zero, so a y of 0.5, on the top border, would come out as row 0 without
    // the first test. The bottom border yields an index equal to the row count and is turned away
    // by the second.
    return y >= kBorder && row < static_cast<int>(rows_.size()) ? row : -1;
}

void TCompletionList::Show(TControl& field, std::vector<TCompletionRow> rows, int chosen)
{
    rows_ = std::move(rows);
    chosen_ = chosen;
    // Hide() also resets chosen_, so an empty list keeps no choice.
    if (rows_.empty()) return Hide();
    // Where the field lies is asked of the window system once a showing:
    // the owner hides the list when its window moves.
    if (!window_.get_visible()) FindField(field);
    // Placed before it is shown, so that the window does not first appear at its former spot.
    Place();
    area_.queue_draw();
    if (!window_.get_visible()) {
        hot_ = -1;
        window_.show();
    }
}

bool TCompletionList::FieldMoved(TControl& field) const
{
    return FieldRect(field) != field_;
}

void TCompletionList::FindField(TControl& field)
{
    field_ = FieldRect(field);
    // get_toplevel() returns the topmost ancestor even when that is no window, hence the test
    // before the cast.
    if (Gtk::Widget* top = field.Widget().get_toplevel(); top && top->get_is_toplevel())
        window_.set_transient_for(*static_cast<Gtk::Window*>(top));
    // A width of 0 means that the work area is unknown; Place() then skips the fitting to the
    // screen.
    workArea_ = Gdk::Rectangle(0, 0, 0, 0);
    // The monitor is the one under the middle of the field's top edge, which decides for a field
    // that spans two.
    if (auto monitor = window_.get_display()->get_monitor_at_point(field_.get_x() + field_.get_width() / 2, field_.get_y()))
        monitor->get_workarea(workArea_);
}

Gdk::Rectangle TCompletionList::FieldRect(TControl& field) const
{
    Gtk::Widget& widget = field.Widget();
    Gtk::Widget* top = widget.get_toplevel();
    int x = 0, y = 0, originX = 0, originY = 0;
    if (top && top->get_window()) {
        // The field's offset in its window plus that window's origin gives screen coordinates.
        // Without a realized window both stay 0.
        widget.translate_coordinates(*top, 0, 0, x, y);
        top->get_window()->get_origin(originX, originY);
    }
    return Gdk::Rectangle(x + originX, y + originY, field.Width(), field.Height());
}

void TCompletionList::Place()
{
    const int height = static_cast<int>(rows_.size()) * RowHeight() + 2 * kBorder;
    int width = std::max(field_.get_width(), kMinWidth);
    int x = field_.get_x(), y = field_.get_y() + field_.get_height();
    const Gdk::Rectangle& area = workArea_;
    if (area.get_width() > 0) {
        // The width is cut first: otherwise the upper bound of the clamp could fall below the
        // lower one, which std::clamp does not allow.
        width = std::min(width, area.get_width());
        x = std::clamp(x, area.get_x(), area.get_x() + area.get_width() - width);
        // Under the field; above it where there is no room below.
        const int bottom = area.get_y() + area.get_height();
        // A field at y 1000, 24 high, with a list of 128 and a bottom of 1080: 1024 + 128 passes
        // 1080, so y becomes 1000 - 128 = 872. The min handles a field that itself lies below the
        // work area, the max keeps the top of a tall list on the screen.
        if (y + height > bottom) y = std::max(area.get_y(), std::min(field_.get_y(), bottom) - height);
    }
    const Gdk::Rectangle place(x, y, width, height);
    // Typing that leaves the number of rows unchanged ends here, without asking the window system
    // for the same place again.
    if (window_.get_visible() && place == placed_) return;
    placed_ = place;
    area_.set_size_request(width, height);
    window_.resize(width, height);
    window_.move(x, y);
}

void TCompletionList::Hide()
{
    window_.hide();
    chosen_ = -1;
    hot_ = -1;
}

void TCompletionList::SetChosen(int chosen)
{
    chosen_ = chosen;
    area_.queue_draw();
}

void TCompletionList::SetColors(TColor background, TColor text, TColor selection, TColor selectionText)
{
    background_ = background;
    text_ = text;
    selection_ = selection;
    selectionText_ = selectionText;
    area_.queue_draw();
}

void TCompletionList::SetFont(const TFont& font)
{
    font_ = font;
    area_.queue_draw();
}

void TCompletionList::SetIcons(std::function<SiteIcon(const std::string& url)> find)
{
    findIcon_ = std::move(find);
    area_.queue_draw();
}

void TCompletionList::RedrawIcons()
{
    if (findIcon_ && Visible()) area_.queue_draw();
}

bool TCompletionList::Draw(const Cairo::RefPtr<Cairo::Context>& cr)
{
    const int width = area_.get_allocated_width(), height = area_.get_allocated_height();
    // The border's colour fills the whole area, and the background then covers all but its
    // outermost pixel.
    SetColor(cr, Mix(background_, text_, 96));
    cr->paint();
    SetColor(cr, background_);
    cr->rectangle(kBorder, kBorder, width - 2 * kBorder, height - 2 * kBorder);
    cr->fill();
    TFont bold = font_;
    bold.Bold = true;
    const std::string star = "\xE2\x98\x85 ";  // ★
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        const TCompletionRow& row = rows_[i];
        const TRect r = RowRect(i);
        const bool chosen = i == chosen_;
        TColor ink = text_;
        if (chosen || i == hot_) {
            // The chosen row wins over the one under the pointer, which gets a quarter (64 of 256)
            // of the selection colour.
            SetColor(cr, chosen ? selection_ : Mix(background_, selection_, 64));
            cr->rectangle(r.Left, r.Top, r.Width(), r.Height());
            cr->fill();
            if (chosen) ink = selectionText_;
        }
        // For a font height of 12 in a row of 21, the text starts (21 - 12 - 3) / 2 = 3 pixels
        // down.
        const int textTop = r.Top + (r.Height() - std::abs(font_.Height) - 3) / 2;
        int x = r.Left + kPadding;
        const int right = r.Right - kPadding;
        if (findIcon_) {
            if (const SiteIcon icon = findIcon_(row.url)) {
                // Saved and restored so that the shift to the icon's corner does not move what is
                // drawn next.
                cr->save();
                cr->translate(x, r.Top + (r.Height() - kSiteIconSize) / 2);
                cr->set_source(icon, 0, 0);
                cr->paint();
                cr->restore();
            }
            // Added even when no icon was found, so that the texts of all rows start in line.
            x += kSiteIconSize + kIconGap;
        }
        if (row.favorite) x += DrawLine(cr, bold, star, x, textTop, right - x, ink);
        // The title takes up to three fifths, the address the rest.
        const std::string& url = row.shownUrl.empty() ? row.url : row.shownUrl;
        if (!row.title.empty()) {
            // With 300 pixels left, the title gets at most 180. x advances by the width really
            // drawn, so a short title leaves more for the address.
            x += DrawLine(cr, bold, row.title, x, textTop, (right - x) * 3 / 5, ink);
            x += DrawLine(cr, font_, "  -  ", x, textTop, right - x, Mix(ink, chosen ? selection_ : background_, 96));
        }
        // When nothing is left of the row, the width is 0 or less and DrawLine draws nothing.
        DrawLine(cr, font_, url, x, textTop, right - x, Mix(ink, chosen ? selection_ : background_, 80));
    }
    return false;
}
