/*
 * Saves pages as shortcuts in a newly made favorites folder and returns the sentence to show the
 * user. Keep() picks a free name for the folder, then one for each page, and writes the shortcuts
 * in the order given. An Exception on the way ends the work and becomes the sentence of failure
 * instead of reaching the caller.
 */
#include "browsing/UnopenedTabs.h"

#include <filesystem>

#include "platform/base/Error.h"
#include "platform/store/FavoritesFolder.h"

namespace {
// `base`, or `base (2)`, `base (3)`, ... for the first that `taken` says is free.
template <typename Taken>
std::string FreeName(const std::string& base, Taken taken)
{
    std::string name = base;
    // Counting starts at 2 because the bare name is the first: with "A" and "A (2)" taken, the
    // result is "A (3)".
    for (int n = 2; taken(name); ++n) name = base + " (" + std::to_string(n) + ")";
    return name;
}

std::string Kept(std::size_t count, const std::string& folder)
{
    return "開けなかった " + std::to_string(count) + " 個のタブは、お気に入りのフォルダ「" + folder +
           "」に入れました。";
}

std::string NotKept(std::size_t count, const std::string& reason)
{
    return "開けなかった " + std::to_string(count) + " 個のタブをお気に入りに入れられませんでした。" + reason;
}
}  // namespace

std::string TUnopenedTabs::FolderName(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    return std::string("開けなかったタブ ") + date;
}

std::string TUnopenedTabs::Keep(const std::vector<TSessionTab>& pages)
{
    if (pages.empty()) return {};
    try {
        const TFavoritesFolder favorites = TFavoritesFolder::FromRegistry();
        const std::string folder =
            favorites.CreateFolder("", FreeName(FolderName(std::time(nullptr)), [&](const std::string& name) {
                std::error_code ec;
                // symlink_status does not follow links, so a link whose target is gone still
                // counts as a taken name.
                return std::filesystem::exists(std::filesystem::symlink_status(favorites.Root() + "/" + name, ec));
            }));
        for (const TSessionTab& page : pages) {
            const std::string name = FreeName(TFavoritesFolder::SafeName(page.title.empty() ? page.url : page.title),
                                              [&](const std::string& taken) {
                                                  return favorites.ShortcutExists(folder, taken);
                                              });
            // Written before the next name is chosen, so two pages titled "News" become "News" and
            // "News (2)".
            favorites.WriteShortcut(folder, name, page.url);
        }
        return Kept(pages.size(), folder);
    } catch (const Exception& e) {
        return NotKept(pages.size(), e.Message());
    }
}
