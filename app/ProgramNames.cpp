/*
 * Passes the folder name and the home-page key on, not kOptionsProgram.
 */
#include "app/ProgramNames.h"

#include "platform/Registry.h"
#include "platform/WebBrowser.h"

void UseProgramNames()
{
    SetUserFolderName(kUserFolderName);
    TWebBrowser::HomePageKey = kHomePageKey;
}
