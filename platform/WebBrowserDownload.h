#pragma once
// One file the engine downloads for a page, as the Windows control did: it
// asks where to save (starting in the user's download folder), replaces a
// file only when the user said so, reports progress and the end in the
// page's status line, and never opens or runs what it saved. A file that
// took the chosen name since the question (another download's, or another
// program's) stays whole: the download is saved beside it under a free
// name ("name (2).ext"), and the end's report says so.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/GObjectRef.h"
#include "platform/SignalConnection.h"

typedef struct _WebKitDownload WebKitDownload;

class TWebBrowserDownload {
public:
    using StatusSink = std::function<void(const std::string& text)>;

    // Follows `download` until it ends; `status` receives its texts while
    // it is there (a closed page hears nothing more).
    static void Follow(WebKitDownload* download, std::weak_ptr<StatusSink> status);

    // When set, asked instead of the file chooser: the full path to save to,
    // "" to cancel. Tests answer here.
    static inline std::function<std::string(const std::string& folder, const std::string& name)> SaveAsSink;

    TWebBrowserDownload(WebKitDownload* download, std::weak_ptr<StatusSink> status);
    TWebBrowserDownload(const TWebBrowserDownload&) = delete;
    TWebBrowserDownload& operator=(const TWebBrowserDownload&) = delete;

private:
    void Report(const std::string& text) const;
    struct Destination {
        std::string path;      // "" when the user cancels
        bool replace = false;  // the user agreed to replace the file there
    };
    Destination AskWhereToSave(const std::string& name) const;
    void End();

    static gboolean DecideDestination(WebKitDownload*, const char* suggested, gpointer self);
    static void ReceivedData(WebKitDownload*, guint64, gpointer self);
    static void Failed(WebKitDownload*, GError* error, gpointer self);
    static void Finished(WebKitDownload*, gpointer self);

    GObjectRef<WebKitDownload> download_;
    std::weak_ptr<StatusSink> status_;
    std::string name_;  // the file's name, for the status line
    std::string path_;  // where it goes
    int percent_ = -1;  // last reported
    bool failed_ = false;
    bool renamed_ = false;  // saved beside a file that took the chosen name
    std::vector<SignalConnection> connections_;  // after download_: disconnected first
};
