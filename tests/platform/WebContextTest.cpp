// The shared web context's data folder: cookies and cache are the user's
// alone. The context is made once per process, as each test here runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <gtkmm/window.h>
#include <sys/stat.h>
#include <webkit2/webkit2.h>

#include "platform/WebBrowser.h"
#include "platform/WebContext.h"
#include "support/Fixtures.h"
#include "support/HttpServer.h"
#include "support/WaitUntil.h"

using namespace test;

namespace {
mode_t ModeOf(const fs::path& path)
{
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}
}  // namespace

TEST(WebContext, TheDataFolderAndAllInItAreTheUsersAloneAlsoWhenItWasThereBefore)
{
    REQUIRE_DISPLAY();
    TempDir home;
    setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
    const fs::path data = home.Path() / "vornix", outside = home.Path() / "outside.txt";
    // Left by an older version, or made under a looser umask.
    WriteFile(data / "Cache" / "old" / "entry", "cached");
    WriteFile(data / "cookies.sqlite", "");
    WriteFile(outside, "not ours to change");
    fs::create_symlink(outside, data / "link");
    for (const auto& [path, mode] : {std::pair{data, 0755}, {data / "Cache", 0777}, {data / "Cache" / "old", 0755},
                                     {data / "Cache" / "old" / "entry", 0666}, {data / "cookies.sqlite", 0644},
                                     {outside, 0644}})
        ASSERT_EQ(chmod(path.c_str(), mode), 0);

    SharedWebContext();
    const struct {
        fs::path path;
        mode_t mode;
    } expected[] = {
        {data, 0700}, {data / "Cache", 0700}, {data / "Cache" / "old", 0700},
        {data / "Cache" / "old" / "entry", 0600}, {data / "cookies.sqlite", 0600}, {outside, 0644},
    };
    for (const auto& e : expected) EXPECT_EQ(ModeOf(e.path), e.mode) << e.path;

    // What the engine writes later stays private too.
    HttpServer server({{"/cookie", HttpResponse::Html("<script>document.cookie = 'privatecookie=1; max-age=3600'</script>")}});
    auto browser = std::make_unique<TWebBrowser>();
    Gtk::Window window;
    window.add(browser->Widget());
    window.show_all();
    browser->Navigate(server.Url("/cookie"));
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(data / "cookies.sqlite").find("privatecookie") != std::string::npos; },
                          20000));
    // The engine makes its own folders under its umask; the data folder
    // keeps everyone else out of them, and the next start tightens them.
    EXPECT_EQ(ModeOf(data), 0700u);
    for (const char* name : {"cookies.sqlite", "cookies.sqlite-wal", "cookies.sqlite-journal"})
        if (fs::exists(data / name)) EXPECT_EQ(ModeOf(data / name), 0600u) << name;
}
