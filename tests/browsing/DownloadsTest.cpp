// Downloads as a user meets them, with the real engine, a local server that
// sends a file slowly and real input under a window manager: a download
// outlives the tab it started in, and its end, or its failure, shows on the
// status line wherever the user is and on the desktop; closing the window
// while one is on its way asks first, and "no" keeps both.
#include <gtest/gtest.h>

#include "platform/vcl/Application.h"
#include "platform/web/WebBrowserDownload.h"
#include "support/BrowsingFixture.h"
#include "support/Dialogs.h"
#include "support/HttpServer.h"
#include "support/RealInput.h"
#include "support/WaitUntil.h"
#include "support/WindowManager.h"

using namespace test;

namespace {

constexpr size_t kFileBytes = 300 * 1024, kSentAtOnce = 100 * 1024;

class Downloads : public BrowsingTest {
protected:
    void SetUp() override
    {
        BrowsingTest::SetUp();
        if (IsSkipped()) return;
        for (size_t i = 0; i < kFileBytes; ++i) file_[i] = static_cast<char>(i * 7 % 251);
        server = std::make_unique<HttpServer>(std::map<std::string, HttpResponse>{
            {"/page", HttpResponse::Html("<title>page</title><body style='margin:0'>"
                                         "<a href='/file' style='display:block;height:100px'>file</a>")},
            {"/other", HttpResponse::Html("<title>other</title>")},
            {"/file", HttpResponse{"application/octet-stream", file_, 200,
                                   {{"Content-Disposition", "attachment; filename=\"report.bin\""}}}},
        });
        server->Hold("/file", kSentAtOnce);
        TWebBrowserDownload::SaveAsSink = [this](const std::string&, const std::string& name) {
            return (saved.Path() / name).string();
        };
        Application().NotificationSink = [this](const std::string& title, const std::string& body) {
            notified.push_back(title + ": " + body);
        };
    }
    void TearDown() override
    {
        TWebBrowserDownload::CancelAll();
        TWebBrowserDownload::SaveAsSink = nullptr;
        Application().NotificationSink = nullptr;
        Application().ConfirmSink = nullptr;
        BrowsingTest::TearDown();
    }

    // A shown window with a tab on another page and one on the link's page,
    // whose link is clicked: the file is on its way, and says so.
    TIEWindow* StartDownload()
    {
        OpenForm(true);
        TIEWindow* other = NewTab(server->Url("/other"));
        EXPECT_TRUE(WaitPage(other, server->Url("/other"), "other"));
        TIEWindow* page = NewTab(server->Url("/page"));
        EXPECT_TRUE(WaitPage(page, server->Url("/page"), "page"));
        ClickAt(*page, 30, 50);
        EXPECT_TRUE(WaitUntil([&] { return Status().rfind("ダウンロード中: report.bin (", 0) == 0; }, kPageTimeout))
            << Status();
        EXPECT_EQ(TWebBrowserDownload::Running(), 1);
        return page;
    }
    std::string Status() const { return form->Label2->Caption(); }
    std::string SavedPath() const { return (saved.Path() / "report.bin").string(); }

    WindowManager wm;
    std::unique_ptr<HttpServer> server;
    TempDir saved;
    std::vector<std::string> notified;

private:
    std::string file_ = std::string(kFileBytes, '\0');
};

TEST_F(Downloads, ADownloadOutlivesItsTabAndItsEndShowsWhereverTheUserIs)
{
    REQUIRE_WINDOW_MANAGER(wm);
    TIEWindow* page = StartDownload();
    ASSERT_FALSE(HasFailure());
    ClickAt(*TabOf(page), 90, 10);
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(form->TabCount, 1);

    server->Release("/file");
    const std::string done = "ダウンロードが完了しました: " + SavedPath();
    EXPECT_TRUE(WaitUntil([&] { return Status() == done; }, kPageTimeout)) << Status();
    EXPECT_EQ(ReadFile(SavedPath()).size(), kFileBytes);
    EXPECT_EQ(notified, std::vector<std::string>{done});
    EXPECT_EQ(TWebBrowserDownload::Running(), 0);
}

TEST_F(Downloads, AFailedDownloadSaysSoWhereverTheUserIs)
{
    REQUIRE_WINDOW_MANAGER(wm);
    StartDownload();
    ASSERT_FALSE(HasFailure());
    ClickAt(*form->TabList[0], 20, 10);
    // The server goes with the connection, a third of the file sent.
    server.reset();
    EXPECT_TRUE(WaitUntil([&] { return Status().rfind("ダウンロードに失敗しました: report.bin (", 0) == 0; }, kPageTimeout))
        << Status();
    ASSERT_EQ(notified.size(), 1u);
    EXPECT_EQ(notified[0].rfind("ダウンロードに失敗しました: report.bin (", 0), 0u) << notified[0];
    EXPECT_EQ(form->ActiveView(), form->ViewList[0]);
    // A third of the file is no file.
    EXPECT_FALSE(fs::exists(SavedPath()));
}

// "No" with the real pointer, in the real question box: the window and the
// download stay. Then the window closes without asking.
TEST_F(Downloads, ClosingTheWindowDuringADownloadAsksAndNoKeepsBoth)
{
    REQUIRE_WINDOW_MANAGER(wm);
    StartDownload();
    ASSERT_FALSE(HasFailure());
    std::vector<std::string> captions;
    ClickDialogButtonWhenShown("いいえ", &captions);
    ClickAt(*form->CloseButton, 9, 3);
    EXPECT_EQ(captions, (std::vector<std::string>{"はい", "いいえ"}));
    EXPECT_FALSE(Application().Terminated());
    EXPECT_TRUE(form->Window().get_visible());
    EXPECT_EQ(TWebBrowserDownload::Running(), 1);

    server->Release("/file");
    EXPECT_TRUE(WaitUntil([&] { return TWebBrowserDownload::Running() == 0; }, kPageTimeout));
    EXPECT_EQ(ReadFile(SavedPath()).size(), kFileBytes);
    Application().ConfirmSink = [](const std::string&, const std::string& text) {
        ADD_FAILURE() << "asked " << text;
        return false;
    };
    ClickAt(*form->CloseButton, 9, 3);
    EXPECT_TRUE(Application().Terminated());
}

// "Yes" ends the download, and what it saved so far, and the program.
TEST_F(Downloads, ClosingTheWindowDuringADownloadAndSayingYesEndsBoth)
{
    REQUIRE_WINDOW_MANAGER(wm);
    StartDownload();
    ASSERT_FALSE(HasFailure());
    std::vector<Box> questions;
    Application().ConfirmSink = [&](const std::string& caption, const std::string& text) {
        questions.push_back({caption, text});
        return true;
    };
    ClickAt(*form->CloseButton, 9, 3);
    EXPECT_EQ(questions, (std::vector<Box>{{"Vornix", "ダウンロード中のファイルがあります。終了しますか?"}}));
    EXPECT_TRUE(Application().Terminated());
    EXPECT_TRUE(WaitUntil([&] { return TWebBrowserDownload::Running() == 0; }, kPageTimeout));
    Pump(300);
    EXPECT_FALSE(fs::exists(SavedPath()));
    EXPECT_TRUE(notified.empty());
}

}  // namespace
