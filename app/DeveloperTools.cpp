/*
 * Keeps one switch as a registry string; a key that cannot be opened, or text other than "1",
 * reads as off.
 */
#include "app/DeveloperTools.h"

#include "platform/store/Registry.h"

bool ReadDeveloperTools()
{
    TRegistry registry;
    return registry.OpenKeyReadOnly(kDeveloperToolsKey) && registry.ReadString(kDeveloperToolsValue) == "1";
}

void WriteDeveloperTools(bool on)
{
    TRegistry registry;
    registry.OpenKey(kDeveloperToolsKey, true);
    registry.WriteString(kDeveloperToolsValue, on ? "1" : "0");
}
