#pragma once
// The program's own start page, the maker's web site (kMakerSiteURL): made
// by the program on every load, in Japanese, in the current theme's colours,
// with the program's name and version, a web search box and the user's
// Favorites. It needs no network.
#include <optional>
#include <string>
#include <vector>

#include "platform/vcl/Types.h"

// The scheme of the start page's addresses.
inline constexpr const char* kStartPageScheme = "vornix";

// One entry of the Favorites list: a folder with its entries, or a page.
struct StartPageFavorite {
    std::string name;
    std::optional<std::string> url;  // pages only
    std::vector<StartPageFavorite> children;
    // A page's site icon as a "data:" address of its PNG; "" for none.
    std::string icon = {};
};

// The page's colours and its search box's hint.
struct StartPageContent {
    TColor background = 0x3C3835;
    TColor heading = 0xE1DBD7;
    TColor text = 0xB6ADA7;
    TColor listBackground = 0xFFFFFF;
    TColor listHeading = 0xFFFFFF;
    TColor listHeadingBackground = 0x99542E;
    TColor listText = 0x40342E;
    // The search box's hint, naming the search service.
    std::string searchHint = "ウェブを検索";
};

// Whether `url` is the start page itself.
bool IsStartPage(const std::string& url);

// The page as its scheme serves it, to whatever asks: nothing of the user's
// is in it. Its Favorites section is empty until the browser that shows
// the page fills it in (StartPageFavoritesHtml).
std::string StartPageHtml(const StartPageContent& content);
// The Favorites section of the page, with `favorites`' top level. Names and
// addresses are shown as text; only http, https and file addresses become
// links.
std::string StartPageFavoritesHtml(const std::vector<StartPageFavorite>& favorites);

// What the main window shows now: the theme's colours, and the side
// panel's Favorites tree.
StartPageContent CurrentStartPageContent();
std::vector<StartPageFavorite> CurrentStartPageFavorites();

// Serves the start page's addresses to every browser: "vornix://start/",
// and "vornix://start/search?q=<text>", the search box's request, which
// goes on to the same web search as the toolbar's search box. A browser
// showing the start page puts the Favorites into it.
void RegisterStartPage();
