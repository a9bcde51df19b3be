/*
 * Shows the entries of a shared download store as rows of a tree view, and runs commands on the
 * selected one. The store's change signal leads to Refill, which writes the entries into the rows
 * and ends in ShowButtons; a change of selection leads to ShowButtons alone. A row keeps its
 * entry's id, and Selected looks the entry up by it each time. The commands leave the rows alone:
 * they go to the store, the download engine or the desktop.
 */
#include "browsing/DownloadsWindow.h"

#include <cerrno>
#include <filesystem>
#include <glibmm/uriutils.h>

#include "browsing/BrowserSettings.h"
#include "platform/base/Error.h"
#include "platform/store/DesktopOpen.h"
#include "platform/store/Registry.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/WidgetControl.h"
#include "platform/web/WebBrowserDownload.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 640, kHeight = 360;
using State = TDownloadEntry::State;

// Kilobytes are rounded up, so 1025 bytes read "2 KB" and a small file never reads "0 KB"; from
// 1048576 bytes on there is one decimal, so 1572864 bytes read "1.5 MB".
std::string Bytes(std::uint64_t bytes)
{
    char text[32];
    if (bytes < 1024) return std::to_string(bytes) + " バイト";
    if (bytes < 1024 * 1024) return std::to_string((bytes + 1023) / 1024) + " KB";
    std::snprintf(text, sizeof text, "%.1f MB", bytes / (1024.0 * 1024.0));
    return text;
}

std::string Site(const std::string& url)
{
    const std::string scheme = Glib::uri_parse_scheme(url);
    if (scheme.empty()) return url;
    const size_t host = url.find("://");
    if (host == std::string::npos) return scheme + ":";
    return url.substr(host + 3, url.find_first_of("/?#", host + 3) - host - 3);
}

void Tell(const std::string& message) { Application().MessageBox(message, Application().Title); }

}  // namespace

// The window is the default: it is the answer when the key cannot be opened and for every text but
// exactly "Notice".
TDownloadStart ReadDownloadStart()
{
    TRegistry registry;
    if (!registry.OpenKeyReadOnly(kHomePageKey)) return TDownloadStart::Window;
    return registry.ReadString(kDownloadStartValue) == "Notice" ? TDownloadStart::Notice : TDownloadStart::Window;
}

void WriteDownloadStart(TDownloadStart choice)
{
    TRegistry registry;
    registry.OpenKey(kHomePageKey, true);
    registry.WriteString(kDownloadStartValue, choice == TDownloadStart::Notice ? "Notice" : "Window");
}

// A size of 0 stands for an unknown total, so a running download then shows only what has arrived.
// A finished one shows the bytes received, not the size announced.
std::string TDownloadsWindow::SizeText(const TDownloadEntry& e)
{
    if (e.state == State::Running)
        return e.size ? Bytes(e.received) + " / " + Bytes(e.size) : Bytes(e.received);
    if (e.state == State::Done) return Bytes(e.received);
    return e.size ? Bytes(e.size) : "";
}

// A finished download's file is looked for on disk at each call, so one deleted later is told as
// missing from the next Refill on. The error_code form keeps a failed look from throwing; it
// counts as missing too.
std::string TDownloadsWindow::StateText(const TDownloadEntry& e)
{
    switch (e.state) {
    case State::Running:
        return e.speed ? "ダウンロード中 (" + Bytes(e.speed) + "/秒)" : "ダウンロード中";
    case State::Done: {
        std::error_code ec;
        return fs::exists(e.path, ec) ? "完了" : "ファイルがありません";
    }
    case State::Cancelled:
        return "キャンセルしました";
    case State::Failed:
        break;
    }
    return "失敗しました" + (e.reason.empty() ? std::string() : ": " + e.reason);
}

TDownloadsWindow::TDownloadsWindow(TComponent* owner, TDownloadStore& list)
    : TForm(owner), list_(list), store_(Gtk::ListStore::create(columns_))
{
    SetCaption("ダウンロード");
    SetBorderStyle(TBorderStyle::bsSizeable);
    SetBounds(0, 0, kWidth, kHeight);
    PlaceCentred();

    view_.set_name("downloads-list");
    view_.set_model(store_);
    view_.set_enable_search(false);
    const std::pair<const char*, Gtk::TreeModelColumn<Glib::ustring>*> texts[] = {
        {"名前", &columns_.name}, {"サイト", &columns_.site}, {"サイズ", &columns_.size}};
    for (const auto& [heading, column] : texts) {
        auto* cell = Gtk::make_managed<Gtk::CellRendererText>();
        auto* viewColumn = Gtk::make_managed<Gtk::TreeViewColumn>(heading, *cell);
        viewColumn->add_attribute(cell->property_text(), *column);
        if (column == &columns_.name) {
            cell->property_ellipsize() = Pango::ELLIPSIZE_MIDDLE;
            viewColumn->set_expand(true);
        }
        viewColumn->set_resizable(true);
        view_.append_column(*viewColumn);
    }
    // One column shows two fields: the percentage moves the bar and the state's text is written
    // over it.
    auto* bar = Gtk::make_managed<Gtk::CellRendererProgress>();
    auto* progress = Gtk::make_managed<Gtk::TreeViewColumn>("進行状況", *bar);
    progress->add_attribute(bar->property_value(), columns_.progress);
    progress->add_attribute(bar->property_text(), columns_.state);
    progress->set_min_width(220);
    view_.append_column(*progress);
    view_.get_selection()->signal_changed().connect([this] { ShowButtons(); });
    view_.signal_row_activated().connect([this](const Gtk::TreeModel::Path&, Gtk::TreeViewColumn*) { OpenSelected(); });
    // The false connects the handler before the tree view's own key handling; returning true for
    // Delete ends the event there, and other keys pass on.
    view_.signal_key_press_event().connect(
        [this](GdkEventKey* e) {
            if (e->keyval != GDK_KEY_Delete) return false;
            RemoveSelected();
            return true;
        },
        false);

    scroller_.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    scroller_.set_shadow_type(Gtk::SHADOW_IN);
    scroller_.add(view_);
    const std::pair<Gtk::Button*, const char*> buttons[] = {{&open_, "open"},     {&openFolder_, "open-folder"},
                                                            {&cancel_, "cancel"}, {&retry_, "retry"},
                                                            {&remove_, "remove"}};
    for (const auto& [button, name] : buttons) {
        button->set_name(name);
        buttons_.pack_start(*button, Gtk::PACK_SHRINK);
    }
    open_.signal_clicked().connect([this] { OpenSelected(); });
    openFolder_.signal_clicked().connect([this] { OpenSelectedFolder(); });
    cancel_.signal_clicked().connect([this] { CancelSelected(); });
    retry_.signal_clicked().connect([this] { RetrySelected(); });
    remove_.signal_clicked().connect([this] { RemoveSelected(); });
    box_.set_border_width(8);
    box_.pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
    box_.pack_start(buttons_, Gtk::PACK_SHRINK);
    box_.show_all();
    content_ = Create<TWidgetControl>(this, box_);
    content_->SetAlign(TAlign::alClient);
    content_->SetParent(this);

    // Connected before the first fill; from here on each signal of the store refills the rows.
    changed_ = list_.SignalChanged.connect([this] { Refill(); });
    Refill();
}

TDownloadsWindow::~TDownloadsWindow()
{
    // The store is only referenced and may signal after this window is gone, while the handler
    // holds this.
    changed_.disconnect();
    // The control goes before the box it shows.
    DestroyComponent(content_);
}

void TDownloadsWindow::ShowDownloads(bool focus)
{
    Refill();
    // Without focus, a window already visible is left as it stands, not even raised. Otherwise
    // focus-on-map is off just around Show, so that the new window does not take the keyboard, and
    // on again for later calls.
    if (!focus) {
        if (Window().get_visible()) return;
        Window().set_focus_on_map(false);
        Show();
        Window().set_focus_on_map(true);
        return;
    }
    Show();
    Window().present();
    view_.grab_focus();
}

void TDownloadsWindow::Refill()
{
    const std::vector<TDownloadEntry>& entries = list_.Entries();
    const TDownloadEntry* selected = Selected();
    // The id is kept, not the row, as clearing the store drops the selection; 0 stands for none
    // selected.
    const int keep = selected ? selected->id : 0;
    // The same downloads in the same order are changed where they stand,
    // so that progress never moves the selection or the scrolling.
    bool same = store_->children().size() == entries.size();
    // Only ids are compared, and only when the counts agree, which keeps the index within the
    // rows. With rows 5, 4 and entries 6, 5, 4 the counts differ, and all rows are made anew.
    for (size_t i = 0; same && i < entries.size(); ++i)
        same = store_->children()[i][columns_.id] == entries[i].id;
    if (!same) {
        store_->clear();
        for (size_t i = 0; i < entries.size(); ++i) store_->append();
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const TDownloadEntry& e = entries[i];
        Gtk::TreeModel::Row row = store_->children()[i];
        row[columns_.id] = e.id;
        row[columns_.name] = e.name;
        row[columns_.site] = Site(e.url);
        row[columns_.size] = SizeText(e);
        // Done is 100 even with an unknown size. While running, 512 of 2048 bytes give 25; a size
        // of 0 gives 0 instead of a division by zero, and more bytes than announced stay at 100.
        row[columns_.progress] = e.state == State::Done ? 100
                                 : e.size && e.state == State::Running
                                     ? static_cast<int>(std::min<std::uint64_t>(100, e.received * 100 / e.size))
                                     : 0;
        row[columns_.state] = StateText(e);
        // Selected last, when the row has its id: the selection's signal runs ShowButtons at once,
        // which finds the entry by that id.
        if (!same && e.id == keep) view_.get_selection()->select(row);
    }
    ShowButtons();
}

const TDownloadEntry* TDownloadsWindow::Selected() const
{
    const auto row = const_cast<Gtk::TreeView&>(view_).get_selection()->get_selected();
    return row ? list_.Find((*row)[columns_.id]) : nullptr;
}

// Runs after each refill as well as on a new selection, because a download can change state while
// it stays selected.
void TDownloadsWindow::ShowButtons()
{
    const TDownloadEntry* e = Selected();
    const bool running = e && e->state == State::Running;
    open_.set_sensitive(e && e->state == State::Done);
    openFolder_.set_sensitive(e && !e->path.empty());
    cancel_.set_sensitive(running);
    retry_.set_sensitive(e && (e->state == State::Failed || e->state == State::Cancelled));
    remove_.set_sensitive(e && !running);
}

// Tests the state itself, since a double-click or Enter comes here without the button. The file
// may have gone since the download ended; whatever is no regular file, a folder included, raises
// the file-not-found message.
void TDownloadsWindow::OpenSelected()
{
    const TDownloadEntry* e = Selected();
    if (!e || e->state != State::Done) return;
    std::error_code ec;
    if (!fs::is_regular_file(e->path, ec))
        throw Exception(PlatformMessages::FileOpen(e->path, PlatformMessages::SystemReason(ENOENT)));
    OpenWithDesktop(e->path, Tell);
}

// Needs only a path, not a finished download: "/home/a/x.zip" opens "/home/a".
void TDownloadsWindow::OpenSelectedFolder()
{
    const TDownloadEntry* e = Selected();
    if (!e || e->path.empty()) return;
    OpenWithDesktop(fs::path(e->path).parent_path().string(), Tell);
}

void TDownloadsWindow::CancelSelected()
{
    if (const TDownloadEntry* e = Selected()) TWebBrowserDownload::Cancel(e->id);
}

void TDownloadsWindow::RetrySelected()
{
    if (const TDownloadEntry* e = Selected()) TWebBrowserDownload::Retry(e->id);
}

// The Delete key comes here whatever the button's state, so a running download is refused here
// too; it has to be cancelled first.
void TDownloadsWindow::RemoveSelected()
{
    const TDownloadEntry* e = Selected();
    if (e && e->state != State::Running) list_.Remove(e->id);
}
