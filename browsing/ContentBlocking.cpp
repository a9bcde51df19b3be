#include "browsing/ContentBlocking.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <glibmm/fileutils.h>

#include "platform/web/ContentFilters.h"
#include "platform/store/IniFile.h"
#include "platform/store/Registry.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kEnabledValue = "Enabled";
constexpr const char* kListFiles[][2] = {{"easylist", "easylist.txt"}, {"easyprivacy", "easyprivacy.txt"}};
constexpr const char* kUserList = "user";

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
        if (line.substr(0, 2) == "@@" || line.find("#@#") != std::string_view::npos) {
            lines.append(line);
            lines += '\n';
        }
        from = end + 1;
    }
    return lines;
}

std::string SitesText(const std::vector<std::string>& sites)
{
    std::string text;
    for (const std::string& site : sites) text += site + "\n";
    return text;
}

}  // namespace

std::vector<TContentBlocking::List> TContentBlocking::FindLists(const std::vector<std::string>& packageFolders,
                                                                const std::string& userFolder)
{
    std::vector<List> lists;
    for (const std::string& folder : packageFolders) {
        for (const auto& [name, file] : kListFiles)
            if (IsFile(folder + "/" + file)) lists.push_back({name, {folder + "/" + file}});
        if (!lists.empty()) break;
    }
    List user{kUserList, {}};
    std::error_code error;
    for (fs::directory_iterator it(userFolder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name[0] != '.' && IsFile(it->path().string())) user.files.push_back(it->path().string());
    }
    std::sort(user.files.begin(), user.files.end());
    if (!user.files.empty()) lists.push_back(std::move(user));
    return lists;
}

TContentFilterRules::Converted TContentBlocking::ConvertList(const List& list, const std::vector<std::string>& userFiles)
{
    TContentFilterRules rules;
    for (const std::string& file : list.files) rules.AddList(ReadList(file));
    if (list.name != kUserList)
        for (const std::string& file : userFiles) rules.AddList(ExceptionLines(ReadList(file)));
    return rules.Convert(kRulesPerFilter);
}

std::string TContentBlocking::UserListFolder() { return UserDataDir() + "/filters"; }
std::string TContentBlocking::FilterStoreFolder() { return UserCacheDir() + "/ContentFilters"; }
std::string TContentBlocking::UnblockedSitesFile() { return UserDataDir() + "/unblocked-sites"; }

std::vector<TContentFilterSource> TContentBlocking::MakeFilters(const std::vector<List>& lists)
{
    const auto user = std::find_if(lists.begin(), lists.end(), [](const List& l) { return l.name == kUserList; });
    const std::vector<std::string> userFiles = user == lists.end() ? std::vector<std::string>{} : user->files;
    std::vector<TContentFilterSource> sources;
    for (const List& list : lists) {
        TContentFilterRules::Converted converted = ConvertList(list, userFiles);
        if (!converted.made) continue;
        for (std::size_t i = 0; i < converted.parts.size(); ++i)
            sources.push_back({list.name + "-" + std::to_string(i + 1), std::move(converted.parts[i])});
    }
    return sources;
}

void TContentBlocking::Start()
{
    ContentFilterWanted = Wanted;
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
    const std::size_t scheme = url.find("://");
    const std::string name = scheme == std::string::npos ? "" : url.substr(0, scheme);
    if (name != "http" && name != "https" && name != "HTTP" && name != "HTTPS") return "";
    const std::size_t start = scheme + 3;
    const std::size_t end = std::min(url.find_first_of("/?#", start), url.size());
    std::string host = url.substr(start, end - start);
    if (const std::size_t at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
    // A port follows the host's last colon, unless the colon is within an
    // IPv6 address's brackets.
    if (const std::size_t colon = host.rfind(':'); colon != std::string::npos && host.find(']', colon) == std::string::npos)
        host.erase(colon);
    for (char& c : host)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return host;
}

std::vector<std::string> TContentBlocking::UnblockedSites()
{
    std::vector<std::string> sites;
    const std::string text = ReadList(UnblockedSitesFile());
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string site = text.substr(from, end - from);
        if (!site.empty() && site.back() == '\r') site.pop_back();
        if (!site.empty() && std::find(sites.begin(), sites.end(), site) == sites.end()) sites.push_back(site);
        from = end + 1;
    }
    return sites;
}

bool TContentBlocking::SiteUnblocked(const std::string& site)
{
    const std::vector<std::string> sites = UnblockedSites();
    return !site.empty() && std::find(sites.begin(), sites.end(), site) != sites.end();
}

void TContentBlocking::SetSiteUnblocked(const std::string& site, bool unblocked)
{
    if (site.empty() || site.find_first_of("\r\n") != std::string::npos) return;
    std::vector<std::string> sites = UnblockedSites();
    const auto found = std::find(sites.begin(), sites.end(), site);
    if ((found != sites.end()) == unblocked) return;
    if (unblocked)
        sites.push_back(site);
    else
        sites.erase(found);
    std::error_code error;
    if (fs::create_directories(UserDataDir(), error)) fs::permissions(UserDataDir(), fs::perms::owner_all, error);
    SaveFileAtomically(UnblockedSitesFile(), SitesText(sites), 0600);
}

bool TContentBlocking::Wanted(const std::string& url) { return Enabled() && !SiteUnblocked(SiteOf(url)); }
