#include "platform/WebContext.h"

#include <filesystem>

#include <webkit2/webkit2.h>

#include "platform/GObjectRef.h"
#include "platform/Registry.h"

namespace fs = std::filesystem;

WebKitWebContext* SharedWebContext()
{
    static const GObjectRef<WebKitWebContext> context = [] {
        const fs::path dir = UserDataDir();
        // Private data: only the user may read it.
        g_mkdir_with_parents(dir.c_str(), 0700);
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
