#pragma once
// The names Vornix goes by on the desktop, given to the platform layer,
// which knows no program of its own.
#include "browsing/BrowserSettings.h"

// The folder of the program's own files below the user's configuration and
// data folders ($XDG_CONFIG_HOME, $XDG_DATA_HOME).
inline constexpr const char* kUserFolderName = "vornix";
// The Internet options, a program beside the browser's own.
inline constexpr const char* kOptionsProgram = "vornix-options";

// Gives the platform layer the names above. Every program of Vornix (the
// browser, its options, the tests and benchmarks) runs it first thing.
void UseProgramNames();
