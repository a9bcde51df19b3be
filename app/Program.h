#pragma once
// The program's entry: brings up the application and its windows and runs
// until the main window closes.
int RunProgram(int argc, char** argv);
