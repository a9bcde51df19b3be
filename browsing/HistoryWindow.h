#pragma once
// The history window 「履歴」: the pages visited, the latest first, under a
// heading for each day (今日, 昨日, then the dates), with a search box that
// filters the list as the user types (the address box's words). A
// double-click or Enter on a page opens it in a new tab; Delete removes the
// selected pages, or every page of a selected day, from the history. A
// day's pages are put into the list when it is opened, so a long history
// opens at once; today and yesterday (or, while searching, the first days)
// are open from the start. The list follows the history while shown.
//
// Tests reach the widgets by name: the entry "history-search" and the list
// "history-list".
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/cellrendererpixbuf.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/searchentry.h>
#include <gtkmm/treestore.h>
#include <gtkmm/treeview.h>
#include <sigc++/connection.h>

#include "platform/vcl/Form.h"
#include "platform/vcl/SiteIcon.h"

class THistory;
class TWidgetControl;

class THistoryWindow : public TForm {
public:
    THistoryWindow(TComponent* owner, THistory& history);
    ~THistoryWindow() override;

    // Opens a page in a new tab.
    std::function<void(const std::string& url)> OnOpen;

    // Shows the window with the whole history, the search box empty.
    void ShowHistory();
    // Opens the page of the list's row under the cursor.
    void OpenRow(const Gtk::TreeModel::Path& path);
    // Removes the selected pages and days from the history.
    void DeleteSelected();

    // The heading of the day that starts at `dayStart`, seen at `now`.
    static std::string DayHeading(std::int64_t dayStart, std::int64_t now);
    // Where the local day holding `when` starts (milliseconds).
    static std::int64_t DayStart(std::int64_t when);

    // With `find`, a page's row shows the icon `find` gives for its
    // address before its title; without, none. A paint calls it, so it
    // only reads what has come; RedrawIcons shows what came since.
    void SetIcons(std::function<SiteIcon(const std::string& url)> find);
    void RedrawIcons();

    Gtk::SearchEntry& SearchBox() { return search_; }
    Gtk::TreeView& List() { return view_; }

private:
    struct Page {
        std::string url, title;
        std::int64_t when;
    };
    struct Day {
        std::int64_t start;
        std::vector<Page> pages;
    };
    struct Columns : Gtk::TreeModelColumnRecord {
        Columns()
        {
            add(title);
            add(url);
            add(time);
            add(day);
            add(page);
            add(weight);
        }
        Gtk::TreeModelColumn<Glib::ustring> title, url, time;
        Gtk::TreeModelColumn<int> day;   // the day's place in days_
        Gtk::TreeModelColumn<int> page;  // the page's place in its day; -1 for the day's row
        Gtk::TreeModelColumn<int> weight;
    };

    // Reads the list afresh from the history, for what the search box holds.
    void Refill();
    // Puts a day's pages under its row, the first time it is opened.
    void FillDay(const Gtk::TreeModel::iterator& dayRow);
    bool KeyPress(GdkEventKey* event);

    THistory& history_;
    Gtk::Box box_{Gtk::ORIENTATION_VERTICAL, 6};
    Gtk::SearchEntry search_;
    Gtk::ScrolledWindow scroller_;
    Gtk::TreeView view_;
    Columns columns_;
    Glib::RefPtr<Gtk::TreeStore> store_;
    TWidgetControl* content_ = nullptr;
    std::vector<Day> days_;
    bool searched_ = false;  // the list shown is for a search
    sigc::connection historyChanged_;
    std::function<SiteIcon(const std::string& url)> findIcon_;
    Gtk::CellRendererPixbuf iconCell_;
};
