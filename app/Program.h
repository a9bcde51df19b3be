#pragma once
// The program's entry: brings up the application and its windows and runs
// until the main window closes.
class TMainForm;

int RunProgram(int argc, char** argv);

// The windows of the program, in the order of its start: the start page is
// served (and is the home page while the user has set none), the main
// window is created and shown, then the about box, hidden, whose creation
// opens the first tab on the start page. Returns the main window, the
// application's main form.
TMainForm* OpenProgramWindows();
