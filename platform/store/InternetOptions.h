#pragma once
// The system's Internet options: a settings program that lies beside the
// running program's executable, started as a process of its own. Whether it
// comes up is not watched; a program that is not there, or cannot be
// started, is an Exception with the system's reason.
#include <string>

// Where the settings program named `program` is looked for.
std::string InternetOptionsPath(const std::string& program);
void ShowInternetOptions(const std::string& program);
