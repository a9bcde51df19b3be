#include "options/Clearables.h"

#include <memory>

#include "platform/base/Error.h"
#include "platform/store/DownloadStore.h"
#include "platform/store/HistoryStore.h"
#include "platform/store/LoginStore.h"
#include "platform/store/SitePermissions.h"
#include "platform/vcl/Application.h"
#include "platform/web/SiteIcons.h"
#include "platform/web/WebContext.h"
#include "platform/web/WebData.h"

namespace {

using Done = std::function<void(const std::string& error)>;

// Clears what a store of our own keeps, reporting its error.
void Now(const std::function<void()>& clear, const Done& done)
{
    try {
        clear();
    } catch (const Exception& e) {
        return done(e.Message());
    }
    done("");
}

// The history's database, which a running Vornix reads again at once; one
// store for the program, opened for the first clearing.
void ClearHistory(Done done)
{
    static std::unique_ptr<THistoryStore> store;
    if (!store) {
        store = std::make_unique<THistoryStore>(HistoryFile());
        store->OnMessage = [](const std::string& message) { Application().MessageBox(message, Application().Title); };
    }
    // What the engine recorded of the sites, and the database.
    auto pending = std::make_shared<int>(2);
    auto errors = std::make_shared<std::string>();
    const auto one = [done, pending, errors](const std::string& error) {
        if (!error.empty()) *errors += (errors->empty() ? "" : "\n") + error;
        if (--*pending == 0) done(*errors);
    };
    ClearSharedWebData(kWebHistory, one);
    store->Clear(one);
}

}  // namespace

const std::vector<TClearable>& Clearables()
{
    static const std::vector<TClearable> clearables = {
        {"cookies", "Cookie と Web サイト データ(_O)", "Cookie と Web サイト データ", true, nullptr,
         [](Done done) { ClearSharedWebData(kWebCookies, std::move(done)); }},
        {"cache", "インターネット一時ファイル (キャッシュ)(_T)", "キャッシュ", true, nullptr,
         [](Done done) { ClearSharedWebData(kWebCache, std::move(done)); }},
        {"history", "履歴(_H)", "履歴", true, nullptr, ClearHistory},
        {"site-permissions", "サイトごとの許可 (ポップアップなど)(_P)", "サイトごとの許可", false, nullptr,
         [](Done done) {
             Now([] {
                 TSitePermissions permissions = SitePermissions();
                 for (const auto& [origin, answers] : permissions.All()) permissions.Reset(origin);
             }, done);
         }},
        {"downloads", "ダウンロードの一覧(_L)", "ダウンロードの一覧", false, nullptr,
         [](Done done) {
             // A running Vornix follows the file, keeping what is on its way.
             Now([] { TDownloadStore(DownloadListFile()).Clear(); }, done);
         }},
        {"logins", "保存したログイン情報(_W)", "保存したログイン情報", false,
         "保存したログイン情報 (パスワード) も削除しますか?\n削除したログイン情報は元に戻せません。",
         [](Done done) { Now([] { TLoginStore::Forget(""); }, done); }},
        {"site-icons", "サイトのアイコン(_I)", "サイトのアイコン", false, nullptr,
         [](Done done) {
             ClearSiteIconRecords(SharedWebContext());
             done("");
         }},
    };
    return clearables;
}
