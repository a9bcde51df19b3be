// Downloads as a user meets them, with the real engine, a local server that
// sends a file slowly and real input under a window manager: a download
// outlives the tab it started in, and its end, or its failure, shows on the
// status line wherever the user is and on the desktop; closing the window
// while one is on its way asks first, and "no" keeps both.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <gtkmm/button.h>
#include <gtkmm/window.h>

#include "browsing/DownloadsWindow.h"
#include "platform/store/DownloadStore.h"
#include "platform/store/Registry.h"
#include "platform/vcl/Application.h"
#include "platform/web/WebBrowserDownload.h"
#include "support/BrowsingFixture.h"
#include "support/Dialogs.h"
#include "support/HttpServer.h"
#include "support/RealInput.h"
#include "support/WaitUntil.h"
#include "support/Widgets.h"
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
                                         "<a href='/file' style='display:block;height:100px'>file</a>"
                                         "<a href='/file' target=_blank style='display:block;height:100px'>new</a>")},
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

// A link that opens a new tab, or a middle click, and whose answer is a
// download leaves no blank tab: the page it came from is active again.
TEST_F(Downloads, ADownloadOpensNoTab)
{
    REQUIRE_WINDOW_MANAGER(wm);
    OpenForm(true);
    TIEWindow* page = NewTab(server->Url("/page"));
    ASSERT_TRUE(WaitPage(page, server->Url("/page"), "page"));
    server->Release("/file");
    const struct {
        const char* what;
        int y;
        unsigned button;
    } clicks[] = {{"a link to a new window", 150, 1}, {"a middle click", 50, 2}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.what);
        const int before = TWebBrowserDownload::Running();
        fs::remove(SavedPath());
        ClickAt(*page, 30, c.y, c.button);
        EXPECT_TRUE(WaitUntil([&] { return fs::exists(SavedPath()) && TWebBrowserDownload::Running() == before; },
                              kPageTimeout));
        EXPECT_TRUE(WaitUntil([&] { return form->TabCount == 1; }, kPageTimeout)) << form->TabCount;
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(form->ActiveView(), page);
        EXPECT_EQ(ReadFile(SavedPath()).size(), kFileBytes);
    }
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

// The desktop's opener for the test: a program of the test's own, the
// default for downloaded files and folders, that writes down what it was
// given.
class DownloadsWindowTest : public Downloads {
protected:
    void SetUp() override
    {
        Downloads::SetUp();
        if (IsSkipped()) return;
        const fs::path data = getenv("XDG_DATA_HOME"), config = getenv("XDG_CONFIG_HOME");
        const fs::path recorder = dir.Path() / "recorder.sh";
        WriteFile(recorder, "#!/bin/sh\necho \"$1\" >> '" + Opened() + "'\n");
        fs::permissions(recorder, fs::perms::owner_all);
        WriteFile(data / "applications/recorder.desktop",
                  "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + recorder.string() +
                      " %f\nMimeType=application/octet-stream;inode/directory;\n");
        WriteFile(config / "mimeapps.list",
                  "[Default Applications]\napplication/octet-stream=recorder.desktop\n"
                  "inode/directory=recorder.desktop\n");
    }
    std::string Opened() const { return (dir.Path() / "opened").string(); }
    std::string OpenedText() const { return fs::exists(Opened()) ? ReadFile(Opened()) : ""; }

    TDownloadsWindow* Window() const { return form->DownloadsWindow; }
    const TDownloadEntry& Entry() const { return TDownloadStore::Shared().Entries().front(); }
    // The first row's text in the list's column `column`.
    std::string Shown(int column) const
    {
        Gtk::TreeView& list = Window()->List();
        auto row = list.get_model()->children().begin();
        Glib::ustring text;
        row->get_value(column, text);
        return text;
    }
    // A click with the real pointer on the first row, then on a button.
    void ClickRow()
    {
        Gtk::TreeView& list = Window()->List();
        Gdk::Rectangle cell;
        list.get_cell_area(Gtk::TreePath("0"), *list.get_column(0), cell);
        int x = 0, y = 0;
        list.convert_bin_window_to_widget_coords(cell.get_x() + 10, cell.get_y() + cell.get_height() / 2, x, y);
        const TPoint at = ScreenPos(list, x, y);
        MovePointer(at.X, at.Y);
        PressButton();
        ReleaseButton();
        SettleInput();
        WaitOutDoubleClick();
    }
    void ClickButton(const std::string& name)
    {
        auto* button = Named<Gtk::Button>(Window()->Window(), name);
        ASSERT_TRUE(button) << name;
        ASSERT_TRUE(button->get_sensitive()) << name;
        const TPoint at = ScreenPos(*button, button->get_allocated_width() / 2, button->get_allocated_height() / 2);
        MovePointer(at.X, at.Y);
        PressButton();
        ReleaseButton();
        SettleInput();
    }
};

// Through the window with the real pointer: a download on its way shows its
// site and progress, is cancelled, retried from the start, opened by the
// desktop's program, and taken off the list; the list on disk follows.
TEST_F(DownloadsWindowTest, ADownloadIsCancelledRetriedOpenedAndRemoved)
{
    REQUIRE_WINDOW_MANAGER(wm);
    StartDownload();
    ASSERT_FALSE(HasFailure());
    // Starting shows the window; the page keeps the focus.
    ASSERT_TRUE(WaitUntil([&] { return Window() && Window()->Window().get_mapped(); }, kPageTimeout));
    EXPECT_TRUE(form->Window().has_toplevel_focus());
    const std::string site = "127.0.0.1:" + std::to_string(server->Port());
    EXPECT_TRUE(WaitUntil([&] { return Shown(3) == "100 KB / 300 KB"; }, kPageTimeout)) << Shown(3);
    EXPECT_EQ(Shown(1), "report.bin");
    EXPECT_EQ(Shown(2), site);
    EXPECT_EQ(Shown(5).rfind("ダウンロード中", 0), 0u) << Shown(5);

    ClickRow();
    ClickButton("cancel");
    EXPECT_TRUE(WaitUntil([&] { return Entry().state == TDownloadEntry::State::Cancelled; }, kPageTimeout));
    EXPECT_EQ(Shown(5), "キャンセルしました");
    EXPECT_FALSE(fs::exists(SavedPath()));

    const int hits = server->Hits("/file");
    ClickButton("retry");
    EXPECT_TRUE(WaitUntil([&] { return server->Hits("/file") == hits + 1; }, kPageTimeout));
    EXPECT_TRUE(WaitUntil([&] { return Entry().state == TDownloadEntry::State::Running; }, kPageTimeout));
    server->Release("/file");
    EXPECT_TRUE(WaitUntil([&] { return Shown(5) == "完了"; }, kPageTimeout)) << Shown(5);
    EXPECT_EQ(TDownloadStore::Shared().Entries().size(), 1u) << "the retry is the same entry";
    EXPECT_EQ(ReadFile(SavedPath()).size(), kFileBytes);

    ClickButton("open");
    EXPECT_TRUE(WaitUntil([&] { return OpenedText() == SavedPath() + "\n"; }, kPageTimeout)) << OpenedText();
    ClickButton("open-folder");
    EXPECT_TRUE(WaitUntil([&] { return OpenedText() == SavedPath() + "\n" + saved.Path().string() + "\n"; },
                          kPageTimeout))
        << OpenedText();

    // The list on disk, the user's alone.
    struct stat st {};
    ASSERT_EQ(stat(DownloadListFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(ReadFile(DownloadListFile()).find("Path=" + SavedPath()), std::string::npos);
    ClickButton("remove");
    EXPECT_TRUE(TDownloadStore::Shared().Entries().empty());
    EXPECT_EQ(Window()->List().get_model()->children().size(), 0u);
    EXPECT_TRUE(fs::exists(SavedPath())) << "the file stays";
    EXPECT_EQ(ReadFile(DownloadListFile()).find("report.bin"), std::string::npos);
}

// Ctrl+J and the command menu show the window; with 短い通知 chosen, a
// download starts with a notice on the desktop and no window.
TEST_F(DownloadsWindowTest, CtrlJAndTheMenuShowTheWindowAndTheNoticeReplacesIt)
{
    REQUIRE_WINDOW_MANAGER(wm);
    WriteDownloadStart(TDownloadStart::Notice);
    StartDownload();
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(WaitUntil([&] { return !notified.empty(); }, kPageTimeout));
    EXPECT_EQ(notified, std::vector<std::string>{"ダウンロードを開始しました: report.bin\n一覧は Ctrl+J で表示します。"});
    Pump(300);
    EXPECT_FALSE(Window() && Window()->Window().get_visible());

    form->Window().present();
    PressKeys("ctrl+j");
    ASSERT_TRUE(WaitUntil([&] { return Window() && Window()->Window().get_mapped(); }, kPageTimeout));
    EXPECT_EQ(Shown(1), "report.bin");
    Window()->Close();
    ASSERT_TRUE(WaitUntil([&] { return !Window()->Window().get_visible(); }, kPageTimeout));
    ASSERT_TRUE(ChooseCommand({"ダウンロード(&D)"}));
    EXPECT_TRUE(WaitUntil([&] { return Window()->Window().get_mapped(); }, kPageTimeout));
}

}  // namespace
