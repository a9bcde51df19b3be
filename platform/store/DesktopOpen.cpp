/*
 * Starts `gio open` for a path and reports back when that fails. The request travels in a
 * heap-allocated Opening through the asynchronous wait to Ended, which builds the message from the
 * child's exit status and error output.
 */
#include "platform/store/DesktopOpen.h"

#include <gio/gio.h>

#include <memory>

#include "platform/base/Error.h"
#include "platform/base/GObjectRef.h"

namespace {

struct Opening {
    std::string path;
    std::function<void(const std::string&)> failed;
};

void Ended(GObject* source, GAsyncResult* result, gpointer data)
{
    // Takes the Opening back into ownership, so that it is freed on each return below.
    std::unique_ptr<Opening> opening(static_cast<Opening*>(data));
    auto* process = G_SUBPROCESS(source);
    gchar* errors = nullptr;
    GError* error = nullptr;
    const bool ran = g_subprocess_communicate_utf8_finish(process, result, nullptr, &errors, &error);
    std::string reason = ran ? (errors ? errors : "") : error->message;
    g_free(errors);
    if (error) g_error_free(error);
    if (ran && g_subprocess_get_successful(process)) return;
    // "gio: file:///...: reason"
    while (!reason.empty() && reason.back() == '\n') reason.pop_back();
    if (const size_t colon = reason.rfind(": "); colon != std::string::npos) reason.erase(0, colon + 2);
    opening->failed(PlatformMessages::FileOpen(opening->path, reason));
}

}  // namespace

void OpenWithDesktop(const std::string& path, std::function<void(const std::string& message)> failed)
{
    GObjectRef<GFile> file(g_file_new_for_path(path.c_str()));
    gchar* uri = g_file_get_uri(file.get());
    GError* error = nullptr;
    GSubprocess* process = g_subprocess_new(
        static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_PIPE), &error,
        "gio", "open", uri, nullptr);
    g_free(uri);
    if (!process) {
        // Here `failed` runs before OpenWithDesktop returns.
        failed(PlatformMessages::FileOpen(path, error->message));
        g_error_free(error);
        return;
    }
    g_subprocess_communicate_utf8_async(process, nullptr, nullptr, Ended, new Opening{path, std::move(failed)});
    // The pending operation holds its own reference, so the process lives until Ended has run.
    g_object_unref(process);
}
