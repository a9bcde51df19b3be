#pragma once
// The registry key of the browser's settings, which the Internet options
// edit and a running Vornix follows: "HomePage" (the home page), the search
// service (browsing/SearchService.h), the proxy (browsing/ProxySetting.h), the
// web processes' memory (browsing/MemorySetting.h) and
// what starting a download shows (browsing/DownloadList.h).
inline constexpr const char* kHomePageKey = "Software\\Vornix\\WebBrowser";
