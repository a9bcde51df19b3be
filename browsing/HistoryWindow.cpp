/*
 * Shows the history as a tree of days with their pages. Refill copies the matching rows of the
 * index into days_ and adds a row per day with a placeholder child; expanding a day makes FillDay
 * put the real pages there. The rows carry places in days_ rather than addresses to act on, so
 * days_ and store_ must be rebuilt together. Opening and deleting look the addresses up through
 * those places. Deletions go to history_, and its change signal leads back to Refill while the
 * window is visible.
 */
#include "browsing/HistoryWindow.h"

#include <ctime>
#include <set>

#include <pangomm/fontdescription.h>

#include "browsing/History.h"
#include "platform/vcl/WidgetControl.h"
#include "platform/web/SiteIcons.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
// While searching, the first days open until they show this many pages.
constexpr std::size_t kOpenWhileSearching = 200;

std::tm Local(std::int64_t ms)
{
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

std::string Format(const char* format, const std::tm& when)
{
    char text[64];
    return std::strftime(text, sizeof text, format, &when) ? text : "";
}

}  // namespace

THistoryWindow::THistoryWindow(TComponent* owner, THistory& history)
    : TForm(owner), history_(history), store_(Gtk::TreeStore::create(columns_))
{
    SetCaption("履歴");
    SetBorderStyle(TBorderStyle::bsSizeable);
    SetBounds(0, 0, kWidth, kHeight);
    PlaceCentred();

    search_.set_name("history-search");
    search_.set_placeholder_text("履歴の検索");
    search_.signal_changed().connect([this] { Refill(); });
    // Esc in an empty search box closes the window.
    search_.signal_stop_search().connect([this] {
        if (search_.get_text().empty()) Close();
    });

    view_.set_name("history-list");
    view_.set_model(store_);
    view_.get_selection()->set_mode(Gtk::SELECTION_MULTIPLE);
    // The tree view's own type-ahead search would otherwise open on typing in the list.
    view_.set_enable_search(false);
    const std::pair<const char*, Gtk::TreeModelColumn<Glib::ustring>*> shown[] = {
        {"タイトル", &columns_.title}, {"アドレス", &columns_.url}, {"時刻", &columns_.time}};
    for (const auto& [heading, column] : shown) {
        auto* cell = Gtk::make_managed<Gtk::CellRendererText>();
        auto* viewColumn = Gtk::make_managed<Gtk::TreeViewColumn>(heading, *cell);
        viewColumn->add_attribute(cell->property_text(), *column);
        viewColumn->add_attribute(cell->property_weight(), columns_.weight);
        // Title and address share what the time leaves, cut short at their
        // ends; the time shows whole.
        const bool text = column != &columns_.time;
        if (text) cell->property_ellipsize() = Pango::ELLIPSIZE_END;
        viewColumn->set_resizable(text);
        viewColumn->set_expand(text);
        if (column == &columns_.title) {
            viewColumn->pack_start(iconCell_, false);
            viewColumn->reorder(iconCell_, 0);
            viewColumn->set_cell_data_func(iconCell_, [this](Gtk::CellRenderer*, const Gtk::TreeModel::iterator& row) {
                // One renderer draws every row, so a row with no icon must set a null surface, or
                // it would show the one drawn before. Day rows have a negative page and get none.
                const int page = (*row)[columns_.page], day = (*row)[columns_.day];
                SiteIcon icon;
                if (findIcon_ && page >= 0) icon = findIcon_(days_[day].pages[page].url);
                g_object_set(iconCell_.gobj(), "surface", icon ? icon->cobj() : nullptr, nullptr);
            });
        }
        view_.append_column(*viewColumn);
    }
    iconCell_.set_visible(false);
    // Runs before the row expands, so the pages are in place by then; answering false lets the
    // expansion go on.
    view_.signal_test_expand_row().connect(
        [this](const Gtk::TreeModel::iterator& row, const Gtk::TreeModel::Path&) {
            FillDay(row);
            return false;
        },
        false);
    view_.signal_row_activated().connect(
        [this](const Gtk::TreeModel::Path& path, Gtk::TreeViewColumn*) { OpenRow(path); });
    view_.signal_key_press_event().connect([this](GdkEventKey* e) { return KeyPress(e); }, false);

    scroller_.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    scroller_.set_shadow_type(Gtk::SHADOW_IN);
    scroller_.add(view_);
    box_.set_border_width(8);
    box_.pack_start(search_, Gtk::PACK_SHRINK);
    box_.pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
    box_.show_all();
    content_ = Create<TWidgetControl>(this, box_);
    content_->SetAlign(TAlign::alClient);
    content_->SetParent(this);

    // While hidden, the list may go stale: ShowHistory refills it before showing.
    historyChanged_ = history_.Changed().connect([this] {
        if (Window().get_visible()) Refill();
    });
}

THistoryWindow::~THistoryWindow()
{
    // The handler holds `this`, and history_ isn't owned by the window.
    historyChanged_.disconnect();
    // The control goes before the box it shows.
    DestroyComponent(content_);
}

std::int64_t THistoryWindow::DayStart(std::int64_t when)
{
    std::tm local = Local(when);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    // Lets mktime work out whether summer time holds at midnight; the flag of `when` may differ on
    // the day the clocks change.
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local)) * 1000;
}

std::string THistoryWindow::DayHeading(std::int64_t dayStart, std::int64_t now)
{
    const std::int64_t today = DayStart(now);
    if (dayStart == today) return "今日";
    // One millisecond before today lies in yesterday, whatever its length; taking off 24 hours
    // could miss it when the clocks change.
    if (dayStart == DayStart(today - 1)) return "昨日";
    static const char* const kWeekdays[] = {"日", "月", "火", "水", "木", "金", "土"};
    const std::tm day = Local(dayStart);
    return std::to_string(day.tm_year + 1900) + "年" + std::to_string(day.tm_mon + 1) + "月" +
           std::to_string(day.tm_mday) + "日 (" + kWeekdays[day.tm_wday] + ")";
}

void THistoryWindow::ShowHistory()
{
    search_.set_text("");
    history_.Load();
    // Needed even though clearing the box may have refilled the list: an already empty box emits
    // no change, and Load comes after it.
    Refill();
    Show();
    Window().present();
    search_.grab_focus();
}

void THistoryWindow::Refill()
{
    // The days the user had open stay open, and the selection where it was.
    std::set<std::int64_t> open;
    // Open days are remembered by their start, since their places in days_ may shift. This has to
    // come before days_ is cleared, as the rows still refer to the old one.
    for (const auto& row : store_->children())
        if (view_.row_expanded(store_->get_path(row))) open.insert(days_[row[columns_.day]].start);
    std::vector<Gtk::TreeModel::Path> selected = view_.get_selection()->get_selected_rows();
    const double scrolled = scroller_.get_vadjustment()->get_value();
    const bool searching = !THistoryIndex::Words(search_.get_text()).empty();
    // A new search opens its first days; the whole history, today and
    // yesterday.
    const bool fresh = searching || searching != searched_ || days_.empty();
    // While searching, each refill counts as fresh. Emptying the box leaves searching false and
    // searched_ true, which is fresh once more and opens today and yesterday; the next refill then
    // keeps the days the user has open.
    searched_ = searching;

    days_.clear();
    for (const THistoryRow* row : history_.Index().Newest(THistoryIndex::Words(search_.get_text()))) {
        // The rows come latest first, so a visit before the current day's start begins the next
        // day; days without visits get no entry. The strings are copied because the index's
        // pointers hold just until its next change.
        if (days_.empty() || row->lastVisit < days_.back().start) days_.push_back({DayStart(row->lastVisit), {}});
        days_.back().pages.push_back({row->url, row->title, row->lastVisit});
    }

    store_->clear();
    const std::int64_t now = history_.Now();
    const std::int64_t yesterday = DayStart(DayStart(now) - 1);
    std::size_t opened = 0;
    for (std::size_t d = 0; d < days_.size(); ++d) {
        const Day& day = days_[d];
        // The child with page -2 added below gives the day something to expand; GTK won't expand a
        // row with no children.
        auto row = store_->append();
        (*row)[columns_.title] = DayHeading(day.start, now);
        (*row)[columns_.time] = std::to_string(day.pages.size()) + " 件";
        (*row)[columns_.day] = static_cast<int>(d);
        (*row)[columns_.page] = -1;
        (*row)[columns_.weight] = Pango::WEIGHT_BOLD;
        // Filled when opened.
        (*store_->append(row->children()))[columns_.page] = -2;
        // With days of 150, 80 and 30 matches, the first two open (0 and 150 are under 200) and
        // the third stays closed at 230.
        const bool openAtFirst = searching ? opened < kOpenWhileSearching : day.start >= yesterday;
        if (fresh ? openAtFirst : open.count(day.start)) {
            view_.expand_row(store_->get_path(row), false);
            opened += day.pages.size();
        }
    }
    if (!fresh) scroller_.get_vadjustment()->set_value(scrolled);
    // If 2:5 was selected and five pages are left under that day, the path steps back to 2:4.
    if (!selected.empty()) {
        // Where the first selected row was: the next one, after a deletion.
        Gtk::TreeModel::Path path = selected.front();
        while (!store_->get_iter(path) && path.size() > 1 && path.back() > 0) path.prev();
        // No page is left in that place, so the day's row is taken. A missing day row ends in no
        // selection.
        if (!store_->get_iter(path) && path.size() > 1) path.up();
        if (store_->get_iter(path)) {
            view_.get_selection()->select(path);
            view_.set_cursor(path);
        }
    }
}

void THistoryWindow::FillDay(const Gtk::TreeModel::iterator& dayRow)
{
    const auto children = dayRow->children();
    // A first child other than the placeholder means the day is filled already.
    if (children.empty() || (*children.begin())[columns_.page] != -2) return;
    store_->erase(children.begin());
    const int d = (*dayRow)[columns_.day];
    const Day& day = days_[d];
    for (std::size_t p = 0; p < day.pages.size(); ++p) {
        const Page& page = day.pages[p];
        auto row = store_->append(dayRow->children());
        (*row)[columns_.title] = page.title.empty() ? THistoryIndex::ReadableUrl(page.url) : page.title;
        (*row)[columns_.url] = THistoryIndex::ReadableUrl(page.url);
        (*row)[columns_.time] = Format("%H:%M", Local(page.when));
        (*row)[columns_.day] = d;
        (*row)[columns_.page] = static_cast<int>(p);
        (*row)[columns_.weight] = Pango::WEIGHT_NORMAL;
        // Asked for now, off the paint, and shown when it comes.
        if (findIcon_) TSiteIcons::Shared().Want(page.url);
    }
}

void THistoryWindow::SetIcons(std::function<SiteIcon(const std::string& url)> find)
{
    findIcon_ = std::move(find);
    iconCell_.set_visible(static_cast<bool>(findIcon_));
    // A fixed size keeps the titles aligned whether or not a row's icon has come.
    if (findIcon_) iconCell_.set_fixed_size(kSiteIconSize, kSiteIconSize);
    view_.queue_draw();
}

void THistoryWindow::RedrawIcons()
{
    // A repaint is enough: the cell's data function asks findIcon_ again for each page row it
    // draws.
    if (findIcon_) view_.queue_draw();
}

void THistoryWindow::OpenRow(const Gtk::TreeModel::Path& path)
{
    const auto row = store_->get_iter(path);
    if (!row) return;
    const int page = (*row)[columns_.page];
    if (page < 0) {
        // A day opens and closes.
        if (view_.row_expanded(path))
            view_.collapse_row(path);
        else
            view_.expand_row(path, false);
        return;
    }
    if (OnOpen) OnOpen(days_[(*row)[columns_.day]].pages[page].url);
}

void THistoryWindow::DeleteSelected()
{
    std::vector<std::string> urls;
    std::set<int> wholeDays;
    // Selected rows come in tree order, so a day's row is met before its pages; wholeDays then
    // keeps those pages from being added twice.
    for (const Gtk::TreeModel::Path& path : view_.get_selection()->get_selected_rows()) {
        const auto row = store_->get_iter(path);
        if (!row) continue;
        const int d = (*row)[columns_.day], page = (*row)[columns_.page];
        // days_ holds just what the search found, so deleting a day while searching takes its
        // matching pages alone.
        if (page == -1 && wholeDays.insert(d).second)
            for (const Page& p : days_[d].pages) urls.push_back(p.url);
        else if (page >= 0 && !wholeDays.count(d))
            urls.push_back(days_[d].pages[page].url);
    }
    history_.Remove(urls);
}

bool THistoryWindow::KeyPress(GdkEventKey* event)
{
    if (event->keyval != GDK_KEY_Delete && event->keyval != GDK_KEY_KP_Delete) return false;
    DeleteSelected();
    return true;
}
