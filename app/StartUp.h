#pragma once
// What a start opens besides the addresses it is given: after a close that
// was not clean (a crash, a kill, a power cut) the tabs of the last run;
// after a clean one, what the user chose under 「起動時」 in the Internet
// options. The tabs are kept in the session file of the user's data
// folder, beside the cookies.
#include <string>

enum class TStartUp { LastTabs, StartPage };

// Where the choice is kept in the registry stand-in, as "LastTabs" or
// "StartPage"; a missing or unknown value is LastTabs.
inline constexpr const char* kStartUpKey = "Software\\Vornix\\Main";
inline constexpr const char* kStartUpValue = "StartUp";

TStartUp ReadStartUp();
// Throws the platform's error when the registry cannot be written.
void WriteStartUp(TStartUp choice);

// UserDataDir()/session.
std::string SessionFileName();
