// The settings of the Internet options that the running window follows.
#include "app/DeveloperTools.h"
#include "app/MAIN.h"
#include "browsing/CHILDWIN.h"
#include "browsing/ProxySetting.h"
#include "browsing/SearchService.h"
#include "platform/store/FileWatch.h"
#include "platform/store/Registry.h"

void TMainForm::FollowOptions()
{
    ApplyOptions();
    OptionsWatch = std::make_unique<TFileWatch>(UserRegistryFile(), [this] { ApplyOptions(); });
}

void TMainForm::ApplyOptions()
{
    SearchBar->SetTextHint(SearchHint(CurrentSearchService()));
    TWebBrowser::DeveloperTools = ReadDeveloperTools();
    for (int i = 0; i < TabCount; ++i) ViewList[i]->WebBrowser1.ShowDeveloperTools(TWebBrowser::DeveloperTools);
    // Every tab at once: they share one web context.
    const TNetworkProxy proxy = NetworkProxyOf(ReadProxySetting());
    if (proxy == AppliedProxy) return;
    SetNetworkProxy(proxy);
    AppliedProxy = proxy;
}
