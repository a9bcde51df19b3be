/*
 * Collects site icons in memory and tells listeners as each one comes. Want and WantFavorites only
 * note pages; TakeIn moves new addresses to a queue at idle, and Pump keeps a few look-ups running
 * from it once the first page is past. Ask tries the engine's record, then AskDeclared the
 * shortcut's icon, and what they find goes through Arrived, as does an icon given to Learn. An
 * address once asked for is not looked up again until the engine reports a new icon for it.
 */
#include "platform/web/SiteIcons.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <utility>

#include <glib/gstdio.h>
#include <glibmm/exceptionhandler.h>
#include <glibmm/main.h>
#include <webkit2/webkit2.h>

#include "platform/store/ShortcutIcons.h"
#include "platform/web/WebContext.h"

namespace {

// The engine names its record so; made here first, it is the user's alone
// from the start (SQLite gives its journals the database's mode).
constexpr const char* kEngineRecord = "WebpageIcons.db";
// Engine look-ups on their way at once: the rest wait their turn.
constexpr int kAtOnce = 8;
// Pages taken in for look-up in one turn of the main loop.
constexpr std::size_t kTakenInAtOnce = 500;

void Notify(const std::vector<std::function<void(const std::string&)>>& changed, const std::string& url)
{
    for (const auto& tell : changed) {
        try {
            tell(url);
        } catch (...) {
            Glib::exception_handlers_invoke();
        }
    }
}

}  // namespace

void EnableSiteIconRecord(WebKitWebContext* context)
{
    const std::string folder = SiteIconFolder();
    g_mkdir_with_parents(folder.c_str(), 0700);
    // The call above leaves the mode of a folder that already exists as it was, so it is set here.
    g_chmod(folder.c_str(), 0700);
    // Without O_TRUNC an existing record keeps its contents; with O_NOFOLLOW a symbolic link in
    // its place is not opened.
    const int fd = g_open((folder + "/" + kEngineRecord).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) close(fd);
    // The engine opens its record on a thread of its own.
    webkit_web_context_set_favicon_database_directory(context, folder.c_str());
}

void ClearSiteIconRecords(WebKitWebContext* context)
{
    if (WebKitFaviconDatabase* database = webkit_web_context_get_favicon_database(context))
        webkit_favicon_database_clear(database);
    ClearShortcutIcons();
}

TSiteIcons& TSiteIcons::Shared()
{
    static TSiteIcons icons;
    return icons;
}

SiteIcon TSiteIcons::Find(const std::string& url) const
{
    const auto it = icons_.find(url);
    return it == icons_.end() ? SiteIcon() : it->second;
}

const std::string& TSiteIcons::FindDataUrl(const std::string& url)
{
    static const std::string none;
    const auto icon = icons_.find(url);
    if (icon == icons_.end()) return none;
    // The address is made on the first call for an icon. Arrived erases it, so a new icon is
    // encoded anew, and a reference returned earlier for that page is no longer valid.
    auto [made, added] = dataUrls_.try_emplace(url);
    if (added) made->second = SiteIconDataUrl(icon->second);
    return made->second;
}

void TSiteIcons::Want(const std::string& url)
{
    if (url.empty()) return;
    intake_.push_back({{url, {}, {}}, false});
    TakeInLater();
}

void TSiteIcons::WantFavorites(std::vector<TFavoriteIcon>&& favorites)
{
    if (favorites.empty()) return;
    for (TFavoriteIcon& favorite : favorites) intake_.push_back({std::move(favorite), true});
    TakeInLater();
}

void TSiteIcons::TakeInLater()
{
    // One turn serves everything noted before it runs.
    if (intakeAsked_) return;
    intakeAsked_ = true;
    // What the first page does not need keeps out of its way.
    if (!firstPagePast_)
        AfterFirstPage([this] {
            firstPagePast_ = true;
            TakeIn();
        });
    else
        Glib::signal_idle().connect_once([this] { TakeIn(); }, Glib::PRIORITY_LOW);
}

void TSiteIcons::TakeIn()
{
    // Cleared first, or the TakeInLater below would take a turn as still asked for and the rest
    // would stay behind.
    intakeAsked_ = false;
    // A few at a time: a tree of thousands keeps the program answering.
    const std::size_t end = std::min(intake_.size(), intakeDone_ + kTakenInAtOnce);
    // With 1200 pages noted, the turns end at 500, 1000 and 1200. The list is emptied only after
    // the last, and pages noted meanwhile join its end.
    for (; intakeDone_ < end; ++intakeDone_) {
        TFavoriteIcon& page = intake_[intakeDone_].page;
        if (page.url.empty()) continue;
        // Recorded even for an address already asked for, since a look-up under way reads it when
        // the engine has no icon.
        if (intake_[intakeDone_].favorite) {
            if (page.iconFile.empty())
                declared_.erase(page.url);
            else
                declared_[page.url] = Declared{std::move(page.iconFile), std::move(page.iconIndex)};
        }
        if (asked_.insert(page.url).second) waiting_.push_back(std::move(page.url));
    }
    if (intakeDone_ == intake_.size()) {
        intake_.clear();
        intakeDone_ = 0;
    } else {
        TakeInLater();
    }
    Pump();
}

void TSiteIcons::Learn(const std::string& url, SiteIcon icon)
{
    if (url.empty() || !icon) return;
    // Keeps a later Want from looking up a page whose icon is already here.
    asked_.insert(url);
    Arrived(url, std::move(icon));
}

void TSiteIcons::Listen(const void* client, std::function<void(const std::string& url)> changed)
{
    listeners_.push_back({client, std::move(changed)});
}

void TSiteIcons::Unlisten(const void* client)
{
    std::erase_if(listeners_, [client](const Listener& l) { return l.client == client; });
}

void TSiteIcons::Pump()
{
    // Addresses beyond the limit wait until the callback in Ask ends a look-up and calls Pump
    // again.
    while (firstPagePast_ && inFlight_ < kAtOnce && !waiting_.empty()) {
        std::string url = std::move(waiting_.front());
        waiting_.pop_front();
        Ask(url);
    }
}

void TSiteIcons::Ask(const std::string& url)
{
    WebKitWebContext* context = SharedWebContext();
    WebKitFaviconDatabase* database = webkit_web_context_get_favicon_database(context);
    if (!watching_ && database) {
        watching_ = true;
        // A page that gives a new icon is asked for again, where it is wanted.
        g_signal_connect(database, "favicon-changed", G_CALLBACK(+[](WebKitFaviconDatabase*, const char* page,
                                                                     const char*, gpointer data) {
            auto* self = static_cast<TSiteIcons*>(data);
            if (!page || !self->asked_.count(page)) return;
            // TakeIn passes over addresses in asked_, so the page must leave it to be looked up
            // again; the old icon shows until the new one comes.
            self->asked_.erase(page);
            self->Want(page);
        }), this);
    }
    if (!database) {
        AskDeclared(url);
        return;
    }
    ++inFlight_;
    struct Asking {
        TSiteIcons* self;
        std::string url;
    };
    webkit_favicon_database_get_favicon(
        database, url.c_str(), nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<Asking> asking(static_cast<Asking*>(data));
            TSiteIcons& self = *asking->self;
            // Counted off whether or not an icon was found, so that the Pump below can fill the
            // place.
            --self.inFlight_;
            cairo_surface_t* picture =
                webkit_favicon_database_get_favicon_finish(WEBKIT_FAVICON_DATABASE(source), result, nullptr);
            if (picture) {
                self.Arrived(asking->url, SiteIconAtScale(picture, ScreenScale()));
                cairo_surface_destroy(picture);
            } else {
                self.AskDeclared(asking->url);
            }
            self.Pump();
        },
        new Asking{this, url});
}

void TSiteIcons::AskDeclared(const std::string& url)
{
    const auto it = declared_.find(url);
    if (it == declared_.end()) return;
    // The address is captured by value, as the caller's string may be gone before the icon comes.
    LoadShortcutIcon(it->second.iconFile, it->second.iconIndex, ScreenScale(), [this, url](SiteIcon icon) {
        // The page's own icon, come meanwhile, wins.
        if (icon && !icons_.count(url)) Arrived(url, std::move(icon));
    });
}

void TSiteIcons::Arrived(const std::string& url, SiteIcon icon)
{
    if (!icon) return;
    icons_[url] = std::move(icon);
    // Erased before the listeners run, so that FindDataUrl gives them the new icon.
    dataUrls_.erase(url);
    // Copied because a listener may call Listen or Unlisten, which would change listeners_ in the
    // middle of the round.
    std::vector<std::function<void(const std::string&)>> changed;
    changed.reserve(listeners_.size());
    for (const Listener& l : listeners_) changed.push_back(l.changed);
    Notify(changed, url);
}
