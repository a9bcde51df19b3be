// The pages' memory limit of the Internet options, as the program reads it
// at start: the build tree's program, started on a page that takes memory
// without end, ends that page at the limit kept in the registry and lives
// on. (What the page then shows is tested on the browser itself.)
#include <gtest/gtest.h>
#include <signal.h>

#include "desktop/InstalledProgram.h"
#include "support/HttpServer.h"
#include "support/WaitUntil.h"
#include "support/WebProcesses.h"

namespace {

using namespace test;

constexpr int kWait = 60000;
const std::string kProgram = std::string(VORNIX_BINARY_DIR) + "/vornix";

TEST(PageMemory, APagePastTheLimitKeptInTheOptionsIsEndedAtTheNextStart)
{
    REQUIRE_DISPLAY();
    ProgramSandbox sandbox;
    ASSERT_TRUE(sandbox.Ready()) << sandbox.Failure();
    sandbox.HoldThemes();
    const fs::path favorites = sandbox.Home() / ".local/share/vornix/Favorites";
    fs::create_directories(favorites);
    // As the Internet options write it: a low limit, looked at every second.
    WriteFile(sandbox.Home() / ".config/vornix/registry.ini",
              "[Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders]\r\nFavorites=" +
                  favorites.string() +
                  "\r\n[Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders]\r\nFavorites=" +
                  favorites.string() + "\r\n[Software\\Vornix\\WebBrowser]\r\nMemoryLimit=150\r\nMemoryCheckInterval=1\r\n");
    // 8 MiB more every 25 ms, 320 MiB at the most: never far past the limit.
    HttpServer server({{"/greedy", HttpResponse::Html("<title>greedy</title><script>const kept = []; "
                                                      "const grow = () => { kept.push(new Uint8Array(8 << 20).fill(1)); "
                                                      "if (kept.length < 40) setTimeout(grow, 25); }; grow();</script>")}});
    const pid_t pid = sandbox.Start(kProgram, {server.Url("/greedy")});
    // The page's tab shows the page that says it has ended.
    const Lines tree = sandbox.WaitForAccessible(
        pid, [](const Lines& t) { return Contains(t, "page tab\tページを表示できません"); });
    EXPECT_TRUE(Contains(tree, "page tab\tページを表示できません"));
    EXPECT_FALSE(sandbox.Ended(pid));
    EXPECT_EQ(server.Hits("/greedy"), 1);
    kill(pid, SIGTERM);
    const ProgramEnd end = sandbox.WaitForEnd(pid, kWait);
    // The engine's own words: ended at the limit the options keep.
    EXPECT_NE(end.errors.find("below the kill thresold (150 MB). Killed"), std::string::npos) << end.errors;
}

}  // namespace
