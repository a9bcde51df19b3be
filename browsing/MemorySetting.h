#pragma once
// How much memory a page's web process may take, kept in the browser's
// registry key (BrowserSettings.h) and read as the program starts: a
// change holds from the next start. "MemoryLimit" in MiB (missing or 0:
// the machine's memory, at most 3 GiB) and "MemoryCheckInterval" in
// seconds (missing or 0: 30).
#include "platform/web/WebContext.h"

// What is kept; a value that is no number counts as missing.
WebMemoryLimits ReadMemorySetting();
// Throws the platform's error when the registry cannot be written.
void WriteMemorySetting(const WebMemoryLimits& limits);
