#pragma once
// The downloads window 「ダウンロード」: this run's downloads and earlier ones
// from the shared list (TDownloadStore), the latest first, each with its
// name, site, size, progress, and its speed while on its way or why it
// failed. The buttons act on the selected download: 開く and フォルダーを開く
// hand the file, or its folder, to the desktop; キャンセル stops it; 再試行
// downloads it again from the start; 一覧から削除 takes it off the list and
// leaves the file. A double-click or Enter opens it, Delete removes it.
//
// Tests reach the widgets by name: the list "downloads-list" and the
// buttons "open", "open-folder", "cancel", "retry" and "remove".
#include <string>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>
#include <sigc++/connection.h>

#include "platform/store/DownloadStore.h"
#include "platform/vcl/Form.h"

class TWidgetControl;

// What starting a download shows, kept in the browser's registry key
// (BrowserSettings.h) as "DownloadStart": the window, or a short notice.
enum class TDownloadStart { Window, Notice };
inline constexpr const char* kDownloadStartValue = "DownloadStart";
TDownloadStart ReadDownloadStart();
// Throws the platform's error when the registry cannot be written.
void WriteDownloadStart(TDownloadStart choice);

class TDownloadsWindow : public TForm {
public:
    TDownloadsWindow(TComponent* owner, TDownloadStore& list);
    ~TDownloadsWindow() override;

    // Shows the window; with `focus`, raised and given the focus, else only
    // put on the screen where it is not.
    void ShowDownloads(bool focus = true);

    // The commands, on the selected download.
    void OpenSelected();
    void OpenSelectedFolder();
    void CancelSelected();
    void RetrySelected();
    void RemoveSelected();

    // What the list shows of `entry` in its size and state columns.
    static std::string SizeText(const TDownloadEntry& entry);
    static std::string StateText(const TDownloadEntry& entry);

    Gtk::TreeView& List() { return view_; }

private:
    struct Columns : Gtk::TreeModelColumnRecord {
        Columns()
        {
            add(id);
            add(name);
            add(site);
            add(size);
            add(progress);
            add(state);
        }
        Gtk::TreeModelColumn<int> id;
        Gtk::TreeModelColumn<Glib::ustring> name, site, size;
        Gtk::TreeModelColumn<int> progress;
        Gtk::TreeModelColumn<Glib::ustring> state;
    };

    // Shows the list as it is now, keeping the selection.
    void Refill();
    // The selected download, or null.
    const TDownloadEntry* Selected() const;
    // The buttons that can act on the selected download.
    void ShowButtons();

    TDownloadStore& list_;
    Columns columns_;
    Glib::RefPtr<Gtk::ListStore> store_;
    Gtk::Box box_{Gtk::ORIENTATION_VERTICAL, 6};
    Gtk::ScrolledWindow scroller_;
    Gtk::TreeView view_;
    Gtk::Box buttons_{Gtk::ORIENTATION_HORIZONTAL, 6};
    Gtk::Button open_{"開く(_O)", true};
    Gtk::Button openFolder_{"フォルダーを開く(_F)", true};
    Gtk::Button cancel_{"キャンセル(_C)", true};
    Gtk::Button retry_{"再試行(_R)", true};
    Gtk::Button remove_{"一覧から削除(_D)", true};
    TWidgetControl* content_ = nullptr;
    sigc::connection changed_;
};
