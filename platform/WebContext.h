#pragma once
// The one web context of the process, shared by every browser: persistent
// cookies and cache in the user's data folder, the engine's sandbox on, and
// no certificate questions (a TLS error ends the load with an error page).
typedef struct _WebKitWebContext WebKitWebContext;

// Made on first use.
WebKitWebContext* SharedWebContext();
