// Tabs that survive, as a user meets them: the build tree's program started
// from a folder of its themes with a fresh home, killed or closed, and
// started again; what it shows is read from its accessible tree, the tabs'
// order and loads from the session file and the pages' server.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <optional>

#include "browsing/UnopenedTabs.h"
#include "desktop/InstalledProgram.h"
#include "platform/store/InternetShortcut.h"
#include "platform/store/SessionFile.h"
#include "support/HttpServer.h"
#include "support/RealInput.h"
#include "support/WaitUntil.h"
#include "support/WebProcesses.h"
#include "support/WindowManager.h"

namespace {

using namespace test;

constexpr int kWait = 60000;
const std::string kProgram = std::string(VORNIX_BINARY_DIR) + "/vornix";
constexpr const char* kStartPageTitle = "Vornix スタートページ";

class SessionRestore : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_DISPLAY();
        ASSERT_TRUE(sandbox.Ready()) << sandbox.Failure();
        sandbox.HoldThemes();
    }

    fs::path SessionPath() const { return sandbox.Home() / ".local/share/vornix/session"; }
    std::optional<TSession> Saved() const
    {
        return fs::exists(SessionPath()) ? DecodeSession(ReadFile(SessionPath())) : std::nullopt;
    }
    // A session of a run that did not close cleanly: the tabs `titles`, each
    // on `page(i)` with no history of its own.
    void WriteSession(const std::vector<std::string>& titles, int active,
                      const std::function<std::string(int)>& page)
    {
        TSession session;
        session.active = active;
        for (size_t i = 0; i < titles.size(); ++i) session.tabs.push_back({page(static_cast<int>(i)), titles[i], ""});
        WriteFile(SessionPath(), EncodeSession(session));
    }
    // The names of the page tabs, in the order the tree lists them.
    static std::vector<std::string> PageTabs(const Lines& tree)
    {
        std::vector<std::string> names;
        for (const std::string& line : tree)
            if (line.rfind("page tab\t", 0) == 0) names.push_back(line.substr(9));
        return names;
    }
    Lines WaitForTabs(pid_t pid, const std::vector<std::string>& titles)
    {
        return sandbox.WaitForAccessible(pid, [&](const Lines& tree) { return PageTabs(tree) == titles; });
    }
    // Waits until the program's window is on the screen and has the focus.
    unsigned long WaitForFocus(pid_t pid)
    {
        const unsigned long window = WaitForWindowOf(pid);
        EXPECT_NE(window, 0u);
        EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == window; }, kWait));
        return window;
    }
    // Closes the program with its close button, as a user does.
    void CloseWindow(pid_t pid, unsigned long window)
    {
        int x = 0, y = 0;
        WindowOrigin(window, x, y);
        MovePointer(x + CaptureWindow(window).width - 21, y + 11);
        PressButton();
        ReleaseButton();
        const ProgramEnd end = sandbox.WaitForEnd(pid, kWait);
        EXPECT_EQ(end.exitCode, 0) << end.errors;
    }
    static int WebProcessCount(pid_t pid) { return static_cast<int>(WebProcessesBelow(pid).size()); }

    // Pages "/a1", "/a2": a link over the whole page to "/b1", "/b2".
    static std::map<std::string, HttpResponse> LinkedPages()
    {
        std::map<std::string, HttpResponse> pages;
        for (const char* n : {"1", "2"}) {
            pages[std::string("/a") + n] = HttpResponse::Html(
                std::string("<title>a") + n + "</title><a href='/b" + n +
                "' style='position:fixed;left:0;top:0;right:0;bottom:0'>next</a>");
            pages[std::string("/b") + n] = HttpResponse::Html(std::string("<title>b") + n + "</title>b");
        }
        return pages;
    }
    // Pages "/p0" to "/p<n-1>", titled "p0" ...
    static std::map<std::string, HttpResponse> NumberedPages(int n)
    {
        std::map<std::string, HttpResponse> pages;
        for (int i = 0; i < n; ++i)
            pages["/p" + std::to_string(i)] = HttpResponse::Html("<title>p" + std::to_string(i) + "</title>");
        return pages;
    }
    static std::vector<std::string> Numbered(int from, int to)
    {
        std::vector<std::string> titles;
        for (int i = from; i < to; ++i) titles.push_back("p" + std::to_string(i));
        return titles;
    }

    ProgramSandbox sandbox;
    WindowManager wm;
};

// Two tabs opened by typing and gone one page further by a click, the
// program killed: started again it shows the three tabs in their order,
// loads the active one alone, whose Back goes where it went before, and the
// start page comes back as the start page.
TEST_F(SessionRestore, AKilledProgramComesBackWithItsTabsInOrderAndTheirHistory)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server(LinkedPages());
    pid_t pid = sandbox.Start(kProgram, {});
    unsigned long window = WaitForFocus(pid);
    WaitForTabs(pid, {kStartPageTitle});
    std::vector<std::string> titles = {kStartPageTitle};
    for (const char* n : {"1", "2"}) {
        PressKeys("ctrl+t");
        SettleInput(200);
        TypeText(server.Url(std::string("/a") + n));
        PressKeys("Return");
        titles.push_back(std::string("a") + n);
        ASSERT_EQ(PageTabs(WaitForTabs(pid, titles)), titles);
        int x = 0, y = 0;
        WindowOrigin(window, x, y);
        const WindowPixels shot = CaptureWindow(window);
        MovePointer(x + shot.width / 2, y + shot.height / 2);
        PressButton();
        ReleaseButton();
        titles.back() = std::string("b") + n;
        ASSERT_EQ(PageTabs(WaitForTabs(pid, titles)), titles);
    }
    // Written within a few seconds of the last change.
    ASSERT_TRUE(WaitUntil([&] { const auto s = Saved(); return s && s->tabs.size() == 3 && s->tabs[2].url == server.Url("/b2"); }, kWait));
    EXPECT_FALSE(Saved()->clean);
    EXPECT_EQ(Saved()->active, 2);
    EXPECT_EQ(fs::status(SessionPath()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    kill(pid, SIGKILL);
    sandbox.WaitForEnd(pid, kWait);

    const int hitsB1 = server.Hits("/b1"), hitsB2 = server.Hits("/b2");
    pid = sandbox.Start(kProgram, {});
    window = WaitForFocus(pid);
    const Lines tree = WaitForTabs(pid, titles);
    EXPECT_EQ(PageTabs(tree), titles);
    EXPECT_EQ(CountOf(tree, "alert\t") + CountOf(tree, "dialog\t"), 0);
    EXPECT_FALSE(Contains(tree, std::string("document web\t") + kStartPageTitle));
    EXPECT_TRUE(WaitUntil([&] { return server.Hits("/b2") == hitsB2 + 1; }, kWait));
    EXPECT_EQ(server.Hits("/b1"), hitsB1);

    PressKeys("alt+Left");
    titles.back() = "a2";
    EXPECT_EQ(PageTabs(WaitForTabs(pid, titles)), titles);
    // The start page's tab, chosen, is the start page made anew.
    int x = 0, y = 0;
    WindowOrigin(window, x, y);
    MovePointer(x + 40, y + 75 + 10);
    PressButton();
    ReleaseButton();
    const Lines chosen = sandbox.WaitForAccessible(
        pid, [](const Lines& t) { return Contains(t, std::string("document web\t") + kStartPageTitle); });
    EXPECT_TRUE(Contains(chosen, std::string("document web\t") + kStartPageTitle));
    // The tab takes the page's title once the engine tells it, which may be
    // a turn after the document has it.
    EXPECT_EQ(PageTabs(WaitForTabs(pid, titles)), titles);
    EXPECT_EQ(server.Hits("/b1"), hitsB1);
}

// The tab that was active had shown that its page's web process ended (a
// crash, too much memory): it comes back not loaded, with the start page in
// front of it, and loads when the user chooses it. The other tab waits too.
TEST_F(SessionRestore, AnActiveTabWhosePageHadEndedComesBackNotLoadedUntilChosen)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server(NumberedPages(2));
    TSession session;
    session.active = 1;
    session.tabs = {{server.Url("/p0"), "p0", "", false}, {server.Url("/p1"), "p1", "", true}};
    WriteFile(SessionPath(), EncodeSession(session));
    const pid_t pid = sandbox.Start(kProgram, {});
    const unsigned long window = WaitForFocus(pid);
    const Lines tree = sandbox.WaitForAccessible(pid, [](const Lines& t) {
        return Contains(t, std::string("document web\t") + kStartPageTitle) &&
               PageTabs(t) == std::vector<std::string>{"p0", "p1", kStartPageTitle};
    });
    EXPECT_EQ(PageTabs(tree), (std::vector<std::string>{"p0", "p1", kStartPageTitle}));
    WaitUntil([] { return false; }, 1000);
    EXPECT_EQ(server.Hits("/p1"), 0);
    EXPECT_EQ(server.Hits("/p0"), 0);
    // The second tab, chosen with the pointer, loads.
    int x = 0, y = 0;
    WindowOrigin(window, x, y);
    MovePointer(x + 140, y + 75 + 10);
    PressButton();
    ReleaseButton();
    EXPECT_TRUE(WaitUntil([&] { return server.Hits("/p1") == 1; }, kWait));
    EXPECT_EQ(server.Hits("/p0"), 0);
    CloseWindow(pid, window);
}

// A clean close writes the tabs marked clean; the next start opens them or
// the start page, as 「起動時」 says.
TEST_F(SessionRestore, ACleanCloseOpensTheTabsOrTheStartPageAsTheUserChose)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server(NumberedPages(2));
    const struct {
        const char* choice;  // as the Internet options write it; "" when never chosen
        std::vector<std::string> opened;
    } cases[] = {
        {"", {"p0", "p1"}},
        {"LastTabs", {"p0", "p1"}},
        {"StartPage", {kStartPageTitle}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        fs::remove(SessionPath());
        pid_t pid = sandbox.Start(kProgram, {server.Url("/p0"), server.Url("/p1")});
        const unsigned long window = WaitForFocus(pid);
        WaitForTabs(pid, {"p0", "p1"});
        CloseWindow(pid, window);
        ASSERT_TRUE(Saved());
        EXPECT_TRUE(Saved()->clean);
        EXPECT_EQ(Saved()->tabs.size(), 2u);
        if (*c.choice)
            WriteFile(sandbox.Home() / ".config/vornix/registry.ini",
                      ReadFile(sandbox.Home() / ".config/vornix/registry.ini") + "[Software\\Vornix\\Main]\nStartUp=" +
                          c.choice + "\n");

        pid = sandbox.Start(kProgram, {});
        EXPECT_EQ(PageTabs(WaitForTabs(pid, c.opened)), c.opened);
        CloseWindow(pid, WaitForFocus(pid));
        if (*c.choice) {
            const std::string registry = ReadFile(sandbox.Home() / ".config/vornix/registry.ini");
            WriteFile(sandbox.Home() / ".config/vornix/registry.ini", registry.substr(0, registry.find("[Software\\Vornix\\Main]")));
        }
    }
}

// A logout or a shutdown sends SIGTERM: the program ends as by its close
// button, the window's place and theme written, the tabs marked closed
// cleanly.
TEST_F(SessionRestore, SigtermEndsTheProgramAsACloseDoes)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server(NumberedPages(2));
    const pid_t pid = sandbox.Start(kProgram, {server.Url("/p0"), server.Url("/p1")});
    WaitForFocus(pid);
    WaitForTabs(pid, {"p0", "p1"});
    ASSERT_EQ(ReadFile(sandbox.WorkFolder() / "setting.ini").find("[Window]"), std::string::npos);
    kill(pid, SIGTERM);
    const ProgramEnd end = sandbox.WaitForEnd(pid, kWait);
    EXPECT_EQ(end.exitCode, 0) << end.errors;
    const std::string settings = ReadFile(sandbox.WorkFolder() / "setting.ini");
    EXPECT_NE(settings.find("[Theme]\r\nDir=default\r\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("[Window]"), std::string::npos) << settings;
    ASSERT_TRUE(Saved());
    EXPECT_TRUE(Saved()->clean);
    EXPECT_EQ(Saved()->tabs.size(), 2u);
}

TEST_F(SessionRestore, TwentyRestoredTabsStartOneWebProcessAndTheSpare)
{
    HttpServer server(NumberedPages(20));
    WriteSession(Numbered(0, 20), 5, [&](int i) { return server.Url("/p" + std::to_string(i)); });
    const pid_t pid = sandbox.Start(kProgram, {});
    EXPECT_EQ(PageTabs(WaitForTabs(pid, Numbered(0, 20))), Numbered(0, 20));
    ASSERT_TRUE(WaitUntil([&] { return server.Hits("/p5") == 1; }, kWait));
    // The spare comes once the first page has loaded; nothing more.
    ASSERT_TRUE(WaitUntil([&] { return WebProcessCount(pid) == 2; }, kWait)) << WebProcessCount(pid);
    EXPECT_FALSE(WaitUntil([&] { return WebProcessCount(pid) > 2; }, 3000));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(server.Hits("/p" + std::to_string(i)), i == 5) << i;
}

TEST_F(SessionRestore, ABrokenSessionFileStartsCleanAndIsKeptAside)
{
    HttpServer server(NumberedPages(2));
    WriteSession({"p0", "p1"}, 1, [&](int i) { return server.Url("/p" + std::to_string(i)); });
    const std::string whole = ReadFile(SessionPath());
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated", whole.substr(0, whole.size() - 7)},
        {"garbage", "<html><body>no session here</body></html>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(SessionPath().parent_path()))
            if (entry.path().filename().string().rfind("session", 0) == 0) fs::remove(entry.path());
        WriteFile(SessionPath(), c.bytes);
        const pid_t pid = sandbox.Start(kProgram, {});
        const Lines tree = sandbox.WaitForAccessible(pid, [](const Lines& t) {
            return Contains(t, std::string("page tab\t") + kStartPageTitle) && CountOf(t, "label\t前回開いていたタブの記録") == 1;
        });
        EXPECT_EQ(PageTabs(tree), std::vector<std::string>{kStartPageTitle});
        EXPECT_EQ(CountOf(tree, "label\t前回開いていたタブの記録"), 1);
        EXPECT_EQ(ReadFile(SessionPath().string() + ".broken"), c.bytes);
        EXPECT_EQ(server.Hits("/p0") + server.Hits("/p1"), 0);
        // The new session is the start page's, written whole.
        EXPECT_TRUE(WaitUntil([&] { const auto s = Saved(); return s && s->tabs.size() == 1; }, kWait));
        // The message is on top of the window: the user reads it and
        // presses Enter, then closes the window.
        const unsigned long window = WaitForWindowOf(pid);
        ASSERT_TRUE(WaitUntil([&] { const unsigned long a = ActiveWindow(); return a != 0 && a != window; }, kWait));
        PressKeys("Return");
        CloseWindow(pid, WaitForFocus(pid));
    }
}

TEST_F(SessionRestore, SixtySavedTabsRestoreTheFirstFiftyAndKeepTheOtherTenAsFavorites)
{
    HttpServer server(NumberedPages(60));
    WriteSession(Numbered(0, 60), 0, [&](int i) { return server.Url("/p" + std::to_string(i)); });
    const pid_t pid = sandbox.Start(kProgram, {});
    const Lines tree = sandbox.WaitForAccessible(pid, [](const Lines& t) {
        return CountOf(t, "page tab\t") == 50 && CountOf(t, "label\t前回開いていたタブは 60 個") == 1;
    });
    EXPECT_EQ(PageTabs(tree), Numbered(0, 50));
    // One message: the first line says what opened, the second where the
    // rest went.
    const std::string folder = TUnopenedTabs::FolderName(std::time(nullptr));
    EXPECT_EQ(CountOf(tree, "label\t前回開いていたタブは 60 個ありましたが、一度に開けるタブは 50 個までのため、最初の 50 個を開きました。"), 1);
    EXPECT_TRUE(Contains(tree, "開けなかった 10 個のタブは、お気に入りのフォルダ「" + folder + "」に入れました。"));
    const fs::path kept = sandbox.Home() / ".local/share/vornix/Favorites" / folder;
    for (int i = 50; i < 60; ++i) {
        const std::string n = std::to_string(i);
        SCOPED_TRACE(n);
        EXPECT_EQ(ReadShortcutURL((kept / ("p" + n + ".url")).string()), server.Url("/p" + n));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(kept), fs::directory_iterator()), 10);
    EXPECT_EQ(server.Hits("/p55"), 0);
}

TEST_F(SessionRestore, TheCommandLinesAddressOpensAfterTheRestoredTabs)
{
    HttpServer server(NumberedPages(3));
    WriteSession({"p0", "p1"}, 0, [&](int i) { return server.Url("/p" + std::to_string(i)); });
    const pid_t pid = sandbox.Start(kProgram, {server.Url("/p2")});
    const std::vector<std::string> titles = {"p0", "p1", "p2"};
    EXPECT_EQ(PageTabs(WaitForTabs(pid, titles)), titles);
    ASSERT_TRUE(WaitUntil([&] { return server.Hits("/p2") == 1; }, kWait));
    // The address is the active tab: the restored ones wait.
    EXPECT_TRUE(WaitUntil([&] { const auto s = Saved(); return s && s->tabs.size() == 3 && s->active == 2; }, kWait));
    EXPECT_EQ(server.Hits("/p0") + server.Hits("/p1"), 0);
}

}  // namespace
