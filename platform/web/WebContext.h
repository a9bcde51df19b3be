#pragma once
// The one web context of the process, shared by every browser: persistent
// cookies and cache in the user's data folder, the engine's sandbox on, and
// no certificate questions (a TLS error ends the load with an error page).
#include <functional>
#include <optional>
#include <string>

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;

// How the engine keeps each web process's memory in bounds: it looks at a
// process's memory every `checkSeconds`, has it release what it can past
// half of `limitMiB`, and ends it past the whole (the page's browser then
// says so). A limit of 0 is the machine's memory, at most 3 GiB.
struct WebMemoryLimits {
    unsigned limitMiB = 0;
    unsigned checkSeconds = 30;
};
// The limit that 0 stands for on this machine.
unsigned DefaultWebMemoryLimitMiB();
// The limits of the web processes, set before the context is made: later,
// they hold from the next start.
void SetWebMemoryLimits(const WebMemoryLimits& limits);

// Made on first use. A tab that goes to another site goes to another web
// process: no page shares its process with a page of another site that
// the tab showed before.
WebKitWebContext* SharedWebContext();

// A new engine view of the shared context, floating like a new widget, for
// a browser's first page. Starting a web process is most of a new tab's
// wait, so one is kept ready: a spare view with its process started on an
// empty page. A new view takes over the spare's process (it is made as
// related to the spare, with a history, settings and content of its own) and holds
// the spare until its first load commits, fails or becomes a download; then
// the spare goes, and the process is the new view's alone. The next spare
// is made at idle once that load has ended, or a second after the view was
// made if it has not: a first load that never ends (a javascript: address,
// a page that streams) keeps no later view from its spare. Without a spare
// the view starts a process of its own.
WebKitWebView* NewWebView();
// Makes the spare now, unless there is one.
void PrepareSpareWebView();
// Runs `work` when the program is idle once a view's first load has ended
// or the view has gone during it, as the first spare is made, or five
// seconds after the first work was handed in if none has: what the first
// page does not need keeps out of its way. Past that, at the next idle.
void AfterFirstPage(std::function<void()> work);
// A new engine view sharing `related`'s process, for a window a page opens;
// it starts with a copy of `related`'s settings.
WebKitWebView* NewRelatedWebView(WebKitWebView* related);

// Lets the navigation of `view` that `decision` asks about go ahead. Until
// a view has its first page, it is painted in its background colour rather
// than by the engine, whose draw would hold the whole program for half a
// second while the view's process starts or its first page is on its way:
// a view from NewWebView from its making on, any other from its first
// navigation on.
void UseNavigation(WebKitWebView* view, WebKitPolicyDecision* decision);

// Every view draws with the GPU's GL where the machine has a GPU render
// node in `driFolder`; elsewhere without GL.
bool HasGpuRenderNode(const std::string& driFolder = "/dev/dri");
// Without a GPU render node, the engine hands pages to the program in
// shared memory rather than DMA-BUF buffers, unless the user's environment
// says otherwise. Run before the first thread starts: it sets the
// environment, which the engine and its processes read once.
void ChooseEngineDrawing();

// A document the program makes itself.
struct LocalDocument {
    std::string contentType;  // a MIME type, e.g. "text/html"
    std::string body;
};
// Makes the document at a full address ("<scheme>://..."); nothing for an
// address it does not know, which the engine then reports as not found.
using LocalSchemeHandler = std::function<std::optional<LocalDocument>(const std::string& uri)>;

// What a page of a local scheme at `uri` is given once one of the program's
// browsers shows it: a script for the program's own script world, or "".
using LocalPageScript = std::function<std::string(const std::string& uri)>;

// Every browser asks `handler` for the addresses of `scheme`. The scheme is
// local, as file: is: pages from the web can neither load, frame, fetch nor
// navigate to it; its own pages may link to the web and to files. The
// engine cannot tell a browser's own navigation from a page's request (a
// synchronous XMLHttpRequest from any page reads what the handler makes),
// so the handler makes nothing private: what only the user may see reaches
// the page through `fill`, which a browser runs in its own world when it
// has committed the page as its top document.
void RegisterLocalScheme(const std::string& scheme, LocalSchemeHandler handler, LocalPageScript fill = nullptr);
// Whether `url` is an address of a scheme registered by RegisterLocalScheme.
bool IsLocalSchemeURL(const std::string& url);
// The script a browser that has committed `url` as its top document runs
// in its own world: "" but for a page of a local scheme that has one.
std::string LocalPageScriptFor(const std::string& url);
