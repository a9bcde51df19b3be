// The history as the program keeps it: what tabs record, the history
// window, clearing by the Internet options while the program runs, and a
// damaged database at start.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <glibmm/spawn.h>

#include "browsing/History.h"
#include "browsing/HistoryWindow.h"
#include "platform/base/Error.h"
#include "platform/vcl/Form.h"
#include "platform/web/WebBrowserDownload.h"
#include "support/HistoryFixture.h"
#include "support/IconBytes.h"
#include "support/RealInput.h"
#include "support/Screen.h"
#include "support/TreeRows.h"

using namespace test;

namespace {

constexpr std::int64_t kDay = 86400000;

// The rows of the history's database, once what was asked of it is done.
std::vector<THistoryRow> StoredRows(THistory& history)
{
    std::vector<THistoryRow> rows;
    history.Store().ReadAll([&](std::vector<THistoryRow>&& read) { rows = std::move(read); }, nullptr);
    history.Store().Flush();
    return rows;
}

const THistoryRow* StoredRow(const std::vector<THistoryRow>& rows, const std::string& url)
{
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const THistoryRow& r) { return r.url == url; });
    return it == rows.end() ? nullptr : &*it;
}

class HistoryTest : public HistoryInput {
protected:
    THistoryWindow& ShowWindow()
    {
        form->H1->Click();
        EXPECT_NE(form->HistoryWindow, nullptr);
        THistoryWindow& window = *form->HistoryWindow;
        EXPECT_TRUE(WaitUntil([&] { return window.Window().is_active(); }, kPageTimeout));
        return window;
    }

    // The list's rows as "heading" for a day and "  title" for a page, the
    // opened days' pages under them.
    static std::vector<std::string> Shown(THistoryWindow& window)
    {
        std::vector<std::string> shown;
        Gtk::TreeView& view = window.List();
        for (const auto& day : view.get_model()->children()) {
            Glib::ustring heading;
            day.get_value(0, heading);
            shown.push_back(heading);
            if (!view.row_expanded(view.get_model()->get_path(day))) continue;
            for (const auto& page : day.children()) {
                Glib::ustring title;
                page.get_value(0, title);
                shown.push_back("  " + title);
            }
        }
        return shown;
    }

    // Waits until the list shows `expected` (as Shown gives it).
    static testing::AssertionResult WaitShown(THistoryWindow& window, const std::vector<std::string>& expected)
    {
        if (WaitUntil([&] { return Shown(window) == expected; }, kPageTimeout)) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "shown: " << testing::PrintToString(Shown(window));
    }

    // A real click on the list's row at `path`, once the list has placed
    // its rows, and the row is selected then; two for a double-click.
    static void ClickRow(THistoryWindow& window, const Gtk::TreeModel::Path& path, int clicks = 1)
    {
        Gtk::TreeView& view = window.List();
        TPoint at = RowPoint(view, path);
        ASSERT_TRUE(WaitUntil(
            [&] {
                const TPoint before = at;
                WaitUntil([] { return false; }, 20);
                at = RowPoint(view, path);
                return at.Y > 0 && at.X == before.X && at.Y == before.Y;
            },
            kPageTimeout));
        const TPoint screen = ScreenPos(view, at.X, at.Y);
        MovePointer(screen.X, screen.Y);
        for (int i = 0; i < clicks; ++i) {
            PressButton(1);
            ReleaseButton(1);
        }
        if (clicks == 1) {
            EXPECT_TRUE(WaitUntil([&] { return view.get_selection()->is_selected(path); }, kPageTimeout))
                << path.to_string();
        }
    }
};

const std::map<std::string, HttpResponse> kPages = {
    {"/titled", HttpResponse::Html("<title>Titled</title>")},
    {"/untitled", HttpResponse::Html("<p>no title")},
    {"/renamed", HttpResponse::Html("<title>First</title><script>setTimeout(() => document.title = 'Second', 50)"
                                    "</script>")},
    {"/download", HttpResponse{"application/octet-stream", std::string(1000, 'x'), 200, {}}},
    {"/alpha", HttpResponse::Html("<title>Alpha</title>")},
    {"/beta", HttpResponse::Html("<title>Beta</title>")},
};

}  // namespace

// Every page a tab commits over http, https or file is recorded, with its
// title as it arrives; our own pages, error pages and downloads are not.
TEST_F(HistoryTest, TabsRecordThePagesTheyShow)
{
    HttpServer server(kPages);
    const fs::path file = dir.Path() / "local page.html";
    WriteFile(file, "<title>Local</title>");
    const std::string fileUrl = Glib::filename_to_uri(file.string());
    TWebBrowser::NavigationFilter = [](const std::string&) { return true; };
    OpenForm();
    const std::string refused = "http://127.0.0.1:1/closed";
    const struct {
        std::string url;
        std::string title;  // what the tab shows once it is there; "": our error page
        bool recorded;
        std::string stored;  // its title in the history
    } cases[] = {
        {server.Url("/titled"), "Titled", true, "Titled"},
        {server.Url("/untitled"), server.Url("/untitled"), true, ""},
        {server.Url("/renamed"), "Second", true, "Second"},
        {fileUrl, "Local", true, "Local"},
        {refused, "", false, ""},  // our page says the load failed
        {"about:blank", "about:blank", false, ""},
        {"data:text/html,<title>Data</title>", "Data", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        TIEWindow* view = NewTab(c.url);
        ASSERT_TRUE(WaitUntil(
            [&] {
                return view->CurrentURL == c.url && !view->WebBrowser1.Busy() &&
                       (c.title.empty() ? view->WebBrowser1.ShowsOwnPage() : view->Caption() == c.title);
            },
            kPageTimeout))
            << view->Caption();
    }
    // A download, which leaves its tab on the page it came from.
    const fs::path saved = dir.Path() / "saved";
    TWebBrowserDownload::SaveAsSink = [&](const std::string&, const std::string&) { return saved.string(); };
    TIEWindow* view = form->ViewList[0];
    view->WebBrowser1.Navigate(server.Url("/download"));
    const bool downloaded = WaitUntil([&] { return fs::exists(saved) && fs::file_size(saved) == 1000; }, kPageTimeout);
    TWebBrowserDownload::SaveAsSink = nullptr;
    ASSERT_TRUE(downloaded);

    const std::vector<THistoryRow> rows = StoredRows(form->History);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const THistoryRow* row = StoredRow(rows, c.url);
        ASSERT_EQ(row != nullptr, c.recorded);
        if (row) {
            EXPECT_EQ(row->title, c.stored);
            EXPECT_EQ(row->visitCount, 1);
        }
    }
    EXPECT_EQ(StoredRow(rows, server.Url("/download")), nullptr);
    EXPECT_EQ(rows.size(), 4u);
}

TEST_F(HistoryTest, TheWindowListsTheDaysLatestFirstFiltersOpensAndDeletes)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({{"/alpha", HttpResponse::Html("<title>Alpha News</title>")},
                       {"/beta", HttpResponse::Html("<title>Beta News</title>")},
                       {"/gamma", HttpResponse::Html("<title>Gamma News</title>")},
                       {"/weather", HttpResponse::Html("<title>Titled Weather</title>")}});
    // Visits of today, yesterday and three days ago, recorded before the
    // window opens, by a history of the test's own.
    auto history = std::make_unique<THistory>(HistoryFile());
    const std::int64_t now = history->Now();
    std::int64_t when = now;
    history->Now = [&] { return when; };
    const struct {
        const char* path;
        const char* title;
        std::int64_t ago;
    } visits[] = {
        {"/gamma", "Gamma News", 3 * kDay},
        {"/beta", "Beta News", kDay},
        {"/weather", "Titled Weather", kDay - 1000},
        {"/alpha", "Alpha News", 0},
    };
    for (const auto& v : visits) {
        when = now - v.ago;
        history->RecordVisit(server.Url(v.path), v.title);
    }
    // Gone once it has written them.
    history.reset();
    OpenForm(true);
    THistoryWindow& window = ShowWindow();
    const std::string older = THistoryWindow::DayHeading(THistoryWindow::DayStart(now - 3 * kDay), now);
    EXPECT_NE(older.find("日 ("), std::string::npos) << older;
    // Today and yesterday open, the days before closed.
    EXPECT_TRUE(WaitShown(window, {"今日", "  Alpha News", "昨日", "  Titled Weather", "  Beta News", older}));

    // The search box has the focus, and filters as the user types.
    ASSERT_TRUE(WaitUntil([&] { return window.SearchBox().has_focus(); }, kPageTimeout));
    TypeText("news");
    EXPECT_TRUE(WaitShown(window, {"今日", "  Alpha News", "昨日", "  Beta News", older, "  Gamma News"}));

    // Delete removes the page selected with the pointer, from the list and
    // from the database.
    ClickRow(window, Gtk::TreeModel::Path("1:0"));
    ASSERT_TRUE(WaitUntil([&] { return window.List().has_focus(); }, kPageTimeout));
    PressKeys("Delete");
    EXPECT_TRUE(WaitShown(window, {"今日", "  Alpha News", older, "  Gamma News"}));
    EXPECT_EQ(StoredRow(StoredRows(form->History), server.Url("/beta")), nullptr);

    // A double-click opens a page in a new tab: a visit of today.
    WaitOutDoubleClick();
    ClickRow(window, Gtk::TreeModel::Path("1:0"), 2);
    EXPECT_TRUE(WaitNewTab(0, server.Url("/gamma"), "Gamma News"));
    EXPECT_TRUE(WaitShown(window, {"今日", "  Gamma News", "  Alpha News"}));
    // So does Enter.
    window.Window().present();
    ASSERT_TRUE(WaitUntil([&] { return window.Window().is_active(); }, kPageTimeout));
    window.List().grab_focus();
    window.List().set_cursor(Gtk::TreeModel::Path("0:1"));
    PressKeys("Return");
    EXPECT_TRUE(WaitNewTab(1, server.Url("/alpha"), "Alpha News"));

    // Delete on a day removes every page of it.
    window.Window().present();
    ASSERT_TRUE(WaitUntil([&] { return window.Window().is_active(); }, kPageTimeout));
    window.SearchBox().set_text("");
    ASSERT_TRUE(WaitShown(window, {"今日", "  Alpha News", "  Gamma News", "昨日", "  Titled Weather"}));
    ClickRow(window, Gtk::TreeModel::Path("1"));
    PressKeys("Delete");
    EXPECT_TRUE(WaitShown(window, {"今日", "  Alpha News", "  Gamma News"}));
    EXPECT_EQ(StoredRow(StoredRows(form->History), server.Url("/weather")), nullptr);
    EXPECT_EQ(StoredRows(form->History).size(), 2u);
}

// The Internet options, a program of their own, clear the history while
// Vornix runs: its address box and history window forget it at once.
TEST_F(HistoryTest, ClearingInTheInternetOptionsReachesTheRunningProgram)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server(kPages);
    OpenWithVisits(server, {{"/alpha", "Alpha"}, {"/beta", "Beta"}});
    FocusBox(Box());
    TypeText("alpha");
    ASSERT_TRUE(WaitListed({server.Url("/alpha")}));
    PressKeys("Escape");
    THistoryWindow& window = ShowWindow();
    ASSERT_TRUE(WaitShown(window, {"今日", "  Beta", "  Alpha"}));
    form->History.Store().Flush();

    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "vornix-options";
    Glib::Pid pid = 0;
    Glib::spawn_async("", std::vector<std::string>{program.string()}, Glib::SPAWN_DO_NOT_REAP_CHILD,
                      Glib::SlotSpawnChildSetup(), &pid);
    unsigned long options = 0;
    ASSERT_TRUE(WaitUntil([&] { return (options = WindowTitled("インターネット オプション")) != 0; }, kPageTimeout));
    ActivateWindow(options);
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == options; }, kPageTimeout));
    SettleInput(200);
    // The clearing is on the third page, 閲覧の履歴.
    PressKeys("ctrl+Page_Down");
    PressKeys("ctrl+Page_Down");
    SettleInput(200);
    PressKeys("alt+d");  // 削除(_D), with the history checked

    EXPECT_TRUE(WaitUntil([&] { return form->History.Loaded() && form->History.Index().Size() == 0; }, kPageTimeout));
    EXPECT_TRUE(WaitShown(window, {}));
    EXPECT_TRUE(StoredRows(form->History).empty());
    kill(pid, SIGTERM);
    Glib::spawn_close_pid(pid);

    form->Window().present();
    FocusBox(Box());
    PressKeys("ctrl+a");
    TypeText("alpha");
    Pump(300);
    EXPECT_EQ(Box().Text(), "alpha");
    EXPECT_FALSE(List().Visible());
}

// A page's row shows the icon the page gave, before its title.
TEST_F(HistoryTest, APagesRowShowsItsIcon)
{
    REQUIRE_WINDOW_MANAGER(wm);
    const TColor green = RGBColor(20, 200, 40);
    HttpServer server(PageWithIcon("/green", "Green", green));
    OpenWithVisits(server, {{"/green", "Green"}});
    THistoryWindow& window = ShowWindow();
    ASSERT_TRUE(WaitShown(window, {"今日", "  Green"}));
    Gtk::TreeView& view = window.List();
    const Gtk::TreeModel::Path page("0:0");
    const auto greenPixels = [&] {
        Gdk::Rectangle cell;
        view.get_cell_area(page, *view.get_column(0), cell);
        int x = 0, y = 0;
        view.convert_bin_window_to_widget_coords(cell.get_x(), cell.get_y() + cell.get_height() / 2, x, y);
        int count = 0;
        for (int dx = 0; dx < 24; ++dx) count += ScreenPixel(view, x + dx, y) == green;
        return count;
    };
    EXPECT_TRUE(WaitUntil([&] { return greenPixels() >= 14; }, kPageTimeout)) << greenPixels();
}

// A history file that is no database is moved aside at the first visit,
// the user told once, and a new history started.
TEST_F(HistoryTest, ADamagedDatabaseAtStartIsMovedAsideAndANewOneStarted)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server(kPages);
    const std::string damaged = "not a database " + std::string(4000, '#');
    WriteFile(HistoryFile(), damaged);
    OpenWithVisits(server, {{"/alpha", "Alpha"}, {"/beta", "Beta"}});

    fs::path aside;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const auto& entry : fs::directory_iterator(fs::path(HistoryFile()).parent_path()))
                if (entry.path().filename().string().rfind("history.sqlite.damaged-", 0) == 0) aside = entry.path();
            return !aside.empty() && !messages.empty();
        },
        kPageTimeout));
    EXPECT_EQ(ReadFile(aside), damaged);
    EXPECT_EQ(messages, std::vector<std::string>{PlatformMessages::HistoryMovedAside(HistoryFile(), aside.string())});
    EXPECT_EQ(boxes.front().caption, "Vornix");

    FocusBox(Box());
    TypeText("alpha");
    EXPECT_TRUE(WaitListed({server.Url("/alpha")}));
    const std::vector<THistoryRow> rows = StoredRows(form->History);
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(messages.size(), 1u);
}
