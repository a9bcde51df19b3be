/*
 * Turns filter list files into named filters for the web engine and decides for each address
 * whether they apply. Start sets both going: it installs Wanted as the test for an address and
 * hands over a job in which FindLists picks the files and MakeFilters converts them through
 * ConvertList. The on/off setting and the answers for sites play no part in that job, so changing
 * them needs no new conversion. SiteOf yields the key under which a site's answer is stored and
 * looked up.
 */
#include "browsing/ContentBlocking.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <glibmm/fileutils.h>

#include "platform/web/ContentFilters.h"
#include "platform/store/Registry.h"
#include "platform/store/SitePermissions.h"
#include "platform/web/WebBrowser.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kEnabledValue = "Enabled";
constexpr const char* kListFiles[][2] = {{"easylist", "easylist.txt"}, {"easyprivacy", "easyprivacy.txt"}};
// Also the mark by which ConvertList and MakeFilters tell the user's list from the packaged ones.
constexpr const char* kUserList = "user";
// A site's answer in the user's site permissions: allowed, its ads are
// not blocked.
constexpr const char* kAdsPermission = "ads";

std::string ReadList(const std::string& file)
{
    try {
        return Glib::file_get_contents(file);
    } catch (const Glib::Error&) {
        return "";  // gone or unreadable: no rules of it
    }
}

bool IsFile(const std::string& path)
{
    // With an error code, a missing or unreachable path gives false instead of an exception.
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The exceptions of a list's text, one a line.
std::string ExceptionLines(const std::string& text)
{
    std::string lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + from, end - from);
        // A network exception starts with "@@", but a hiding exception may have its domains first,
        // as in "a.com#@#.banner", so that mark is sought in the whole line.
        if (line.substr(0, 2) == "@@" || line.find("#@#") != std::string_view::npos) {
            lines.append(line);
            lines += '\n';
        }
        from = end + 1;
    }
    return lines;
}

}  // namespace

std::vector<TContentBlocking::List> TContentBlocking::FindLists(const std::vector<std::string>& packageFolders,
                                                                const std::string& userFolder)
{
    std::vector<List> lists;
    for (const std::string& folder : packageFolders) {
        for (const auto& [name, file] : kListFiles)
            if (IsFile(folder + "/" + file)) lists.push_back({name, {folder + "/" + file}});
        // The first folder with either file wins, so lists of two packages are never mixed, even
        // if that folder has only one of them.
        if (!lists.empty()) break;
    }
    List user{kUserList, {}};
    std::error_code error;
    // A missing folder sets the error at once and the loop is skipped; an error midway keeps the
    // files found so far.
    for (fs::directory_iterator it(userFolder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name[0] != '.' && IsFile(it->path().string())) user.files.push_back(it->path().string());
    }
    // Directory order is unspecified; sorting keeps the order of the rules, and so their split
    // into parts, the same from one start to the next.
    std::sort(user.files.begin(), user.files.end());
    if (!user.files.empty()) lists.push_back(std::move(user));
    return lists;
}

TContentFilterRules::Converted TContentBlocking::ConvertList(const List& list, const std::vector<std::string>& userFiles)
{
    TContentFilterRules rules;
    for (const std::string& file : list.files) rules.AddList(ReadList(file));
    // The user's own list was read whole above, exceptions included.
    if (list.name != kUserList)
        for (const std::string& file : userFiles) rules.AddList(ExceptionLines(ReadList(file)));
    return rules.Convert(kRulesPerFilter);
}

std::string TContentBlocking::UserListFolder() { return UserDataDir() + "/filters"; }
std::string TContentBlocking::FilterStoreFolder() { return UserCacheDir() + "/ContentFilters"; }

std::vector<TContentFilterSource> TContentBlocking::MakeFilters(const std::vector<List>& lists)
{
    const auto user = std::find_if(lists.begin(), lists.end(), [](const List& l) { return l.name == kUserList; });
    const std::vector<std::string> userFiles = user == lists.end() ? std::vector<std::string>{} : user->files;
    std::vector<TContentFilterSource> sources;
    for (const List& list : lists) {
        TContentFilterRules::Converted converted = ConvertList(list, userFiles);
        // Convert returns a part, "[]", even when there are no rules, so the count of rules
        // decides here, not the number of parts.
        if (!converted.made) continue;
        // 45,000 blocking and hiding rules make three parts of 20,000, 20,000 and 5,000, numbered
        // from 1.
        for (std::size_t i = 0; i < converted.parts.size(); ++i)
            sources.push_back({list.name + "-" + std::to_string(i + 1), std::move(converted.parts[i])});
    }
    return sources;
}

void TContentBlocking::Start()
{
    ContentFilterWanted = Wanted;
    // The folders are captured by value, so the job does not read the changeable
    // PackageListFolders from another thread.
    PrepareContentFilters(
        FilterStoreFolder(),
        [userFolder = UserListFolder(), folders = PackageListFolders] {
            return MakeFilters(FindLists(folders, userFolder));
        },
        [](const std::vector<TContentFilterOutcome>& outcomes) {
            for (const TContentFilterOutcome& outcome : outcomes)
                if (!outcome.loaded)
                    std::fprintf(stderr, "Content filter %s: %s\n", outcome.name.c_str(), outcome.error.c_str());
        });
}

bool TContentBlocking::Enabled()
{
    TRegistry registry;
    // A missing key means on, as does any value but "0".
    return !registry.OpenKeyReadOnly(kContentBlockingKey) || registry.ReadString(kEnabledValue) != "0";
}

void TContentBlocking::SetEnabled(bool enabled)
{
    TRegistry registry;
    registry.OpenKey(kContentBlockingKey, true);
    registry.WriteString(kEnabledValue, enabled ? "1" : "0");
}

std::string TContentBlocking::SiteOf(const std::string& url)
{
    // Only web pages are blocked, so only they have a site to unblock.
    std::string start = url.substr(0, 8);
    for (char& c : start)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool web = start.rfind("http://", 0) == 0 || start == "https://";
    return web ? TWebBrowser::OriginOf(url) : "";
}

std::vector<std::string> TContentBlocking::UnblockedSites()
{
    std::vector<std::string> sites;
    // An answer can also be a refusal; such a site stays blocked and is not listed.
    for (const auto& [origin, answers] : SitePermissions().All())
        if (const auto ads = answers.find(kAdsPermission); ads != answers.end() && ads->second) sites.push_back(origin);
    return sites;
}

bool TContentBlocking::SiteUnblocked(const std::string& site)
{
    return !site.empty() && SitePermissions().Allowed(site, kAdsPermission);
}

void TContentBlocking::SetSiteUnblocked(const std::string& site, bool unblocked)
{
    // Nothing is written when the answer would not change.
    if (site.empty() || SiteUnblocked(site) == unblocked) return;
    SitePermissions().Set(site, kAdsPermission, unblocked);
}

// An address that is not http or https has the site "", which never counts as unblocked, so the
// setting alone decides.
bool TContentBlocking::Wanted(const std::string& url) { return Enabled() && !SiteUnblocked(SiteOf(url)); }
