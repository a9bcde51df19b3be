#pragma once
// Hands a file or folder to the desktop, which opens it in the program the
// user chose for its type (their file manager for a folder). Nothing is run
// by us: a program file goes to the program the desktop has for it, if any.
// The desktop's opener (GLib's `gio open`) runs as a process of its own, so
// it reads the user's choices as they are now.
#include <functional>
#include <string>

// `failed` runs on the main thread with the platform's message when nothing
// could open it.
void OpenWithDesktop(const std::string& path, std::function<void(const std::string& message)> failed);
