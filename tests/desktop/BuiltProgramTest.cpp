// The build tree's program as a user starts it: from a folder that holds
// only its themes and setting.ini, with a fresh home, under a window
// manager, its keys pressed on the display. It needs no file beside its
// themes, answers --help and --version, and survives two closes that
// arrive together.
#include <gtest/gtest.h>

#include "desktop/InstalledProgram.h"
#include "support/HttpServer.h"
#include "support/RealInput.h"
#include "support/WaitUntil.h"
#include "support/WindowManager.h"

namespace {

using namespace test;

constexpr int kWait = 60000;
const std::string kProgram = std::string(VORNIX_BINARY_DIR) + "/vornix";

class BuiltProgram : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_DISPLAY();
        ASSERT_TRUE(sandbox.Ready()) << sandbox.Failure();
        sandbox.HoldThemes();
    }

    // The page tabs of the program's window, by their accessible names.
    static long PageTabs(const Lines& tree) { return CountOf(tree, "page tab\t"); }

    ProgramSandbox sandbox;
};

TEST_F(BuiltProgram, StartsFromAFolderOfItsThemesAloneWithNoBox)
{
    WindowManager wm;
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({{"/page", HttpResponse::Html("<title>page</title>")}});
    const pid_t pid = sandbox.Start(kProgram, {server.Url("/page")});
    ASSERT_NE(WaitForWindowOf(pid), 0u);
    // The start has run whole: the about box, made with its picture, has
    // opened the first tab, whose page has been asked for.
    ASSERT_TRUE(WaitUntil([&] { return server.Hits("/page") > 0; }, kWait));
    SettleInput();
    EXPECT_EQ(WindowsOf(pid).size(), 1u) << "a box besides the main window";
    // Nothing was looked for beside the themes.
    EXPECT_FALSE(fs::exists(sandbox.WorkFolder() / "icons"));
    EXPECT_FALSE(sandbox.Ended(pid));
}

TEST_F(BuiltProgram, AnswersHelpAndVersionWithoutStarting)
{
    const ProgramEnd help = sandbox.Run(kProgram, {"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.errors;
    EXPECT_EQ(help.output.rfind("使い方: vornix [URL...]\n", 0), 0u) << help.output;
    for (const char* line : {"--help", "--version", "http、https、file の URL"})
        EXPECT_NE(help.output.find(line), std::string::npos) << line;
    EXPECT_EQ(help.errors, "");

    const ProgramEnd version = sandbox.Run(kProgram, {"--version"});
    EXPECT_EQ(version.exitCode, 0) << version.errors;
    EXPECT_EQ(version.output, "Vornix 0.0.9\n");
    EXPECT_EQ(version.errors, "");
    // Neither opened a window nor wrote the settings.
    EXPECT_EQ(ReadFile(sandbox.WorkFolder() / "setting.ini"), "[Theme]\r\nDir=default\r\n");
}

// Two Ctrl+W sent together, as a key macro or a remote desktop sends them,
// on two and on three tabs; then a new tab, and the close button: the
// program ends well and has written its settings.
TEST_F(BuiltProgram, TwoCtrlWTogetherThenANewTabAndQuitEndWell)
{
    WindowManager wm;
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({{"/a", HttpResponse::Html("<title>tab a</title>a")},
                       {"/b", HttpResponse::Html("<title>tab b</title>b")},
                       {"/c", HttpResponse::Html("<title>tab c</title>c")}});
    for (const int n : {2, 3}) {
        SCOPED_TRACE(std::to_string(n) + " tabs");
        // Each run starts afresh, without the tabs the last one left.
        fs::remove(sandbox.WorkFolder() / "setting.ini");
        fs::remove(sandbox.Home() / ".local/share/vornix/session");
        std::vector<std::string> urls;
        for (const char* path : {"/a", "/b", "/c"})
            if (static_cast<int>(urls.size()) < n) urls.push_back(server.Url(path));
        const pid_t pid = sandbox.Start(kProgram, urls);
        const unsigned long window = WaitForWindowOf(pid);
        ASSERT_NE(window, 0u);
        Lines tree = sandbox.WaitForAccessible(pid, [&](const Lines& t) {
            return Contains(t, "page tab\ttab " + std::string(1, char('a' + n - 1))) && PageTabs(t) == n;
        });
        ASSERT_EQ(PageTabs(tree), n);
        ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == window; }, kWait));

        PressKeys("ctrl+w ctrl+w");
        tree = sandbox.WaitForAccessible(pid, [&](const Lines& t) { return PageTabs(t) == n - 2; });
        EXPECT_EQ(PageTabs(tree), n - 2);
        // The two closed are the last and the one active before it.
        EXPECT_EQ(Contains(tree, "page tab\ttab a"), n == 3);
        PressKeys("ctrl+t");
        tree = sandbox.WaitForAccessible(pid, [&](const Lines& t) { return PageTabs(t) == n - 1; });
        EXPECT_EQ(PageTabs(tree), n - 1);

        int x = 0, y = 0;
        WindowOrigin(window, x, y);
        MovePointer(x + CaptureWindow(window).width - 21, y + 11);
        PressButton();
        ReleaseButton();
        const ProgramEnd end = sandbox.WaitForEnd(pid, kWait);
        EXPECT_EQ(end.exitCode, 0) << end.errors;
        EXPECT_NE(ReadFile(sandbox.WorkFolder() / "setting.ini").find("[Window]"), std::string::npos);
    }
}

}  // namespace
