#include "platform/store/ShortcutIcons.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include <glib/gstdio.h>
#include <glibmm/exceptionhandler.h>
#include <glibmm/main.h>
#include <libsoup/soup.h>

#include "platform/base/GObjectRef.h"
#include "platform/base/RegularFile.h"
#include "platform/store/Registry.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kOptionsKey = "Software\\Vornix\\SiteIcons";
constexpr const char* kFetchValue = "FetchShortcutIcons";
// A server that keeps an icon coming for longer is given up.
constexpr guint kFetchSeconds = 20;

// Runs `work` on a worker thread and hands what it made to `done` on the
// main thread.
template <typename T>
void OffMainThread(std::function<T()> work, std::function<void(T)> done)
{
    struct Job {
        std::function<T()> work;
        std::function<void(T)> done;
        T made{};
    };
    GTask* task = g_task_new(nullptr, nullptr, [](GObject*, GAsyncResult* result, gpointer) {
        auto* job = static_cast<Job*>(g_task_get_task_data(G_TASK(result)));
        try {
            job->done(std::move(job->made));
        } catch (...) {
            Glib::exception_handlers_invoke();
        }
    }, nullptr);
    g_task_set_task_data(task, new Job{std::move(work), std::move(done)}, [](gpointer job) { delete static_cast<Job*>(job); });
    g_task_run_in_thread(task, [](GTask* task, gpointer, gpointer data, GCancellable*) {
        auto* job = static_cast<Job*>(data);
        try {
            job->made = job->work();
        } catch (...) {
            // No picture, rather than an error on a thread nobody answers.
        }
        g_task_return_boolean(task, TRUE);
    });
    g_object_unref(task);
}

// The bytes of the regular file at `path`, when it has at most
// kMaxIconBytes. A device, a pipe or a folder is never opened.
std::optional<std::string> ReadSmallFile(const std::string& path)
{
    struct stat st{};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(kMaxIconBytes))
        return std::nullopt;
    const TRegularFile file(path);
    if (file.Fd() < 0 || file.Size() > static_cast<off_t>(kMaxIconBytes)) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = read(file.Fd(), bytes.data() + got, bytes.size() - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

std::string CacheFolder() { return SiteIconFolder() + "/Shortcuts"; }

// Kept as fetched; an empty file records that the address gave no icon.
void Cache(const std::string& url, const std::string& bytes)
{
    g_mkdir_with_parents(CacheFolder().c_str(), 0700);
    g_file_set_contents_full(ShortcutIconCacheFile(url).c_str(), bytes.data(), static_cast<gssize>(bytes.size()),
                             G_FILE_SET_CONTENTS_CONSISTENT, 0600, nullptr);
}

bool IsWebAddress(const std::string& iconFile)
{
    return g_ascii_strncasecmp(iconFile.c_str(), "http://", 7) == 0 ||
           g_ascii_strncasecmp(iconFile.c_str(), "https://", 8) == 0;
}

// The local path of a "file:" URL or an absolute path ending in ".ico".
std::optional<std::string> LocalIcon(const std::string& iconFile)
{
    std::string path = iconFile;
    if (g_ascii_strncasecmp(iconFile.c_str(), "file:", 5) == 0) {
        gchar* local = g_filename_from_uri(iconFile.c_str(), nullptr, nullptr);
        if (!local) return std::nullopt;
        path = local;
        g_free(local);
    }
    if (path.empty() || path[0] != '/' || path.size() < 4 || g_ascii_strcasecmp(path.c_str() + path.size() - 4, ".ico") != 0)
        return std::nullopt;
    return path;
}

// IconIndex as a number in 0..`highest`; an empty one is 0.
bool IndexWithin(const std::string& index, int highest)
{
    if (index.empty()) return true;
    if (index.size() > 2 || !std::all_of(index.begin(), index.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return std::stoi(index) <= highest;
}

SoupSession* Session()
{
    static const GObjectRef<SoupSession> session(soup_session_new_with_options(
        "timeout", kFetchSeconds, "idle-timeout", kFetchSeconds, "max-conns", 4, nullptr));
    return session.get();
}

// Fetches `url` off the main thread's work: `done` gets the body of a 200
// answer of at most kMaxIconBytes, or "" for anything else.
void Fetch(const std::string& url, std::function<void(std::string)> done)
{
    GObjectRef<SoupMessage> message(soup_message_new("GET", url.c_str()));
    if (!message) {
        done("");
        return;
    }
    struct Fetching {
        GObjectRef<SoupMessage> message;
        std::function<void(std::string)> done;
        GObjectRef<GInputStream> stream;
        std::string body;
        void Finish(std::string bytes)
        {
            try {
                done(std::move(bytes));
            } catch (...) {
                Glib::exception_handlers_invoke();
            }
            delete this;
        }
    };
    auto* fetching = new Fetching{std::move(message), std::move(done), nullptr, {}};
    soup_session_send_async(Session(), fetching->message.get(), G_PRIORITY_LOW, nullptr,
        [](GObject* session, GAsyncResult* result, gpointer data) {
            auto* fetching = static_cast<Fetching*>(data);
            GInputStream* stream = soup_session_send_finish(SOUP_SESSION(session), result, nullptr);
            if (!stream || soup_message_get_status(fetching->message.get()) != SOUP_STATUS_OK) {
                if (stream) g_object_unref(stream);
                fetching->Finish("");
                return;
            }
            fetching->stream.reset(stream);
            // One byte more than an icon may have tells a larger one.
            fetching->body.resize(kMaxIconBytes + 1);
            g_input_stream_read_all_async(stream, fetching->body.data(), fetching->body.size(), G_PRIORITY_LOW,
                                          nullptr, [](GObject* stream, GAsyncResult* result, gpointer data) {
                auto* fetching = static_cast<Fetching*>(data);
                gsize read = 0;
                const bool ok = g_input_stream_read_all_finish(G_INPUT_STREAM(stream), result, &read, nullptr);
                fetching->body.resize(ok && read <= kMaxIconBytes ? read : 0);
                g_input_stream_close_async(G_INPUT_STREAM(stream), G_PRIORITY_LOW, nullptr, nullptr, nullptr);
                fetching->Finish(std::move(fetching->body));
            }, fetching);
        },
        fetching);
}

// What the worker found of a web icon: the icon, or that it must be fetched.
struct Found {
    SiteIcon icon;
    bool fetch = false;
};

}  // namespace

std::string SiteIconFolder() { return UserDataDir() + "/Cache/Icons"; }

std::string ShortcutIconCacheFile(const std::string& url)
{
    gchar* name = g_compute_checksum_for_string(G_CHECKSUM_SHA256, url.c_str(), -1);
    std::string file = CacheFolder() + "/" + name;
    g_free(name);
    return file;
}

void LoadShortcutIcon(const std::string& iconFile, const std::string& iconIndex, int scale,
                      std::function<void(SiteIcon)> done)
{
    if (IsWebAddress(iconFile)) {
        if (!IndexWithin(iconIndex, 1)) {
            done({});
            return;
        }
        // The switch is read off the main thread, with the cache.
        OffMainThread<bool>([] { return ShortcutIconFetching(); },
                            [iconFile, scale, done](bool fetch) { LoadWebIcon(iconFile, scale, fetch, done); });
        return;
    }
    const auto path = LocalIcon(iconFile);
    if (!path || !IndexWithin(iconIndex, 0)) {
        done({});
        return;
    }
    OffMainThread<SiteIcon>([path = *path, scale] {
        const auto bytes = ReadSmallFile(path);
        return bytes ? DecodeSiteIcon(*bytes, scale) : SiteIcon();
    }, done);
}

void LoadWebIcon(const std::string& url, int scale, bool fetch, std::function<void(SiteIcon)> done)
{
    if (!IsWebAddress(url)) {
        done({});
        return;
    }
    OffMainThread<Found>([url, scale, fetch] {
        if (const auto cached = ReadSmallFile(ShortcutIconCacheFile(url))) return Found{DecodeSiteIcon(*cached, scale)};
        return Found{{}, fetch};
    }, [url, scale, done](Found found) {
        if (!found.fetch) {
            done(found.icon);
            return;
        }
        Fetch(url, [url, scale, done](std::string bytes) {
            OffMainThread<SiteIcon>([url, scale, bytes = std::move(bytes)] {
                Cache(url, bytes);
                return DecodeSiteIcon(bytes, scale);
            }, done);
        });
    });
}

bool ShortcutIconFetching()
{
    TRegistry registry;
    return !registry.OpenKeyReadOnly(kOptionsKey) || registry.ReadString(kFetchValue) != "0";
}

void SetShortcutIconFetching(bool fetch)
{
    TRegistry registry;
    registry.OpenKey(kOptionsKey, true);
    registry.WriteString(kFetchValue, fetch ? "1" : "0");
}

void ClearShortcutIcons()
{
    std::error_code error;
    fs::remove_all(CacheFolder(), error);
}
