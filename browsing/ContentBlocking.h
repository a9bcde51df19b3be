#pragma once
// Content blocking: ads and trackers kept out of pages by the engine's
// content filters, made from the filter lists the user trusts as Debian
// keeps them (EasyList and EasyPrivacy of the uBlock Origin packages,
// found where the package puts them, so that Debian's updates reach them)
// and from the user's own lists of the same syntax in the data folder's
// "filters" folder, read at start. No list is downloaded.
//
// EasyList and EasyPrivacy are filters of their own, the user's lists
// together a third (each in parts, see kRulesPerFilter); the user's
// exceptions ("@@", "#@#") go into all of them, as an exception cancels
// only the rules of its own filter.
//
// Blocking is on unless the user turned it off (the registry stand-in's
// "Enabled" of kContentBlockingKey, "0" for off); it is off on the sites
// the user named, kept with the user's other answers for each site
// (SitePermissions(), its permission "ads" allowed). Both are read afresh
// when asked: the Internet options change the sites too.
#include <string>
#include <vector>

#include "browsing/ContentFilterRules.h"
#include "platform/web/ContentFilters.h"

inline constexpr const char* kContentBlockingKey = "Software\\Vornix\\ContentBlocking";

class TContentBlocking {
public:
    // Where the packages put EasyList and EasyPrivacy: the Chromium
    // package's folder, then the Firefox one's.
    static inline const std::vector<std::string> kPackageListFolders = {
        "/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist",
        "/usr/share/mozilla/extensions/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}/uBlock0@raymondhill.net/assets/"
        "thirdparties/easylist",
    };
    // Where Start looks for them; tests keep to lists of their own.
    static inline std::vector<std::string> PackageListFolders = kPackageListFolders;

    // One filter to make: its name and the list files it is made of.
    struct List {
        std::string name;
        std::vector<std::string> files;
    };
    // The filters the lists found now make: "easylist" and "easyprivacy"
    // from the first of `packageFolders` that has either, and "user" of
    // the files in `userFolder` (in name order, hidden ones left out),
    // each where it has a file.
    static std::vector<List> FindLists(const std::vector<std::string>& packageFolders, const std::string& userFolder);
    // Reads and converts `list`, with the exceptions of the user's lists
    // `userFiles`, in parts of kRulesPerFilter; a file that cannot be read
    // counts as empty.
    static TContentFilterRules::Converted ConvertList(const List& list, const std::vector<std::string>& userFiles);
    // Handing the engine a filter of EasyList's whole 75,000 rules held the
    // main thread 0.2 to 0.3 s; a part of this many, some 50 ms.
    static constexpr std::size_t kRulesPerFilter = 20000;
    // The engine's filters of `lists` (FindLists): each list's parts, named
    // by the list and the part's number ("easylist-1", ...).
    static std::vector<TContentFilterSource> MakeFilters(const std::vector<List>& lists);

    // UserDataDir()/filters.
    static std::string UserListFolder();
    // UserCacheDir()/ContentFilters: the compiled filters.
    static std::string FilterStoreFolder();

    // Finds the lists and has the engine's filters made of them, all off
    // the main thread; they filter every page blocking is wanted on from
    // the first load that starts after they are ready.
    static void Start();

    static bool Enabled();
    // Throws Exception(CannotWrite) when the setting cannot be written.
    static void SetEnabled(bool enabled);

    // The site of a web page (http, https): its origin, as the user's
    // other answers for sites are kept; "" for any other address.
    static std::string SiteOf(const std::string& url);
    // The sites blocking is off on, in the order of their names.
    static std::vector<std::string> UnblockedSites();
    static bool SiteUnblocked(const std::string& site);
    // Adds or removes `site`. Throws the platform's error when the sites'
    // file cannot be written.
    static void SetSiteUnblocked(const std::string& site, bool unblocked);
    // Whether a page at `url` is to be filtered.
    static bool Wanted(const std::string& url);
};
