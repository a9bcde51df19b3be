#pragma once
// One file the engine downloads for a page, as the Windows control did: it
// asks where to save (starting in the user's download folder), replaces a
// file only when the user said so, and never opens or runs what it saved.
// A file that took the chosen name since the question (another download's,
// or another program's) stays whole: the download is saved beside it under
// a free name ("name (2).ext"), and the end's report says so. A download
// outlives the page it started in: its progress and its end go to the
// program's status line wherever the user is, and its end, or its failure,
// to a desktop notification too. Each download is an entry of the shared
// download list (TDownloadStore) from the moment it has a place to go.
#include <chrono>
#include <sigc++/connection.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/GObjectRef.h"
#include "platform/base/SignalConnection.h"
#include "platform/store/DownloadStore.h"

typedef struct _WebKitDownload WebKitDownload;

class TWebBrowserDownload {
public:
    // Follows `download` until it ends.
    static void Follow(WebKitDownload* download);
    // The downloads on their way.
    static int Running();
    // Cancels every download on its way; what each has saved so far goes.
    static void CancelAll();
    // Cancels the download of the list's entry `id`, if it is on its way.
    static void Cancel(int id);
    // Downloads the entry `id` again, from the start, to the place it had
    // (beside it, under a free name, when a file took that place). False
    // when the entry is not there or still on its way.
    static bool Retry(int id);

    // A download of the list's entry `id` has begun (a new one or a
    // retried one).
    static inline std::function<void(int id)> OnStarted;
    // The status texts of every download: "ダウンロード中: <name> (45%)",
    // "ダウンロードが完了しました: <path>", "ダウンロードに失敗しました: ...",
    // "ダウンロードを中止しました: <name>".
    static inline std::function<void(const std::string& text)> OnStatusTextChange;

    // When set, asked instead of the file chooser: the full path to save to,
    // "" to cancel. Tests answer here.
    static inline std::function<std::string(const std::string& folder, const std::string& name)> SaveAsSink;

    explicit TWebBrowserDownload(WebKitDownload* download);
    ~TWebBrowserDownload();
    TWebBrowserDownload(const TWebBrowserDownload&) = delete;
    TWebBrowserDownload& operator=(const TWebBrowserDownload&) = delete;

private:
    static void Report(const std::string& text);
    // The end, told on the desktop too.
    void Notify(const std::string& title, const std::string& body) const;
    // Reports "ダウンロードに失敗しました: " + `what`, and on the desktop;
    // the list keeps `reason`.
    void Fail(const std::string& what, const std::string& reason);
    // Whether the file ended before the length its server gave.
    bool CutShort() const;
    struct Destination {
        std::string path;      // "" when the user cancels
        bool replace = false;  // the user agreed to replace the file there
    };
    Destination AskWhereToSave(const std::string& name) const;
    void End();
    // The list is told a few times a second, with the speed since it was
    // told last, and once more after the last data.
    void Sample();
    // The download's entry as it is now, given to the list.
    void Record(TDownloadEntry::State state, const std::string& reason = "");

    static gboolean DecideDestination(WebKitDownload*, const char* suggested, gpointer self);
    static void ReceivedData(WebKitDownload*, guint64, gpointer self);
    static void Failed(WebKitDownload*, GError* error, gpointer self);
    static void Finished(WebKitDownload*, gpointer self);

    GObjectRef<WebKitDownload> download_;
    int number_;        // names its notification
    std::string name_;  // the file's name, for the status line
    std::string path_;  // where it goes
    int percent_ = -1;  // last reported
    bool failed_ = false;
    bool ended_ = false;
    bool renamed_ = false;  // saved beside a file that took the chosen name
    int entry_ = 0;         // in the download list; 0 before it has a place
    std::string retryPath_;  // a retry goes where the entry went
    // For the speed: when, and at how many bytes, the list was last told.
    std::chrono::steady_clock::time_point sampled_{};
    std::uint64_t sampledBytes_ = 0;
    std::uint64_t speed_ = 0;
    sigc::connection sampleLater_;
    std::vector<SignalConnection> connections_;  // after download_: disconnected first
};
