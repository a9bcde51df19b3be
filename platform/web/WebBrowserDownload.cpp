/*
 * Carries each engine download from the question of where to save it to its last report. Follow
 * creates an object that the static Downloads list owns; the engine's signals then drive it
 * through DecideDestination, ReceivedData and Finished, with Failed coming before Finished when
 * something goes wrong. Only Finished calls End, which gives up the claimed path and has the
 * object deleted at idle. Sample and Record keep the download list's entry up to date along the
 * way. The static lists have no locks, so everything here belongs on the main loop's thread.
 */
#include "platform/web/WebBrowserDownload.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include <glibmm/main.h>
#include <gtkmm/filechooserdialog.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "platform/vcl/Application.h"
#include "platform/web/WebContext.h"

namespace fs = std::filesystem;

namespace {

// Every download on its way.
std::vector<std::unique_ptr<TWebBrowserDownload>>& Downloads()
{
    // Held by pointer, so an object keeps its address when the vector grows; the signal handlers
    // and timers hold on to that address.
    static std::vector<std::unique_ptr<TWebBrowserDownload>> downloads;
    return downloads;
}

std::string DownloadFolder()
{
    // GLib gives null when no download folder is configured; the home folder stands in.
    const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    return folder ? folder : g_get_home_dir();
}

// A name for a file in the chosen folder only: no folders, no hidden file.
std::string SafeFileName(const char* suggested)
{
    gchar* base = g_path_get_basename(suggested && *suggested ? suggested : "download");
    std::string name = base;
    g_free(base);
    // "../.profile" has become ".profile" by now and ends up as "profile". A name of dots only is
    // erased whole and falls back to "download".
    name.erase(0, name.find_first_not_of('.'));
    return name.empty() || name == "/" ? "download" : name;
}

std::string SizeText(guint64 bytes)
{
    // Rounds up, so 1 byte shows as 1 KB and 1025 bytes as 2 KB.
    return std::to_string((bytes + 1023) / 1024) + " KB";
}

// The files the downloads on their way are saved to: no other download
// ever takes one of them.
std::set<std::string>& Claimed()
{
    static std::set<std::string> paths;
    return paths;
}

bool Taken(const std::string& path)
{
    std::error_code error;
    // symlink_status doesn't follow links, so a link whose target is gone still counts as taken.
    return Claimed().count(path) || fs::exists(fs::symlink_status(path, error));
}

// `path` itself when it is free, else the first of "name (2).ext",
// "name (3).ext", ... beside it that is.
std::string FreePath(const std::string& path)
{
    if (!Taken(path)) return path;
    const fs::path p(path);
    // Only the last extension is split off: "a.tar.gz" becomes "a.tar (2).gz".
    const std::string stem = p.stem().string(), extension = p.extension().string();
    for (int n = 2;; ++n) {
        const std::string candidate = (p.parent_path() / (stem + " (" + std::to_string(n) + ")" + extension)).string();
        if (!Taken(candidate)) return candidate;
    }
}

// A retry that the engine has not handed to Follow yet: the entry and the
// place it goes to, by its download.
struct PendingRetry {
    int entry;
    std::string path;
};
// The key is only compared with the download Follow gets; the map holds no reference to it.
std::map<WebKitDownload*, PendingRetry>& PendingRetries()
{
    static std::map<WebKitDownload*, PendingRetry> pending;
    return pending;
}

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void TWebBrowserDownload::Follow(WebKitDownload* download)
{
    Downloads().push_back(std::make_unique<TWebBrowserDownload>(download));
    auto& pending = PendingRetries();
    // A retry gets its old entry and path here, before DecideDestination reads them. Any other
    // download keeps entry_ at 0 and is listed as new.
    if (const auto it = pending.find(download); it != pending.end()) {
        Downloads().back()->entry_ = it->second.entry;
        Downloads().back()->retryPath_ = it->second.path;
        pending.erase(it);
    }
}

void TWebBrowserDownload::Cancel(int id)
{
    for (const auto& d : Downloads())
        if (!d->ended_ && d->entry_ == id) webkit_download_cancel(d->download_.get());
}

bool TWebBrowserDownload::Retry(int id)
{
    const TDownloadEntry* entry = TDownloadStore::Shared().Find(id);
    if (!entry || entry->state == TDownloadEntry::State::Running) return false;
    // The entry can already read failed or cancelled while its download still waits for Finished,
    // so the state alone is not enough.
    for (const auto& d : Downloads())
        if (!d->ended_ && d->entry_ == id) return false;
    const PendingRetry retry{id, entry->path};
    // The engine may hand the download to Follow before it returns, or later.
    GObjectRef<WebKitDownload> download(webkit_web_context_download_uri(SharedWebContext(), entry->url.c_str()));
    // Follow has already run inside the call above: the object exists and is given its entry
    // directly. Otherwise the retry is left in PendingRetries for Follow to pick up.
    for (const auto& d : Downloads())
        if (d->download_.get() == download.get()) {
            d->entry_ = retry.entry;
            d->retryPath_ = retry.path;
            return true;
        }
    PendingRetries().emplace(download.get(), retry);
    return true;
}

int TWebBrowserDownload::Running()
{
    // Ended downloads stay in the list until the next idle, so its size would count too many.
    return static_cast<int>(std::count_if(Downloads().begin(), Downloads().end(), [](const auto& d) { return !d->ended_; }));
}

void TWebBrowserDownload::CancelAll()
{
    // Cancelling ends a download at once; the list goes on changing only
    // at idle.
    for (const auto& d : Downloads())
        if (!d->ended_) webkit_download_cancel(d->download_.get());
}

TWebBrowserDownload::TWebBrowserDownload(WebKitDownload* download)
    : download_(WEBKIT_DOWNLOAD(g_object_ref(download)))
{
    // Counts up for the whole run, so each download has a notification id of its own, such as
    // "download-1".
    static int downloads = 0;
    number_ = ++downloads;
    static const SignalBinding kSignals[] = {
        {"decide-destination", G_CALLBACK(DecideDestination)},
        {"received-data", G_CALLBACK(ReceivedData)},
        {"failed", G_CALLBACK(Failed)},
        {"finished", G_CALLBACK(Finished)},
    };
    ConnectSignals(connections_, download, kSignals, this);
}

// The timer's callback holds `this` and must not fire once the object is gone.
TWebBrowserDownload::~TWebBrowserDownload() { sampleLater_.disconnect(); }

void TWebBrowserDownload::Report(const std::string& text)
{
    if (OnStatusTextChange) OnStatusTextChange(text);
}

void TWebBrowserDownload::Notify(const std::string& title, const std::string& body) const
{
    Application().Notify("download-" + std::to_string(number_), title, body);
}

TWebBrowserDownload::Destination TWebBrowserDownload::AskWhereToSave(const std::string& name) const
{
    // A retry goes where the entry went.
    if (!retryPath_.empty()) return {retryPath_, false};
    std::string folder = DownloadFolder(), file = name;
    // Goes round again only when the user declines to replace a file. An empty path, from the sink
    // or a cancelled chooser, leaves the loop and means cancel.
    for (;;) {
        std::string path;
        if (SaveAsSink) {
            path = SaveAsSink(folder, file);
        } else {
            Gtk::FileChooserDialog dialog("名前を付けて保存", Gtk::FILE_CHOOSER_ACTION_SAVE);
            dialog.add_button("キャンセル", Gtk::RESPONSE_CANCEL);
            dialog.add_button("保存", Gtk::RESPONSE_ACCEPT);
            dialog.set_default_response(Gtk::RESPONSE_ACCEPT);
            dialog.set_current_folder(folder);
            dialog.set_current_name(file);
            WebKitWebView* view = webkit_download_get_web_view(download_.get());
            // A download may have no view, or one that sits in no window; the chooser then opens
            // without a parent.
            GtkWidget* top = view ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
            if (top && GTK_IS_WINDOW(top)) gtk_window_set_transient_for(GTK_WINDOW(dialog.gobj()), GTK_WINDOW(top));
            if (dialog.run() == Gtk::RESPONSE_ACCEPT) path = dialog.get_filename();
        }
        std::error_code error;
        // What another download of ours is saving to is never asked about:
        // it is kept whole, and this one goes beside it.
        if (path.empty() || Claimed().count(path) || !fs::exists(path, error)) return {path, false};
        if (Application().Confirm("\"" + path + "\" は既に存在します。\n置き換えますか?", Application().Title))
            return {path, true};
        // Not this file: ask again, where the user was.
        folder = fs::path(path).parent_path().string();
        file = fs::path(path).filename().string();
    }
}

gboolean TWebBrowserDownload::DecideDestination(WebKitDownload* download, const char* suggested, gpointer data)
{
    auto* self = static_cast<TWebBrowserDownload*>(data);
    self->name_ = SafeFileName(suggested);
    const Destination chosen = self->AskWhereToSave(self->name_);
    // path_ and the claims are still untouched here, so End has nothing to give up for this
    // download.
    if (chosen.path.empty()) {
        webkit_download_cancel(download);
        return TRUE;
    }
    // A file replaces another only where the user said so. A file that came
    // since the question, or another download's, keeps its name and this
    // one is saved beside it: both stay whole.
    self->path_ = chosen.replace && !Claimed().count(chosen.path) ? chosen.path : FreePath(chosen.path);
    // If "a.zip" was chosen but is taken, path_ is "a (2).zip" and the final report mentions the
    // new name.
    self->renamed_ = self->path_ != chosen.path;
    self->name_ = fs::path(self->path_).filename().string();
    // Claimed before the engine creates the file, so a second download choosing the same name
    // meanwhile is moved aside. End releases it.
    Claimed().insert(self->path_);
    // Overwriting is allowed only for the very path the user agreed to replace. For any other, a
    // file that turns up now makes the engine fail with the DESTINATION error handled in Failed.
    webkit_download_set_allow_overwrite(download, self->path_ == chosen.path && chosen.replace);
    gchar* uri = g_filename_to_uri(self->path_.c_str(), nullptr, nullptr);
    webkit_download_set_destination(download, uri);
    g_free(uri);
    self->Report("ダウンロード中: " + self->name_);
    TDownloadStore& list = TDownloadStore::Shared();
    const TDownloadEntry* retried = self->entry_ ? list.Find(self->entry_) : nullptr;
    // A retry starts from a copy of its old entry and updates it in place. If that entry has left
    // the list meanwhile, the download is added as a new one.
    TDownloadEntry entry = retried ? *retried : TDownloadEntry{};
    WebKitURIRequest* request = webkit_download_get_request(download);
    entry.url = request ? webkit_uri_request_get_uri(request) : "";
    entry.path = self->path_;
    entry.name = self->name_;
    entry.started = NowMs();
    entry.size = entry.received = entry.speed = 0;
    entry.state = TDownloadEntry::State::Running;
    entry.reason.clear();
    if (retried)
        list.Update(entry);
    else
        self->entry_ = list.Add(entry);
    // The first speed is measured from here, not from when the object was made, so time spent in
    // the chooser doesn't count.
    self->sampled_ = std::chrono::steady_clock::now();
    if (OnStarted) OnStarted(self->entry_);
    return TRUE;
}

void TWebBrowserDownload::ReceivedData(WebKitDownload* download, guint64, gpointer data)
{
    auto* self = static_cast<TWebBrowserDownload*>(data);
    WebKitURIResponse* response = webkit_download_get_response(download);
    const guint64 total = response ? webkit_uri_response_get_content_length(response) : 0;
    const guint64 received = webkit_download_get_received_data_length(download);
    // While a timer is pending it will pick up this data too, so no second one is started.
    if (!self->sampleLater_.connected()) self->Sample();
    if (!total) return self->Report("ダウンロード中: " + self->name_ + " (" + SizeText(received) + ")");
    // 450 of 1000 bytes gives 45. The cap matters because more bytes can arrive than the length
    // announced.
    const int percent = static_cast<int>(std::min<guint64>(100, received * 100 / total));
    // Data arrives far more often than the percentage moves. percent_ starts at -1, so 0% is
    // reported as well.
    if (percent == self->percent_) return;
    self->percent_ = percent;
    self->Report("ダウンロード中: " + self->name_ + " (" + std::to_string(percent) + "%)");
}

void TWebBrowserDownload::Failed(WebKitDownload*, GError* error, gpointer data)
{
    auto* self = static_cast<TWebBrowserDownload*>(data);
    if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
        // Keeps Finished from reporting success afterwards. A download cancelled before it had a
        // name reports "", with no file to mention.
        self->failed_ = true;
        self->Report(self->name_.empty() ? "" : "ダウンロードを中止しました: " + self->name_);
        self->Record(TDownloadEntry::State::Cancelled, "キャンセルしました");
    } else if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION)) {
        // Another program made a file of that name first: it stays whole.
        self->Fail(self->path_ + " に保存できません (同じ名前のファイルがあります)", "同じ名前のファイルがあります");
    } else {
        self->Fail(self->name_ + " (" + error->message + ")", error->message);
    }
}

void TWebBrowserDownload::Sample()
{
    constexpr int kSampleMs = 250;
    const auto now = std::chrono::steady_clock::now();
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - sampled_).count();
    // With no bytes sampled yet the list is told at once. After that, data coming 100 ms after the
    // last sample waits on a timer for the remaining 150 ms.
    if (since < kSampleMs && sampledBytes_) {
        sampleLater_ = Glib::signal_timeout().connect(
            [this] {
                Sample();
                // Returning false makes the timer fire once, which lets ReceivedData start
                // sampling again.
                return false;
            },
            static_cast<unsigned>(kSampleMs - since));
        return;
    }
    const std::uint64_t received = webkit_download_get_received_data_length(download_.get());
    // Bytes per second: 50000 new bytes in 250 ms give 200000. With no time passed the old speed
    // stays, which avoids dividing by zero.
    if (since > 0) speed_ = (received - sampledBytes_) * 1000 / since;
    sampled_ = now;
    sampledBytes_ = received;
    Record(TDownloadEntry::State::Running);
}

void TWebBrowserDownload::Record(TDownloadEntry::State state, const std::string& reason)
{
    // A sample still waiting would otherwise put the entry back to Running after its end.
    if (state != TDownloadEntry::State::Running) sampleLater_.disconnect();
    TDownloadStore& list = TDownloadStore::Shared();
    const TDownloadEntry* listed = entry_ ? list.Find(entry_) : nullptr;
    // Nothing is recorded before the download has an entry, or once the entry has left the list.
    if (!listed) return;
    // Works on a copy, so the fields not set below, such as the URL and path, go back unchanged.
    TDownloadEntry entry = *listed;
    WebKitURIResponse* response = webkit_download_get_response(download_.get());
    entry.size = response ? webkit_uri_response_get_content_length(response) : 0;
    entry.received = webkit_download_get_received_data_length(download_.get());
    entry.speed = state == TDownloadEntry::State::Running ? speed_ : 0;
    entry.state = state;
    entry.reason = reason;
    list.Update(entry);
}

void TWebBrowserDownload::Fail(const std::string& what, const std::string& reason)
{
    Record(TDownloadEntry::State::Failed, reason);
    failed_ = true;
    Report("ダウンロードに失敗しました: " + what);
    Notify("ダウンロードに失敗しました", what);
}

bool TWebBrowserDownload::CutShort() const
{
    // The engine takes a connection that ends early for the file's end.
    // Only a body sent as it is can be measured against its length.
    WebKitURIResponse* response = webkit_download_get_response(download_.get());
    SoupMessageHeaders* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
    if (!response || (headers && soup_message_headers_get_one(headers, "Content-Encoding"))) return false;
    const guint64 length = webkit_uri_response_get_content_length(response);
    // With 1000 bytes announced and 600 received the file is cut short. A length of 0 means none
    // is known, so nothing can be judged.
    return length > 0 && webkit_download_get_received_data_length(download_.get()) < length;
}

void TWebBrowserDownload::Finished(WebKitDownload*, gpointer data)
{
    auto* self = static_cast<TWebBrowserDownload*>(data);
    // Fail sets failed_, so a file found cut short here also skips the success report below.
    if (!self->failed_ && self->CutShort()) {
        // Not the file: what came of it goes, as after any failure.
        std::error_code ignored;
        fs::remove(self->path_, ignored);
        self->Fail(self->name_ + " (接続が途中で切れました)", "接続が途中で切れました");
    }
    if (!self->failed_) {
        const std::string saved =
            self->path_ + (self->renamed_ ? " (同じ名前のファイルがあるため、この名前で保存しました)" : "");
        self->Report("ダウンロードが完了しました: " + saved);
        self->Notify("ダウンロードが完了しました", saved);
        self->Record(TDownloadEntry::State::Done);
    }
    // Reached after success, failure and cancelling alike.
    self->End();
}

void TWebBrowserDownload::End()
{
    // From here Running, Cancel and Retry pass over this download, though it stays in the list
    // until idle.
    ended_ = true;
    Claimed().erase(path_);
    // Not inside the engine's signal: the download goes once it has returned.
    Glib::signal_idle().connect_once([this] {
        auto& all = Downloads();
        // Erasing the entry deletes this object, so nothing may use `this` after it.
        all.erase(std::remove_if(all.begin(), all.end(), [this](const auto& d) { return d.get() == this; }), all.end());
    });
}
