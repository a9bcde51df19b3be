/*
 * Stores the start choice in the registry as one of two words that reader and writer share, and
 * builds the session file's path.
 */
#include "app/StartUp.h"

#include "platform/store/Registry.h"

namespace {
constexpr const char* kLastTabs = "LastTabs";
constexpr const char* kStartPage = "StartPage";
}  // namespace

TStartUp ReadStartUp()
{
    TRegistry registry;
    const bool open = registry.OpenKeyReadOnly(kStartUpKey);
    // A key that fails to open is not read, and the match is exact: "startpage" gives LastTabs.
    return open && registry.ReadString(kStartUpValue) == kStartPage ? TStartUp::StartPage : TStartUp::LastTabs;
}

void WriteStartUp(TStartUp choice)
{
    TRegistry registry;
    registry.OpenKey(kStartUpKey, true);
    registry.WriteString(kStartUpValue, choice == TStartUp::StartPage ? kStartPage : kLastTabs);
}

std::string SessionFileName() { return UserDataDir() + "/session"; }
