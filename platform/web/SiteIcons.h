#pragma once
// The icons of sites, as the lists of pages show them beside a page: what
// the engine recorded of the icons its pages gave, and, for a favorite
// whose page has given none yet, the icon its shortcut names
// (platform/store/ShortcutIcons.h). Nothing here is looked up on a paint: a paint asks
// Find, which only reads what has come; Want asks the engine, and the
// listeners hear of each icon as it comes.
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/vcl/SiteIcon.h"

// Gives the engine its record of icons, folder and files readable by the
// user alone: once, as the web context is made.
void EnableSiteIconRecord(struct _WebKitWebContext* context);
// Empties the engine's record and ours (the Internet options clearing the
// cache or the history).
void ClearSiteIconRecords(struct _WebKitWebContext* context);

// A favorite's page and the icon its shortcut names for it.
struct TFavoriteIcon {
    std::string url, iconFile, iconIndex;
};

class TSiteIcons {
public:
    // The program's one store of icons.
    static TSiteIcons& Shared();

    // The icon known for the page at `url`, from memory: null when none
    // has come (yet).
    SiteIcon Find(const std::string& url) const;
    // The same as a "data:" address of its PNG (SiteIconDataUrl), made
    // once per icon; "" when none has come.
    const std::string& FindDataUrl(const std::string& url);
    // Asks for the icon of `url` when it has not been asked for: from the
    // engine's record once the first page is past, a few at a time at idle;
    // when the record has none, from the shortcut's own icon that
    // WantFavorite named. Cheap to call for every row of a tree: the page
    // is only noted here and taken in at idle.
    void Want(const std::string& url);
    // The same for favorites, whose shortcuts name an icon for their page
    // (IconFile=, IconIndex=; "" for none), used until the page itself
    // gives one.
    void WantFavorites(std::vector<TFavoriteIcon>&& favorites);
    // The page at `url` gave `icon` in a browser: the lists show it at once.
    void Learn(const std::string& url, SiteIcon icon);

    // `changed` runs with the page's address whenever an icon for it comes.
    void Listen(const void* client, std::function<void(const std::string& url)> changed);
    void Unlisten(const void* client);

private:
    TSiteIcons() = default;
    void TakeInLater();
    void TakeIn();
    void Pump();
    void Ask(const std::string& url);
    void AskDeclared(const std::string& url);
    void Arrived(const std::string& url, SiteIcon icon);

    struct Declared {
        std::string iconFile, iconIndex;
    };
    std::unordered_map<std::string, SiteIcon> icons_;
    std::unordered_map<std::string, std::string> dataUrls_;
    std::unordered_map<std::string, Declared> declared_;
    std::unordered_set<std::string> asked_;
    std::deque<std::string> waiting_;
    // Pages noted by Want and WantFavorite, taken in at idle from intakeDone_ on.
    struct Wanted {
        TFavoriteIcon page;
        bool favorite;
    };
    std::vector<Wanted> intake_;
    std::size_t intakeDone_ = 0;
    bool intakeAsked_ = false;
    int inFlight_ = 0;
    bool firstPagePast_ = false;
    bool watching_ = false;
    struct Listener {
        const void* client;
        std::function<void(const std::string&)> changed;
    };
    std::vector<Listener> listeners_;
};
