// The downloads in the main window: the downloads window (command menu,
// Ctrl+J), and what starting a download shows.
#include "app/MAIN.h"
#include "browsing/DownloadsWindow.h"
#include "platform/vcl/Application.h"
#include "platform/web/WebBrowserDownload.h"

void TMainForm::BindDownloadHandlers()
{
    J1->OnClick = [this](TObject* s) { J1Click(s); };
    TWebBrowserDownload::OnStarted = [this](int id) { DownloadStarted(id); };
    TDownloadStore::Shared().OnMessage = [](const std::string& message) {
        Application().MessageBox(message, Application().Title);
    };
}

void TMainForm::J1Click(TObject*) { ShowDownloads(); }

void TMainForm::ShowDownloads()
{
    if (!DownloadsWindow) DownloadsWindow = Create<TDownloadsWindow>(this, TDownloadStore::Shared());
    DownloadsWindow->ShowDownloads();
}

void TMainForm::DownloadStarted(int id)
{
    if (ReadDownloadStart() == TDownloadStart::Notice) {
        const TDownloadEntry* entry = TDownloadStore::Shared().Find(id);
        Application().Notify("download-start-" + std::to_string(id), "ダウンロードを開始しました",
                             (entry ? entry->name + "\n" : std::string()) + "一覧は Ctrl+J で表示します。");
        return;
    }
    if (!DownloadsWindow) DownloadsWindow = Create<TDownloadsWindow>(this, TDownloadStore::Shared());
    // Shown beside the page, which keeps the focus.
    DownloadsWindow->ShowDownloads(false);
}
