// The settings of the Internet options that the running window follows.
#include "app/MAIN.h"
#include "browsing/SearchService.h"
#include "platform/store/RegistryWatch.h"

void TMainForm::FollowOptions()
{
    ApplyOptions();
    OptionsWatch = std::make_unique<TRegistryWatch>([this] { ApplyOptions(); });
}

void TMainForm::ApplyOptions() { SearchBar->SetTextHint(SearchHint(CurrentSearchService())); }
