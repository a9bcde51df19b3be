#pragma once
// The system's Internet options: the settings program "vornix-options",
// which lies beside the running program's executable, started as a process
// of its own. Whether it comes up is not watched; a program that is not
// there, or cannot be started, is an Exception with the system's reason.
#include <string>

inline constexpr const char* kInternetOptionsProgram = "vornix-options";

// Where the settings program is looked for.
std::string InternetOptionsPath();
void ShowInternetOptions();
