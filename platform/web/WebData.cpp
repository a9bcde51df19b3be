/*
 * Clears the chosen kinds of browsing data from the shared web context and reports the outcome
 * through a callback. The kinds, a bit mask, are translated by a table into the engine's data
 * types; the engine clears them asynchronously, and its completion function passes on an error
 * text, empty on success.
 */
#include "platform/web/WebData.h"

#include <glibmm/exceptionhandler.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "platform/web/SiteIcons.h"
#include "platform/web/WebContext.h"

namespace {

struct KindTypes {
    WebDataKind kind;
    unsigned types;
};

constexpr KindTypes kKindTypes[] = {
    {kWebCookies, WEBKIT_WEBSITE_DATA_COOKIES | WEBKIT_WEBSITE_DATA_LOCAL_STORAGE |
                      WEBKIT_WEBSITE_DATA_SESSION_STORAGE | WEBKIT_WEBSITE_DATA_INDEXEDDB_DATABASES |
                      WEBKIT_WEBSITE_DATA_WEBSQL_DATABASES},
    {kWebCache, WEBKIT_WEBSITE_DATA_DISK_CACHE | WEBKIT_WEBSITE_DATA_MEMORY_CACHE |
                    WEBKIT_WEBSITE_DATA_OFFLINE_APPLICATION_CACHE | WEBKIT_WEBSITE_DATA_DOM_CACHE},
    {kWebHistory, WEBKIT_WEBSITE_DATA_ITP | WEBKIT_WEBSITE_DATA_HSTS_CACHE},
};

using Done = std::function<void(const std::string&)>;

void Cleared(GObject* manager, GAsyncResult* result, gpointer data)
{
    // Takes back the callback allocated in ClearSharedWebData, so it is freed on every way out.
    std::unique_ptr<Done> done(static_cast<Done*>(data));
    GError* error = nullptr;
    webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, &error);
    // Copied, because the error that owns the text is freed next.
    const std::string message = error ? error->message : "";
    if (error) g_error_free(error);
    // No exception may unwind through the engine's C code: it goes to the
    // application's exception handler.
    try {
        (*done)(message);
    } catch (...) {
        // Must be called inside the catch block: the handlers rethrow the current exception to see
        // what it is.
        Glib::exception_handlers_invoke();
    }
}

}  // namespace

void ClearSharedWebData(unsigned kinds, std::function<void(const std::string& error)> done)
{
    unsigned types = 0;
    // Rows add up: cookies and cache together give the types of the first two rows.
    for (const KindTypes& k : kKindTypes)
        if (kinds & k.kind) types |= k.types;
    // The icons of the pages visited are both the cache's and the history's.
    if (kinds & (kWebCache | kWebHistory)) ClearSiteIconRecords(SharedWebContext());
    WebKitWebsiteDataManager* manager = webkit_web_context_get_website_data_manager(SharedWebContext());
    // A timespan of 0 means data of any age, not only recent data.
    webkit_website_data_manager_clear(manager, static_cast<WebKitWebsiteDataTypes>(types), 0, nullptr, Cleared,
                                      new Done(std::move(done)));
}
