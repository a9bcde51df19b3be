#include "platform/store/FavoritesFolderWatch.h"

#include <gio/gio.h>
#include <sys/stat.h>
#include <glibmm/main.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>

#include "platform/base/GObjectRef.h"
#include "platform/base/SignalConnection.h"
#include "platform/store/Registry.h"

namespace {

using Clock = std::chrono::steady_clock;

bool Names(GFile* file, const std::string& name)
{
    if (!file) return false;
    char* base = g_file_get_basename(file);
    const bool same = base && name == base;
    g_free(base);
    return same;
}

}  // namespace

struct TFavoritesFolderWatch::Watches {
    // One file or folder watched; `only`, when set, is the one name in the
    // folder whose changes count.
    struct Watch {
        Watches* owner = nullptr;
        std::optional<std::string> only;
        GObjectRef<GFile> file;
        // The folder itself went away: the system's watch of its path then
        // reports its return later on its own, which the watch of its name
        // in its parent has seen already.
        bool gone = false;
        GObjectRef<GFileMonitor> monitor;
        std::optional<SignalConnection> connection;
    };

    std::function<void()> onChange;
    // By path, what the path leads to and the name it is limited to.
    std::map<std::string, std::unique_ptr<Watch>> byKey;
    sigc::connection timer;
    std::optional<Clock::time_point> burstStart;

    // Moves the watch of `path` into `into`, made now unless there is one.
    void Keep(std::map<std::string, std::unique_ptr<Watch>>& into, const std::string& path, bool folder,
              const std::optional<std::string>& only = std::nullopt)
    {
        // A folder replaced by another of its name is watched afresh.
        struct stat st{};
        const std::string identity =
            stat(path.c_str(), &st) == 0 ? std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) : "";
        const std::string key = path + "\n" + identity + (only ? "\n" + *only : std::string());
        if (into.count(key)) return;
        if (auto it = byKey.find(key); it != byKey.end()) {
            into.emplace(key, std::move(it->second));
            byKey.erase(it);
            return;
        }
        GObjectRef<GFile> file(g_file_new_for_path(path.c_str()));
        GFileMonitor* monitor = folder ? g_file_monitor_directory(file.get(), G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr)
                                       : g_file_monitor_file(file.get(), G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
        if (!monitor) return;
        auto watch = std::make_unique<Watch>();
        watch->owner = this;
        watch->only = only;
        watch->file = std::move(file);
        watch->monitor.reset(monitor);
        // A file's content changes are reported at once, not once a second.
        g_file_monitor_set_rate_limit(monitor, 50);
        watch->connection.emplace(monitor, "changed", G_CALLBACK(Changed), watch.get());
        into.emplace(key, std::move(watch));
    }

    static void Changed(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event, gpointer data)
    {
        auto* watch = static_cast<Watch*>(data);
        if (watch->gone) return;
        if (watch->only && !Names(file, *watch->only) && !Names(other, *watch->only)) return;
        if ((event == G_FILE_MONITOR_EVENT_DELETED || event == G_FILE_MONITOR_EVENT_MOVED ||
             event == G_FILE_MONITOR_EVENT_MOVED_OUT || event == G_FILE_MONITOR_EVENT_RENAMED) &&
            file && g_file_equal(file, watch->file.get()))
            watch->gone = true;
        watch->owner->Noticed();
    }

    // One more change of a burst: wait for quiet, but no longer than the
    // longest wait since the burst began.
    void Noticed()
    {
        const Clock::time_point now = Clock::now();
        if (!burstStart) burstStart = now;
        const long long waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - *burstStart).count();
        const int wait = static_cast<int>(std::clamp<long long>(kLongestWaitMs - waited, 0, kQuietMs));
        timer.disconnect();
        timer = Glib::signal_timeout().connect(
            [this] {
                burstStart.reset();
                onChange();
                return false;
            },
            wait);
    }
};

TFavoritesFolderWatch::TFavoritesFolderWatch(std::function<void()> onChange) : watches_(std::make_unique<Watches>())
{
    watches_->onChange = std::move(onChange);
    Watch("", {});
}

TFavoritesFolderWatch::~TFavoritesFolderWatch() { watches_->timer.disconnect(); }

void TFavoritesFolderWatch::Watch(const std::string& root, const std::vector<std::string>& folders)
{
    std::map<std::string, std::unique_ptr<Watches::Watch>> kept;
    watches_->Keep(kept, UserRegistryFile(), false);
    if (!root.empty()) {
        std::filesystem::path path = std::filesystem::path(root).lexically_normal();
        if (!path.has_filename()) path = path.parent_path();
        if (path.has_parent_path() && path.parent_path() != path)
            watches_->Keep(kept, path.parent_path().string(), true, path.filename().string());
        watches_->Keep(kept, path.string(), true);
    }
    for (const std::string& folder : folders) watches_->Keep(kept, folder, true);
    // What is no longer named stops being watched.
    watches_->byKey = std::move(kept);
}
