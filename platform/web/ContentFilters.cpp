/*
 * Loads or compiles the engine's content filters once per process, then puts them on views or
 * takes them off. PrepareContentFilters has the rules made on a worker thread and passes the run
 * to the main loop, where Start tries the store for each filter and queues what it cannot load for
 * compiling. Each filter ends in Loaded, which records its outcome, and the last Finish marks the
 * filters ready, calls back and frees the run. Until then UseContentFilters leaves views
 * unfiltered.
 */
#include "platform/web/ContentFilters.h"

#include <cstdio>
#include <deque>
#include <memory>
#include <set>
#include <thread>
#include <utility>

#include <glibmm/exceptionhandler.h>
#include <webkit2/webkit2.h>

#include "platform/base/GObjectRef.h"

std::function<bool(const std::string& url)> ContentFilterWanted;

namespace {

// The filters that are ready, for the process's life.
std::vector<WebKitUserContentFilter*>& ReadyFilters()
{
    // Filled by Loaded and complete once g_ready is set, so a view is given the whole list or
    // nothing.
    static std::vector<WebKitUserContentFilter*> filters;
    return filters;
}
bool g_ready = false;
// Stays set after the first PrepareContentFilters, unlike g_ready, which waits for the last
// filter.
bool g_preparing = false;

// Whether a view has the ready filters.
constexpr char kFilteredKey[] = "vornix-content-filtered";

// The engine's version and the filter's rules, so that a new engine, whose
// compiled form may differ, or changed rules compile anew.
std::string StoreId(const TContentFilterSource& source)
{
    // Three unsigned numbers of up to ten digits, two dots, a newline and the closing null need 34
    // bytes at most.
    char version[48];
    std::snprintf(version, sizeof version, "%u.%u.%u\n", webkit_get_major_version(), webkit_get_minor_version(),
                  webkit_get_micro_version());
    GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(sum, reinterpret_cast<const guchar*>(version), -1);
    g_checksum_update(sum, reinterpret_cast<const guchar*>(source.json.data()), static_cast<gssize>(source.json.size()));
    // The first 24 of the digest's 64 hex digits: a filter named "ads" is stored as "ads-" and
    // those digits.
    std::string id = source.name + "-" + std::string(g_checksum_get_string(sum), 24);
    g_checksum_free(sum);
    return id;
}

// One run of PrepareContentFilters, from the main thread on.
struct Preparation {
    GObjectRef<WebKitUserContentFilterStore> store;
    std::vector<TContentFilterSource> sources;
    // Runs parallel to sources and outcomes: a FilterJob's index picks the same filter in all
    // three.
    std::vector<std::string> ids;
    std::vector<TContentFilterOutcome> outcomes;
    std::size_t pending = 0;
    std::deque<std::size_t> toCompile;  // the filters waiting to be handed to the engine
    std::function<void(const std::vector<TContentFilterOutcome>&)> done;
};

// Counts off one part of the run. The last call frees the preparation, so a caller must not touch
// it afterwards.
void Finish(Preparation* preparation)
{
    if (--preparation->pending) return;
    const std::unique_ptr<Preparation> finished(preparation);
    // Set before `done` runs, so that the callback can already apply the filters.
    g_ready = true;
    if (!finished->done) return;
    try {
        finished->done(finished->outcomes);
    } catch (...) {
        Glib::exception_handlers_invoke();
    }
}

struct FilterJob {
    Preparation* preparation;
    std::size_t index;
};

void Loaded(FilterJob job, WebKitUserContentFilter* filter, bool compiled, GError* error)
{
    TContentFilterOutcome& outcome = job.preparation->outcomes[job.index];
    if (filter) {
        // The finish calls hand over a reference, which is kept here for good.
        ReadyFilters().push_back(filter);
        outcome.loaded = true;
        outcome.compiled = compiled;
    } else {
        outcome.error = error ? error->message : "";
    }
    // The rules are not needed again.
    std::string().swap(job.preparation->sources[job.index].json);
    Finish(job.preparation);
}

void Compile(FilterJob job)
{
    Preparation& preparation = *job.preparation;
    // The rules move to a string on the heap that the GBytes points into without a copy. Its free
    // function deletes the string when the last reference goes, which may be after this function
    // returns.
    auto* json = new std::string(std::move(preparation.sources[job.index].json));
    GBytes* bytes = g_bytes_new_with_free_func(json->data(), json->size(),
                                               [](gpointer data) { delete static_cast<std::string*>(data); }, json);
    webkit_user_content_filter_store_save(
        preparation.store.get(), preparation.ids[job.index].c_str(), bytes, nullptr,
        [](GObject* store, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<FilterJob> job(static_cast<FilterJob*>(data));
            GError* error = nullptr;
            WebKitUserContentFilter* filter =
                webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
            Loaded(*job, filter, true, error);
            g_clear_error(&error);
        },
        new FilterJob(job));
    g_bytes_unref(bytes);
}

// Handing a filter's rules to the engine holds the main thread for a
// moment: one filter a turn of the main loop, with whatever else waits
// between them.
void QueueCompile(FilterJob job)
{
    Preparation& preparation = *job.preparation;
    preparation.toCompile.push_back(job.index);
    // More than one waiting means an idle source is already at work and will reach this one too; a
    // second source would compile two filters in a turn.
    if (preparation.toCompile.size() > 1) return;
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer data) -> gboolean {
            auto* preparation = static_cast<Preparation*>(data);
            const std::size_t index = preparation->toCompile.front();
            preparation->toCompile.pop_front();
            // Read before Compile, so that the preparation is not looked at once the job is handed
            // on. When the queue is empty the source ends, and the next QueueCompile finds a size
            // of 1 and adds a new one.
            const bool more = !preparation->toCompile.empty();
            Compile({preparation, index});
            return more ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
        },
        &preparation, nullptr);
}

// Loads the filter compiled before, or compiles it when there is none (or
// none the engine can read).
void LoadOrCompile(FilterJob job)
{
    webkit_user_content_filter_store_load(
        job.preparation->store.get(), job.preparation->ids[job.index].c_str(), nullptr,
        [](GObject* store, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<FilterJob> job(static_cast<FilterJob*>(data));
            // The load's error is dropped: a failure only leads to compiling, whose own error is
            // the one reported.
            WebKitUserContentFilter* filter =
                webkit_user_content_filter_store_load_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, nullptr);
            if (filter)
                Loaded(*job, filter, false, nullptr);
            else
                QueueCompile(*job);
        },
        new FilterJob(job));
}

// Removes what the store holds of earlier keys or of lists no longer made.
void RemoveOthers(WebKitUserContentFilterStore* store, const std::vector<std::string>& ids)
{
    webkit_user_content_filter_store_fetch_identifiers(
        store, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<std::set<std::string>> kept(static_cast<std::set<std::string>*>(data));
            auto* store = WEBKIT_USER_CONTENT_FILTER_STORE(source);
            gchar** ids = webkit_user_content_filter_store_fetch_identifiers_finish(store, result);
            // A filter of this run that is saved meanwhile stays, since its id is in the kept set.
            for (gchar** id = ids; id && *id; ++id)
                if (!kept->count(*id)) webkit_user_content_filter_store_remove(store, *id, nullptr, nullptr, nullptr);
            g_strfreev(ids);
        },
        new std::set<std::string>(ids.begin(), ids.end()));
}

void Start(Preparation* preparation, const std::string& folder)
{
    preparation->store.reset(webkit_user_content_filter_store_new(folder.c_str()));
    RemoveOthers(preparation->store.get(), preparation->ids);
    preparation->outcomes.resize(preparation->sources.size());
    // One for each filter, and one for the start itself.
    preparation->pending = preparation->sources.size() + 1;
    for (std::size_t i = 0; i < preparation->sources.size(); ++i) {
        preparation->outcomes[i].name = preparation->sources[i].name;
        LoadOrCompile({preparation, i});
    }
    // Gives back the start's own count, which kept the run alive through the loop. With no filters
    // pending goes from 1 to 0 here, and `done` still runs, with an empty list.
    Finish(preparation);
}

void ApplyFilters(WebKitWebView* view, bool filtered)
{
    // Without this, a second page in a filtered view would add every filter to its manager again.
    if (ViewFiltered(view) == filtered) return;
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    if (filtered)
        for (WebKitUserContentFilter* filter : ReadyFilters()) webkit_user_content_manager_add_filter(manager, filter);
    else
        webkit_user_content_manager_remove_all_filters(manager);
    g_object_set_data(G_OBJECT(view), kFilteredKey, GINT_TO_POINTER(filtered));
}

bool IsWebPage(const std::string& url)
{
    return g_ascii_strncasecmp(url.c_str(), "http://", 7) == 0 || g_ascii_strncasecmp(url.c_str(), "https://", 8) == 0;
}

}  // namespace

void PrepareContentFilters(const std::string& folder, std::function<std::vector<TContentFilterSource>()> make,
                           std::function<void(const std::vector<TContentFilterOutcome>&)> done)
{
    // A second call returns here, and its `done` is not run.
    if (std::exchange(g_preparing, true)) return;
    auto* preparation = new Preparation;
    preparation->done = std::move(done);
    // The worker alone uses the preparation until the idle source below runs; from Start on it
    // belongs to the main thread, so it needs no lock.
    std::thread([preparation, folder, make = std::move(make)] {
        try {
            preparation->sources = make();
        } catch (...) {
            preparation->sources.clear();  // no filters, as with no lists
        }
        for (const TContentFilterSource& source : preparation->sources) preparation->ids.push_back(StoreId(source));
        using Job = std::pair<Preparation*, std::string>;
        g_idle_add_full(
            G_PRIORITY_LOW,
            [](gpointer data) -> gboolean {
                auto* job = static_cast<Job*>(data);
                Start(job->first, job->second);
                return G_SOURCE_REMOVE;
            },
            new Job(preparation, folder), [](gpointer data) { delete static_cast<Job*>(data); });
    }).detach();
}

bool ContentFiltersReady() { return g_ready; }

void UseContentFilters(WebKitWebView* view, const std::string& url, bool ownPage)
{
    // The order matters: ContentFilterWanted is asked only about web pages, and only once the
    // filters are ready.
    const bool wanted = g_ready && !ownPage && IsWebPage(url) && (!ContentFilterWanted || ContentFilterWanted(url));
    ApplyFilters(view, wanted);
}

bool ViewFiltered(WebKitWebView* view)
{
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), kFilteredKey)) != 0;
}
