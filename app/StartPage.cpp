/*
 * Builds the start page and answers requests for it and for its search form. The page is served
 * with an unfilled favorites section; a script then swaps in the list, so the served document
 * never holds the favorites and open pages can be updated without a reload. Colours and favorites
 * are taken from the live main window each time a page or script is made. RegisterStartPage
 * connects the page and the script to the engine, and ShowFavoritesInStartPages runs the script
 * again in open tabs.
 */
#include "app/StartPage.h"

#include <cctype>
#include <glibmm/uriutils.h>

#include "about/MakerSite.h"
#include "app/MAIN.h"
#include "browsing/CHILDWIN.h"
#include "browsing/SearchQuery.h"
#include "platform/vcl/Canvas.h"
#include "platform/web/WebBrowserPages.h"
#include "platform/web/SiteIcons.h"
#include "platform/web/WebContext.h"

namespace {

// Only these open from the page; anything else (javascript:, data:, ...)
// would run or show something in the start page's own context.
bool Linkable(const std::string& url)
{
    static const char* const kSchemes[] = {"http:", "https:", "file:"};
    std::string lower = url.substr(0, 6);
    // std::tolower is undefined for negative values, which a plain char may hold for UTF-8 bytes,
    // hence the cast.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* scheme : kSchemes)
        if (lower.rfind(scheme, 0) == 0) return true;
    return false;
}

constexpr const char* kIconDataPrefix = "data:image/png;base64,";

// Appends one list level and calls itself for each folder that has children; an empty folder gets
// its name but no nested list. An entry without a url is a folder. Names and addresses are escaped
// here, so callers pass them raw.
void AppendFavorites(std::string& html, const std::vector<StartPageFavorite>& entries)
{
    html += "<ul>";
    for (const StartPageFavorite& entry : entries) {
        const std::string name = HtmlEscaped(entry.name);
        if (!entry.url) {
            html += "<li class=\"folder\"><span>" + name + "</span>";
            if (!entry.children.empty()) AppendFavorites(html, entry.children);
            html += "</li>";
        } else {
            // Only a PNG of ours, never an address from outside.
            const std::string icon = entry.icon.rfind(kIconDataPrefix, 0) == 0
                                         ? "<img class=\"icon\" alt=\"\" src=\"" + HtmlEscaped(entry.icon) + "\">"
                                         : "";
            // An address that may not be linked stays visible as plain text, with the address as
            // its tooltip.
            if (Linkable(*entry.url))
                html += "<li class=\"page\"><a href=\"" + HtmlEscaped(*entry.url) + "\" title=\"" +
                        HtmlEscaped(*entry.url) + "\">" + icon + name + "</a></li>";
            else
                html += "<li class=\"page\"><span title=\"" + HtmlEscaped(*entry.url) + "\">" + icon + name + "</span></li>";
        }
    }
    html += "</ul>";
}

// `text` as a JavaScript string literal.
std::string ScriptString(const std::string& text)
{
    std::string literal = "\"";
    for (const char c : text) {
        // Unsigned, so that UTF-8 bytes from 0x80 up are not taken for control characters below
        // and pass through unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            literal += '\\';
            literal += c;
        } else if (u < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            literal += "\\u00";
            literal += kHex[u >> 4];
            literal += kHex[u & 0xF];
        } else {
            literal += c;
        }
    }
    return literal + "\"";
}

// Puts the Favorites into the start page shown, once its document is
// there. In the program's own script world, and only in a start page: the
// list never reaches a page from the web, which may have taken the tab's
// place since.
std::string FavoritesScript()
{
    // location.protocol includes the colon, so one is added to the scheme. The new section carries
    // the same id as the one it replaces, which lets a later run find it again.
    return "if (location.protocol == " + ScriptString(std::string(kStartPageScheme) + ":") +
           ") { const fill = () => { const list = document.getElementById('favorites'); "
           "if (list) list.outerHTML = " + ScriptString(StartPageFavoritesHtml(CurrentStartPageFavorites())) +
           "; }; if (document.readyState == 'loading') document.addEventListener('DOMContentLoaded', fill); "
           "else fill(); }";
}

// Copies the tree below a node, in order and without the node itself. A node without Data is a
// folder and is descended into; one with Data is a page, and its children are not looked at.
std::vector<StartPageFavorite> FavoritesBelow(const TTreeNode& node)
{
    std::vector<StartPageFavorite> entries;
    entries.reserve(node.Children().size());
    const bool icons = MainForm && MainForm->ShowsSiteIcons;
    for (const auto& child : node.Children())
        entries.push_back({child->Text(), child->Data(),
                           child->Data() ? std::vector<StartPageFavorite>{} : FavoritesBelow(*child),
                           icons && child->Data() ? TSiteIcons::Shared().FindDataUrl(*child->Data()) : std::string()});
    return entries;
}

// The query parameter `key` of `uri`, decoded as a form sends it.
std::string QueryValue(const std::string& uri, const std::string& key)
{
    const auto question = uri.find('?');
    if (question == std::string::npos) return "";
    // The fragment is cut off first, or it would end up in the last value: "q=cat#top" has to give
    // "cat".
    std::string query = uri.substr(question + 1);
    const auto hash = query.find('#');
    if (hash != std::string::npos) query.erase(hash);
    size_t start = 0;
    // A trailing "&" leaves start equal to the size, where substr still gives an empty pair; after
    // the last pair start is one past the size and the loop ends. The first matching key wins.
    while (start <= query.size()) {
        const size_t end = std::min(query.find('&', start), query.size());
        const std::string pair = query.substr(start, end - start);
        if (pair.rfind(key + "=", 0) == 0) {
            std::string value = pair.substr(key.size() + 1);
            // Pluses turn into spaces before the percent codes are decoded, so an encoded plus
            // survives: "a%2Bb+c" gives "a+b c".
            for (char& c : value)
                if (c == '+') c = ' ';
            return Glib::uri_unescape_string(value);
        }
        start = end + 1;
    }
    return "";
}

// Hands the search on without leaving itself in the history.
std::string SearchRedirectHtml(const std::string& text)
{
    // Escaped once for both attributes. The script reads the address back from the link, so it
    // needs no quoting of its own for JavaScript; the refresh and the link serve when the script
    // does not run.
    const std::string target = HtmlEscaped(SearchURL(text));
    return "<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\">"
           "<meta http-equiv=\"refresh\" content=\"0; url=" + target + "\"><title>検索</title></head>"
           "<body><a id=\"go\" href=\"" + target + "\">検索結果へ</a>"
           "<script>location.replace(document.getElementById('go').href);</script></body></html>";
}

std::optional<LocalDocument> ServeStartPage(const std::string& uri)
{
    const std::string root = kMakerSiteURL;
    // The newline marks an address outside the root. An empty string there would be taken for the
    // start page itself.
    const std::string path = uri.rfind(root, 0) == 0 ? uri.substr(root.size()) : std::string("\n");
    // Drops query and fragment: "search?q=cat" leaves "search", and a bare "?x" leaves the empty
    // name of the start page.
    const std::string page = path.substr(0, path.find_first_of("?#"));
    if (page.empty()) return LocalDocument{"text/html", StartPageHtml(CurrentStartPageContent())};
    if (page == "search") return LocalDocument{"text/html", SearchRedirectHtml(QueryValue(uri, "q"))};
    return std::nullopt;
}

}  // namespace

// An exact match: the search address below the same root, or the root with a query, does not
// count.
bool IsStartPage(const std::string& url) { return url == kMakerSiteURL; }

std::string StartPageHtml(const StartPageContent& c)
{
    std::string html;
    html.reserve(4096);
    html += "<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\"><title>";
    html += kAppTitle;
    html += " スタートページ</title><style>"
            "body{margin:0;padding:32px 40px;font-family:'IPAPGothic','IPAGothic',sans-serif;font-size:14px;"
            "background:" + CssColor(c.background) + ";color:" + CssColor(c.text) + "}"
            "h1{margin:0;font-size:32px;color:" + CssColor(c.heading) + "}"
            ".version{margin:4px 0 24px}"
            "form{margin:0 0 24px}"
            "input[type=search]{width:320px;font-size:14px;padding:4px}"
            "button{font-size:14px;padding:4px 12px}"
            "section{max-width:640px;background:" + CssColor(c.listBackground) + ";color:" +
            CssColor(c.listText) + "}"
            "h2{margin:0;padding:4px 8px;font-size:14px;color:" + CssColor(c.listHeading) + ";background:" +
            CssColor(c.listHeadingBackground) + "}"
            "ul{list-style:none;margin:0;padding:0 0 0 19px}"
            "section>ul{padding:6px 8px}"
            "li.folder>span{font-weight:bold}"
            "img.icon{width:16px;height:16px;vertical-align:-3px;margin-right:4px}"
            "a{color:inherit}"
            ".empty{padding:6px 8px;margin:0}"
            "</style></head><body><h1>";
    html += kAppTitle;
    html += "</h1><p class=\"version\">バージョン ";
    html += kAppVersion;
    html += "</p><form action=\"";
    html += kMakerSiteURL;
    html += "search\" method=\"get\"><input type=\"search\" name=\"q\" aria-label=\"ウェブ検索\" placeholder=\"";
    html += HtmlEscaped(c.searchHint);
    html += "\" autofocus> <button type=\"submit\">検索</button></form>";
    // Only the heading is sent. The id is what the favorites script looks for; without it the list
    // would never appear.
    html += "<section id=\"favorites\"><h2>お気に入り</h2></section></body></html>";
    return html;
}

// Makes the whole section, heading included, because the script replaces the served one entirely.
// The id has to stay the same in both.
std::string StartPageFavoritesHtml(const std::vector<StartPageFavorite>& favorites)
{
    std::string html = "<section id=\"favorites\"><h2>お気に入り</h2>";
    if (favorites.empty())
        html += "<p class=\"empty\">お気に入りはまだありません。</p>";
    else
        AppendFavorites(html, favorites);
    return html + "</section>";
}

StartPageContent CurrentStartPageContent()
{
    StartPageContent content;
    content.searchHint = SearchHint(CurrentSearchService());
    // Without a main window the colours keep the defaults of StartPageContent; the search hint is
    // already set, as it does not depend on the window.
    if (!MainForm) return content;
    TCanvas& toolbar = MainForm->ToolBarPanel ? MainForm->ToolBarPanel->Canvas() : MainForm->Panel4->Canvas();
    // The toolbar's face behind the title, as the theme paints it.
    if (toolbar.Width() > 0 && toolbar.Height() > 62) content.background = toolbar.Pixel(toolbar.Width() / 2, 62);
    content.heading = MainForm->Label3->Font().Color;
    content.text = MainForm->Label2->Font().Color;
    content.listHeading = MainForm->Label1->Font().Color;
    content.listHeadingBackground = MainForm->Panel3->Color();
    content.listText = MainForm->TreeView1->Font().Color;
    return content;
}

std::vector<StartPageFavorite> CurrentStartPageFavorites()
{
    if (!MainForm) return {};
    // The side panel's root is the Favorites folder itself.
    TTreeNodes& items = MainForm->TreeView1->Items();
    // Only what lies below the first top node is listed; an empty tree gives an empty list, which
    // the page shows as a message.
    return items.TopCount() > 0 ? FavoritesBelow(*items.Top(0)) : std::vector<StartPageFavorite>{};
}

void TMainForm::ShowFavoritesInStartPages()
{
    // Built once for all tabs, since it walks the whole favorites tree. The prefix test also lets
    // the search page through, but that has no favorites section, so the script changes nothing
    // there.
    const std::string script = FavoritesScript();
    for (int i = 0; i < TabCount; ++i)
        if (TWebBrowser& page = ViewList[i]->WebBrowser1; page.LocationURL().rfind(kMakerSiteURL, 0) == 0)
            page.RunProgramScript(script);
}

void RegisterStartPage()
{
    // The script is made anew for each start page address asked about, so a page opened later gets
    // the favorites of that moment. Other addresses get an empty script. OpenProgramWindows calls
    // this before it restores or opens any tab.
    RegisterLocalScheme(kStartPageScheme, ServeStartPage, [](const std::string& uri) {
        return IsStartPage(uri) ? FavoritesScript() : std::string();
    });
}
