#pragma once
// Runs JavaScript in a page for a test and waits for its answer.
#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace test {
// The script's result as a string ("error: ..." when it threw); an empty
// string and a test failure when no answer comes within 20 seconds.
std::string RunScript(WebKitWebView* view, const std::string& script);
}  // namespace test
