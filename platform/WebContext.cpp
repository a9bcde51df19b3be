#include "platform/WebContext.h"

#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include <glib/gstdio.h>

#include <webkit2/webkit2.h>

#include "platform/GObjectRef.h"
#include "platform/Registry.h"

namespace fs = std::filesystem;

namespace {

// Cookies, cache and site data are the user's alone: the folder and all in
// it, also what an older version or a looser umask left readable. Links are
// not followed. SQLite gives its journals the mode of the database, so a
// store made here ahead of the engine stays private as it grows.
void KeepPrivate(const fs::path& dir, const fs::path& cookieStore)
{
    g_mkdir_with_parents(dir.c_str(), 0700);
    std::error_code error;
    fs::permissions(dir, fs::perms::owner_all, error);
    for (fs::recursive_directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        const fs::file_status status = it->symlink_status(error);
        if (fs::is_directory(status))
            fs::permissions(it->path(), fs::perms::owner_all, error);
        else if (fs::is_regular_file(status))
            fs::permissions(it->path(), fs::perms::owner_read | fs::perms::owner_write, error);
        error.clear();  // one entry that cannot be changed leaves the others to do
    }
    const int fd = g_open(cookieStore.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) close(fd);
}

}  // namespace

WebKitWebContext* SharedWebContext()
{
    static const GObjectRef<WebKitWebContext> context = [] {
        const fs::path dir = UserDataDir();
        KeepPrivate(dir, dir / "cookies.sqlite");
        GObjectRef<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
            "base-data-directory", (dir / "WebData").c_str(),
            "base-cache-directory", (dir / "Cache").c_str(),
            nullptr));
        webkit_website_data_manager_set_tls_errors_policy(data.get(), WEBKIT_TLS_ERRORS_POLICY_FAIL);
        webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data.get()),
                                                     (dir / "cookies.sqlite").c_str(),
                                                     WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
        GObjectRef<WebKitWebContext> made(webkit_web_context_new_with_website_data_manager(data.get()));
        webkit_web_context_set_sandbox_enabled(made.get(), TRUE);
        return made;
    }();
    return context.get();
}

namespace {

void ServeLocal(WebKitURISchemeRequest* request, gpointer data)
{
    const auto& handler = *static_cast<const LocalSchemeHandler*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    std::optional<LocalDocument> document;
    try {
        document = handler(uri ? uri : "");
    } catch (const std::exception& e) {
        // An error must not cross the engine's C callback: the load fails with it.
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, e.what());
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    if (!document) {
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s: not found", uri ? uri : "");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    const gsize length = document->body.size();
    GBytes* bytes = g_bytes_new(document->body.data(), length);
    GObjectRef<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    webkit_uri_scheme_request_finish(request, stream.get(), static_cast<gint64>(length),
                                     document->contentType.c_str());
}

}  // namespace

void RegisterLocalScheme(const std::string& scheme, LocalSchemeHandler handler)
{
    WebKitWebContext* context = SharedWebContext();
    webkit_security_manager_register_uri_scheme_as_local(webkit_web_context_get_security_manager(context),
                                                         scheme.c_str());
    webkit_web_context_register_uri_scheme(
        context, scheme.c_str(), ServeLocal, new LocalSchemeHandler(std::move(handler)),
        [](gpointer data) { delete static_cast<LocalSchemeHandler*>(data); });
}
