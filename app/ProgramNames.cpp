/*
 * Sets the platform layer's user folder name and home page key.
 */
#include "app/ProgramNames.h"

#include "platform/store/Registry.h"
#include "platform/web/WebBrowser.h"

void UseProgramNames()
{
    SetUserFolderName(kUserFolderName);
    TWebBrowser::HomePageKey = kHomePageKey;
}
