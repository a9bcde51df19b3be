// The installed program as a user meets it: started from any folder with a
// fresh home it works in its own folder and draws its themes; `vornix URL`
// opens pages, a second start hands them to the running window, the
// default-browser entry works through xdg-open, a screen reader finds every
// drawn control by its name, and the everyday flow goes without seams.
#include <gdkmm/pixbuf.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/InstalledProgram.h"
#include "desktop/NotificationServer.h"
#include "support/Bmp.h"
#include "support/HttpServer.h"
#include "support/RealInput.h"
#include "support/WaitUntil.h"
#include "support/WindowManager.h"

namespace {

using namespace test;

constexpr int kWait = 60000;

bool Near(Rgb a, Rgb b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24) return false;
    return true;
}

// Whether the window's toolbar (its top 75 rows) shows `bitmap` stretched
// over its width, judged on a row above the buttons.
bool ShowsToolBar(const WindowPixels& shot, const fs::path& bitmap)
{
    auto picture = Gdk::Pixbuf::create_from_file(bitmap.string());
    const int row = 3;
    int tried = 0, matched = 0;
    for (int x = shot.width / 20; x < shot.width * 19 / 20; x += 7) {
        const int bx = x * picture->get_width() / shot.width;
        const guint8* p = picture->get_pixels() + row * picture->get_rowstride() + bx * picture->get_n_channels();
        ++tried;
        matched += Near(shot.At(x, row), Rgb(p[0]) << 16 | Rgb(p[1]) << 8 | p[2]);
    }
    return tried > 0 && matched * 10 >= tried * 9;
}

class InstalledProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_DISPLAY();
        ASSERT_TRUE(program.Ready()) << program.Failure();
    }

    // Waits until the accessible tree of `pid` (of what is on the screen,
    // with `showingOnly`) holds `line`; the last tree.
    std::vector<std::string> WaitForAccessible(pid_t pid, const std::string& line, bool showingOnly = false)
    {
        return program.WaitForAccessible(pid, [&](const Lines& tree) { return Contains(tree, line); }, showingOnly);
    }

    InstalledProgram program;
    const std::string vornix = "vornix";  // found on the PATH, in the prefix
};

TEST_F(InstalledProgramTest, WorksInTheUsersFolderAndDrawsItsTheme)
{
    const pid_t pid = program.Start(vornix, {});
    const unsigned long window = WaitForWindowOf(pid);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitUntil([&] { return ShowsToolBar(CaptureWindow(window), program.Prefix() / "share/vornix/resources/default/Toolbar/ToolBar.bmp"); }, kWait));
    // The themes are the installed ones, linked.
    EXPECT_EQ(fs::read_symlink(program.UserFolder() / "resources/default"),
              fs::canonical(program.Prefix() / "share/vornix/resources/default"));

    // Closing the window saves the setting there, not in the folder the
    // program was started from.
    const WindowPixels shot = CaptureWindow(window);
    int x = 0, y = 0;
    WindowOrigin(window, x, y);
    MovePointer(x + shot.width - 21, y + 11);
    PressButton();
    ReleaseButton();
    ASSERT_TRUE(WaitUntil([&] { return program.Ended(pid); }, kWait));
    EXPECT_TRUE(fs::is_regular_file(program.UserFolder() / "setting.ini"));
    EXPECT_FALSE(fs::exists(program.Home() / "setting.ini"));
}

TEST_F(InstalledProgramTest, ListsAndDrawsAThemeTheUserAdds)
{
    // A copy of the default theme with a toolbar of its own colour.
    const fs::path mine = program.UserFolder() / "resources/MyTheme";
    fs::create_directories(mine);
    fs::copy(program.Prefix() / "share/vornix/resources/default", mine, fs::copy_options::recursive);
    WriteSolidBmp(mine / "Toolbar/ToolBar.bmp", 872, 75, 0x2060C0);

    const pid_t pid = program.Start(vornix, {});
    const unsigned long window = WaitForWindowOf(pid);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitUntil([&] { return ShowsToolBar(CaptureWindow(window), program.Prefix() / "share/vornix/resources/default/Toolbar/ToolBar.bmp"); }, kWait));
    // The command menu, by the right button on the toolbar, lists it.
    int x = 0, y = 0;
    WindowOrigin(window, x, y);
    MovePointer(x + 300, y + 12);
    PressButton(3);
    ReleaseButton(3);
    const auto tree = WaitForAccessible(pid, "menu item\tMyTheme");
    ASSERT_TRUE(Contains(tree, "menu item\tMyTheme"));
    EXPECT_TRUE(Contains(tree, "menu item\tSakura"));
    // Chosen, the window draws in it.
    ASSERT_TRUE(program.ActivateAccessible(pid, "MyTheme"));
    EXPECT_TRUE(WaitUntil([&] { return ShowsToolBar(CaptureWindow(window), mine / "Toolbar/ToolBar.bmp"); }, kWait));
}

TEST_F(InstalledProgramTest, OpensItsAddressesAndTakesThoseOfASecondStart)
{
    HttpServer server({{"/one", HttpResponse::Html("<title>ページ一</title>1")},
                       {"/two", HttpResponse::Html("<title>ページ二</title>2")},
                       {"/three", HttpResponse::Html("<title>ページ三</title>3")}});
    const pid_t pid = program.Start(vornix, {server.Url("/one")});
    ASSERT_NE(WaitForWindowOf(pid), 0u);
    auto tree = WaitForAccessible(pid, "page tab\tページ一");
    ASSERT_TRUE(Contains(tree, "page tab\tページ一"));
    // In place of the start page.
    EXPECT_EQ(CountOf(tree, "page tab\t"), 1);

    const ProgramEnd second = program.Run(vornix, {server.Url("/two"), server.Url("/three")});
    EXPECT_EQ(second.exitCode, 0) << second.errors;
    tree = WaitForAccessible(pid, "page tab\tページ三");
    EXPECT_TRUE(Contains(tree, "page tab\tページ二"));
    EXPECT_EQ(CountOf(tree, "page tab\t"), 3);
    EXPECT_EQ(server.Hits("/two"), 1);
    EXPECT_FALSE(program.Ended(pid));
}

// A second start hands its addresses over as they are: a file's query and
// fragment arrive whole. What arrives passes the command line's own check:
// an address it refuses, sent over the bus by any program, opens nothing.
TEST_F(InstalledProgramTest, HandsItsAddressesOverWholeAndTheRunningProgramChecksThem)
{
    HttpServer server({{"/one", HttpResponse::Html("<title>ページ一</title>1")}});
    WriteFile(program.Home() / "a.html", "<title>a</title><script>document.title = location.search + location.hash</script>");
    const pid_t pid = program.Start(vornix, {server.Url("/one")});
    ASSERT_NE(WaitForWindowOf(pid), 0u);
    ASSERT_TRUE(Contains(WaitForAccessible(pid, "page tab\tページ一"), "page tab\tページ一"));

    // What the command line refuses is refused before it is sent...
    const ProgramEnd refused = program.Run(vornix, {"data:text/html,<title>DATA</title>"});
    EXPECT_EQ(refused.exitCode, 2) << refused.errors;
    // ...and, sent by another program, on receipt; the rest of the call opens.
    const std::string file = "file://" + (program.Home() / "a.html").string() + "?x=1#s";
    const ProgramEnd sent = program.Run(
        "gdbus", {"call", "--session", "--dest", "io.github.vornix.Vornix", "--object-path", "/io/github/vornix/Vornix",
                  "--method", "org.gtk.Actions.Activate", "open-urls",
                  "[<['data:text/html,<title>DATA</title>', 'file://otherhost" + (program.Home() / "a.html").string() +
                      "', 'javascript:document.title=1']>]",
                  "@a{sv} {}"});
    EXPECT_EQ(sent.exitCode, 0) << sent.errors;
    const ProgramEnd second = program.Run(vornix, {file});
    EXPECT_EQ(second.exitCode, 0) << second.errors;

    const auto tree = WaitForAccessible(pid, "page tab\t?x=1#s");
    EXPECT_TRUE(Contains(tree, "page tab\t?x=1#s"));
    EXPECT_EQ(CountOf(tree, "page tab\t"), 2);
    EXPECT_FALSE(program.Ended(pid));
}

TEST_F(InstalledProgramTest, ASecondStartRestoresTheMinimisedWindow)
{
    WindowManager wm;
    REQUIRE_WINDOW_MANAGER(wm);
    const pid_t pid = program.Start(vornix, {});
    const unsigned long window = WaitForWindowOf(pid);
    ASSERT_NE(window, 0u);
    IconifyWindow(window);
    ASSERT_TRUE(WaitUntil([&] { return !WindowViewable(window); }, kWait));

    const ProgramEnd second = program.Run(vornix, {});
    EXPECT_EQ(second.exitCode, 0) << second.errors;
    EXPECT_TRUE(WaitUntil([&] { return WindowViewable(window); }, kWait));
    EXPECT_TRUE(WaitUntil([&] { return ActiveWindow() == window; }, kWait));
}

TEST_F(InstalledProgramTest, RefusesWhatIsNoAddress)
{
    for (const char* argument : {"example.com", "ftp://example.com/", "--bogus"}) {
        const ProgramEnd end = program.Run(vornix, {"http://127.0.0.1/ok", argument});
        EXPECT_EQ(end.exitCode, 2) << argument;
        EXPECT_NE(end.errors.find(std::string("\"") + argument + "\""), std::string::npos) << end.errors;
        EXPECT_NE(end.errors.find("使い方: vornix [URL...]"), std::string::npos) << end.errors;
    }
    // Nothing was started or made.
    EXPECT_FALSE(fs::exists(program.UserFolder()));
}

TEST_F(InstalledProgramTest, IsTheDefaultBrowserOfXdgOpen)
{
    HttpServer server({{"/x", HttpResponse::Html("<title>外から</title>x")}});
    ASSERT_EQ(program.Run("desktop-file-validate", {(program.Prefix() / "share/applications/vornix.desktop").string()}).exitCode, 0);
    ASSERT_EQ(program.Run("xdg-settings", {"set", "default-web-browser", "vornix.desktop"}).exitCode, 0);
    const pid_t pid = program.Start(vornix, {});
    ASSERT_NE(WaitForWindowOf(pid), 0u);

    const ProgramEnd open = program.Run("xdg-open", {server.Url("/x")});
    EXPECT_EQ(open.exitCode, 0) << open.errors;
    EXPECT_TRUE(Contains(WaitForAccessible(pid, "page tab\t外から"), "page tab\t外から"));
}

TEST_F(InstalledProgramTest, NamesEveryDrawnControlForScreenReaders)
{
    HttpServer server({{"/one", HttpResponse::Html("<title>ページ一</title>1")}});
    const pid_t pid = program.Start(vornix, {server.Url("/one")});
    ASSERT_NE(WaitForWindowOf(pid), 0u);
    const auto tree = WaitForAccessible(pid, "page tab\tページ一");
    for (const char* line : {"push button\t戻る", "push button\t進む", "push button\tお気に入りに追加",
                             "push button\t更新", "push button\tホーム", "push button\t最小化",
                             "push button\t最大化", "push button\t閉じる", "push button\tお気に入りを閉じる",
                             "push button\tタブを閉じる", "page tab\tページ一", "text\tアドレス", "text\t検索"})
        EXPECT_TRUE(Contains(tree, line)) << line;
}


// The pixels of `area` (x, y, width, height) of a window's picture.
std::vector<Rgb> Area(const WindowPixels& shot, int x, int y, int width, int height)
{
    std::vector<Rgb> pixels;
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column) pixels.push_back(shot.At(column, row));
    return pixels;
}

// A page in the tab behind the one shown goes elsewhere after 2 s and
// retitles itself: the window's title, address and back button stay those
// of the tab shown, until the other tab is chosen.
TEST_F(InstalledProgramTest, TheWindowShowsTheShownTabWhateverATabBehindItDoes)
{
    WindowManager wm;
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({
        {"/later", HttpResponse::Html("<title>後で</title><script>setTimeout(() => location = '/moved', 2000)</script>")},
        {"/moved", HttpResponse::Html("<title>移動先</title><script>setTimeout(() => document.title = '改題', 300)</script>")},
        {"/front", HttpResponse::Html("<title>表</title>")},
    });
    const pid_t pid = program.Start(vornix, {server.Url("/later"), server.Url("/front")});
    const unsigned long window = WaitForWindowOf(pid);
    ASSERT_NE(window, 0u);
    const auto tree = WaitForAccessible(pid, "page tab\t表");
    ASSERT_TRUE(Contains(tree, "page tab\t表")) << testing::PrintToString(tree);
    const auto address = [&] { return program.AccessibleText(pid, "アドレス"); };
    ASSERT_TRUE(WaitUntil([&] { return address() == server.Url("/front"); }, kWait)) << address();
    int x = 0, y = 0;
    WindowOrigin(window, x, y);
    // The title's rows of the toolbar, left of the caption buttons; and the
    // back button, with the pointer away and over it.
    const auto title = [&] { return Area(CaptureWindow(window), 0, 0, 700, 22); };
    const auto back = [&](bool pointed) {
        if (pointed)
            MovePointer(x + 47, y + 39);
        else
            MovePointer(x + 400, y + 65);
        SettleInput(200);
        return Area(CaptureWindow(window), 30, 22, 34, 34);
    };
    const std::vector<Rgb> frontTitle = title(), backNormal = back(false);
    EXPECT_EQ(back(true), backNormal) << "no way back";

    ASSERT_TRUE(Contains(WaitForAccessible(pid, "page tab\t改題"), "page tab\t改題"));
    EXPECT_EQ(server.Hits("/moved"), 1);
    SettleInput(300);
    EXPECT_EQ(address(), server.Url("/front"));
    EXPECT_EQ(back(false), backNormal);
    EXPECT_EQ(title(), frontTitle);
    EXPECT_EQ(back(true), backNormal) << "still no way back";

    // Chosen, the first tab shows its own.
    MovePointer(x + 20, y + 85);
    PressButton();
    ReleaseButton();
    EXPECT_TRUE(WaitUntil([&] { return address() == server.Url("/moved"); }, kWait)) << address();
    EXPECT_EQ(back(false), backNormal);
    EXPECT_NE(title(), frontTitle);
    EXPECT_NE(back(true), backNormal) << "a way back";
}

// A download of the installed program, saved where the chooser offers:
// its end is told on the desktop, by the desktop's notification server.
TEST_F(InstalledProgramTest, AFinishedDownloadIsToldOnTheDesktop)
{
    WindowManager wm;
    REQUIRE_WINDOW_MANAGER(wm);
    NotificationServer notifications(program.SessionBus());
    ASSERT_TRUE(notifications.Ready());
    const std::string data(64 * 1024, 'v');
    HttpServer server({
        {"/page", HttpResponse::Html("<title>page</title><body style='margin:0'>"
                                     "<a href='/file' style='display:block;height:400px'>file</a>")},
        {"/file", HttpResponse{"application/octet-stream", data, 200,
                               {{"Content-Disposition", "attachment; filename=\"report.bin\""}}}},
    });
    const pid_t pid = program.Start(vornix, {server.Url("/page")});
    const unsigned long window = WaitForWindowOf(pid);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(Contains(WaitForAccessible(pid, "page tab\tpage"), "page tab\tpage"));
    int x = 0, y = 0;
    WindowOrigin(window, x, y);
    // The page, right of the favorites panel and below the tab strip.
    MovePointer(x + 400, y + 200);
    PressButton();
    ReleaseButton();
    // The chooser offers the file's name in the user's folder; Enter saves.
    std::vector<std::string> tree;
    ASSERT_TRUE(WaitUntil(
        [&] {
            tree = program.AccessibleTree(pid, true);
            return std::any_of(tree.begin(), tree.end(),
                               [](const std::string& l) { return l.ends_with("\t名前を付けて保存"); });
        },
        kWait));
    PressKeys("Return");
    const fs::path saved = program.Home() / "report.bin";
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(saved) && ReadFile(saved) == data; }, kWait));
    EXPECT_TRUE(WaitUntil([&] { return !notifications.Shown().empty(); }, kWait));
    EXPECT_EQ(notifications.Shown(), std::vector<std::string>{"ダウンロードが完了しました: " + saved.string()});
}

// The flow a user goes through every minute, started as a user starts the
// program (in its own folder, which holds only the themes and setting.ini),
// under a window manager, where focus matters.
TEST_F(InstalledProgramTest, TheEverydayFlowHasNoSeams)
{
    WindowManager wm;
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({{"/one", HttpResponse::Html("<title>one</title><p>text")},
                       {"/two", HttpResponse::Html("<title>two</title>")}});
    const pid_t pid = program.Start(vornix, {});
    const unsigned long window = WaitForWindowOf(pid);
    ASSERT_NE(window, 0u);
    auto tree = WaitForAccessible(pid, "page tab\tVornix スタートページ");
    ASSERT_TRUE(Contains(tree, "page tab\tVornix スタートページ"));

    // A click into the start page's address box, and what is typed loads,
    // in a tab of its own.
    int x = 0, y = 0;
    WindowOrigin(window, x, y);
    MovePointer(x + 290, y + 40);
    PressButton();
    ReleaseButton();
    TypeText(server.Url("/one"));
    PressKeys("Return");
    // Ctrl+F right after: the new page's find bar.
    PressKeys("ctrl+f");
    tree = WaitForAccessible(pid, "page tab\tone");
    EXPECT_EQ(CountOf(tree, "page tab\t"), 2);
    EXPECT_EQ(server.Hits("/one"), 1);
    EXPECT_TRUE(Contains(WaitForAccessible(pid, "label\tページ内検索:", true), "label\tページ内検索:"));
    PressKeys("Escape");

    // Ctrl+T, an address, Enter: one tab more, on that address.
    PressKeys("ctrl+t");
    TypeText(server.Url("/two"));
    PressKeys("Return");
    tree = WaitForAccessible(pid, "page tab\ttwo");
    EXPECT_EQ(CountOf(tree, "page tab\t"), 3);
    EXPECT_FALSE(Contains(tree, "page tab\tabout:blank"));
}

}  // namespace
