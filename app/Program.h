#pragma once
// The program's entry: brings up the application and its windows and runs
// until the main window closes. `vornix URL...` opens each address in a tab;
// a start while the installed program runs hands its addresses to it.
class TMainForm;

int RunProgram(int argc, char** argv);

#include <string>
#include <vector>

// The windows of the program, in the order of its start: the main window
// is created and shown (the start page is its home page while the user has
// set none); once its first frame is drawn, the start page is served, the
// about box is created, hidden, and its creation opens the first tab on the
// start page, or on the first of `urls` when there are any; the others
// follow in tabs of their own; then the favorites window, hidden, with its
// own favorites tree. Returns the main window, the application's main form,
// before its first frame.
TMainForm* OpenProgramWindows(const std::vector<std::string>& urls = {});

// The program's name on the user's session bus, once installed.
inline constexpr const char* kInstanceId = "io.github.vornix.Vornix";
