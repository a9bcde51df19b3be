/*
 * Starts a script in a web view and spins the main loop until the engine's callback has stored an
 * answer, so a test can use the asynchronous call like a plain function.
 */
#include "support/RunScript.h"

#include <gtest/gtest.h>
#include <memory>
#include <webkit2/webkit2.h>

#include "support/WaitUntil.h"

namespace test {

std::string RunScript(WebKitWebView* view, const std::string& script)
{
    struct Result {
        bool done = false;
        std::string value;
    };
    auto result = std::make_shared<Result>();
    // The callback keeps its share, so a late answer after a timed out wait
    // writes to live memory.
    auto share = std::make_unique<std::shared_ptr<Result>>(result);
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* async, gpointer data) {
            // Takes back the share that release() handed over below, so it is freed on the success
            // path and on the error path alike.
            std::unique_ptr<std::shared_ptr<Result>> r(static_cast<std::shared_ptr<Result>*>(data));
            GError* error = nullptr;
            if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), async, &error)) {
                char* text = jsc_value_to_string(value);
                (*r)->value = text;
                g_free(text);
                g_object_unref(value);
            } else {
                (*r)->value = std::string("error: ") + error->message;
                g_error_free(error);
            }
            (*r)->done = true;
        },
        share.release());
    // The callback runs inside this wait, as it needs the main loop to turn. EXPECT only records a
    // timeout, so the function goes on and returns the value that is still empty.
    EXPECT_TRUE(WaitUntil([&] { return result->done; }, 20000)) << script;
    return result->value;
}

}  // namespace test
