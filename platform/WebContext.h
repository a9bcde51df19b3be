#pragma once
// The one web context of the process, shared by every browser: persistent
// cookies and cache in the user's data folder, the engine's sandbox on, and
// no certificate questions (a TLS error ends the load with an error page).
#include <functional>
#include <optional>
#include <string>

typedef struct _WebKitWebContext WebKitWebContext;

// Made on first use.
WebKitWebContext* SharedWebContext();

// A document the program makes itself.
struct LocalDocument {
    std::string contentType;  // a MIME type, e.g. "text/html"
    std::string body;
};
// Makes the document at a full address ("<scheme>://..."); nothing for an
// address it does not know, which the engine then reports as not found.
using LocalSchemeHandler = std::function<std::optional<LocalDocument>(const std::string& uri)>;

// Every browser asks `handler` for the addresses of `scheme`. The scheme is
// local, as file: is: pages from the web can neither load, frame, fetch nor
// navigate to it; its own pages may link to the web and to files.
void RegisterLocalScheme(const std::string& scheme, LocalSchemeHandler handler);
