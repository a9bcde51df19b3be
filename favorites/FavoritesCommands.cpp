// The favorites commands of the main window: adding the current page.
#include "app/MAIN.h"
#include "browsing/CHILDWIN.h"
#include "platform/ShellUIHelper.h"

void TMainForm::AddToFavorites(TIEWindow* view)
{
    TShellUIHelper shell;
    const std::string title = view->WebBrowser1.LocationName();
    const std::string url = view->WebBrowser1.LocationURL();
    shell.AddFavorite(url, title);
    FavoritesChanged = true;
    TreeView1->Items().Clear();
    LoadFavorites();
}
