#pragma once
// The engine's content filters, for every view of the shared context:
// lists of rules in the engine's JSON, compiled once into a folder of the
// cache and loaded from there on later starts. A filter is known by its
// name and a key of its rules and the engine's version, so that a changed
// list or a new engine compiles anew, and what an older key left is
// removed. Nothing of it holds up the window: the rules are made on a
// thread of their own and compiled by the engine's own worker; until they
// are there, pages load unfiltered.
#include <functional>
#include <string>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;

// The code of the engine's policy error (WEBKIT_POLICY_ERROR) for a load
// its content filters blocked, which the API leaves unnamed. The engine
// reports it for a page; what a page loads it blocks unseen.
inline constexpr int kBlockedByContentFilter = 104;

// One filter's rules, as the engine takes them.
struct TContentFilterSource {
    std::string name;  // letters, digits, "-" and "_": the filter's name in the store
    std::string json;
};

// What became of one filter.
struct TContentFilterOutcome {
    std::string name;
    bool loaded = false;    // ready to filter
    bool compiled = false;  // compiled now, rather than loaded as compiled before
    std::string error;      // why it is not ready
};

// Runs `make` on a thread of its own, then loads each filter it made from
// the store in `folder`, or compiles it there, and removes from it the
// filters of names and keys no longer made. `done` runs on the main thread
// once every filter has been loaded or has failed; a filter that fails
// leaves the others. From then on the filters that loaded are ready.
// Once per process.
void PrepareContentFilters(const std::string& folder, std::function<std::vector<TContentFilterSource>()> make,
                           std::function<void(const std::vector<TContentFilterOutcome>&)> done);
// Whether PrepareContentFilters has finished.
bool ContentFiltersReady();

// Where pages are filtered once the filters are ready: asked at the start
// of each page's load with the page's address. Unset, every page is.
extern std::function<bool(const std::string& url)> ContentFilterWanted;
// Gives `view` the ready filters, or takes them from it, for the page at
// `url` that it starts to load now: never on one of the program's own
// pages (`ownPage`), nor on what is no web page (http, https).
void UseContentFilters(WebKitWebView* view, const std::string& url, bool ownPage);
// Whether `view` is filtered now.
bool ViewFiltered(WebKitWebView* view);
