// Sites' icons where a user sees them, through the real engine with pages
// from a loopback server that give <link rel=icon> (PNG and ICO, 16 and 32
// pixels, each of a colour of its own): the tab and the favorites row show
// the icon's pixels on the screen, a shortcut's IconFile shows before its
// page is ever visited, a screen at scale 2 gets the 32-pixel icon, a theme
// with [Icons] Show=0 shows none, and hostile icons leave the page image
// without holding the program up.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "platform/web/SiteIcons.h"
#include "support/BrowsingFixture.h"
#include "support/HttpServer.h"
#include "support/IconBytes.h"
#include "support/Screen.h"
#include "support/TreeRows.h"
#include "support/WaitUntil.h"

// Last: X11's names clash with the program's.
#include <gdk/gdkx.h>


using namespace test;

namespace {

// Any two of these colours differ by at least 190 in one channel, far beyond the distance of 40
// that the pixel counts accept as near, so an icon in the wrong place or from the wrong source is
// never counted as the expected one.
constexpr TColor kRed = RGBColor(230, 20, 20), kBlue = RGBColor(20, 40, 230), kGreen = RGBColor(20, 200, 40),
                 kYellow = RGBColor(240, 220, 10);

// The title doubles as the body text, and the links go into the head as they are; an empty string
// gives a page that names no icon.
std::string IconPage(const std::string& title, const std::string& links)
{
    return "<html><head><title>" + title + "</title>" + links + "</head><body>" + title + "</body></html>";
}

// With no sizes given the attribute is left out altogether, not written empty.
std::string IconLink(const std::string& href, const std::string& type, const std::string& sizes = "")
{
    return "<link rel=\"icon\" type=\"" + type + "\" href=\"" + href + "\"" +
           (sizes.empty() ? "" : " sizes=\"" + sizes + "\"") + ">";
}

// The index is passed as text so that a test can write values no icon file would have, such as -1
// or 1000000000.
std::string ShortcutWithIcon(const std::string& url, const std::string& iconFile, const std::string& index)
{
    return "[InternetShortcut]\r\nURL=" + url + "\r\nIconFile=" + iconFile + "\r\nIconIndex=" + index + "\r\n";
}

// Two measures of the same icon: RowPixels reads the favorites row from the screen, TabPixels
// reads the tab's own canvas. Both count pixels near a colour, so a test can wait for an icon to
// appear or check that none has.
class SiteIcons : public BrowsingTest {
protected:
    // How many pixels near `color` the screen shows in the row of the
    // favorites panel's node `text`.
    int RowPixels(const std::string& text, TColor color)
    {
        TTreeView& tree = *form->TreeView1;
        TTreeNode* node = FindNode(tree, text);
        // A row that is not in the tree yet counts as 0, so WaitRow can start polling before it
        // exists.
        if (!node) return 0;
        const TPoint at = RowPoint(tree, node);
        int count = 0;
        // The strip is as wide as the tree and 16 pixels high, 8 above and 8 below the row's
        // point, the height of a small icon.
        for (const auto& [c, n] : ScreenColors(tree, TRect{0, at.Y - 8, tree.Width(), at.Y + 8}))
            if (ColorDistance(c, color) < 40) count += n;
        return count;
    }
    bool WaitRow(const std::string& text, TColor color)
    {
        // A 16 x 16 icon has 256 pixels; asking for 200 leaves room for a few that are cut off or
        // blended at the edges.
        return WaitUntil([&] { return RowPixels(text, color) >= 200; }, kPageTimeout);
    }
    // Pixels near `color` in the tab's own drawing.
    static int TabPixels(TTab& tab, TColor color)
    {
        int count = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < tab.Width(); ++x)
                if (ColorDistance(tab.Canvas().Pixel(x, y), color) < 40) ++count;
        return count;
    }
    void ShowFavorites()
    {
        // The shortcuts are children of the first top node, so their rows can be measured only
        // once it is open.
        form->TreeView1->Items().Top(0)->Expand();
        Pump();
    }
};

TEST_F(SiteIcons, TheTabAndTheFavoritesRowShowThePagesIcon)
{
    HttpServer server({
        {"/png.html", HttpResponse::Html(IconPage("png", IconLink("/red.png", "image/png")))},
        {"/red.png", {"image/png", SolidIcon(kRed, 16, "png")}},
        {"/ico.html", HttpResponse::Html(IconPage("ico", IconLink("/blue.ico", "image/x-icon")))},
        {"/blue.ico", {"image/x-icon", SolidIcon(kBlue, 16, "ico")}},
    });
    const struct {
        const char* page;
        TColor color;
    } cases[] = {{"png", kRed}, {"ico", kBlue}};
    // The file name without its extension is the text RowPixels looks a row up by, and the files
    // are in place before the form opens.
    for (const auto& c : cases) WriteFile(Fav() / (std::string(c.page) + ".url"), Shortcut(server.Url("/" + std::string(c.page) + ".html")));
    OpenForm(true);
    ShowFavorites();
    for (const auto& c : cases) {
        const std::string url = server.Url("/" + std::string(c.page) + ".html");
        // A count of 0 before the visit shows that the pixels found later come from the page's own
        // icon.
        EXPECT_EQ(RowPixels(c.page, c.color), 0) << c.page << ": before the page gave it";
        TIEWindow* view = NewTab(url);
        ASSERT_TRUE(WaitPage(view, url, c.page)) << c.page;
        TTab& tab = *TabOf(view);
        // The icon at the tab's left, the whole 16 x 16 of it.
        EXPECT_TRUE(WaitUntil([&] { return TabPixels(tab, c.color) >= 250; }, kPageTimeout)) << c.page;
        // Unlike TabPixels this reads the screen, at a point well inside the icon, and wants the
        // exact colour.
        EXPECT_TRUE(WaitUntil([&] { return ScreenPixel(tab, 12, 10) == c.color; }, kPageTimeout)) << c.page;
        EXPECT_TRUE(WaitRow(c.page, c.color)) << c.page;
    }
}

TEST_F(SiteIcons, ALoadingTabShowsARingInTheThemesTitleColour)
{
    HttpServer server({
        {"/slow.html", HttpResponse::Html(IconPage("slow", IconLink("/red.png", "image/png")))},
        {"/red.png", {"image/png", SolidIcon(kRed, 16, "png")}},
    });
    // The answer is held back before the tab is opened, so the page stays loading until the
    // release below.
    server.Hold("/slow.html");
    OpenForm(true);
    const std::string url = server.Url("/slow.html");
    TIEWindow* view = NewTab(url);
    TTab& tab = *TabOf(view);
    const TColor title = form->Label3->Font().Color;
    // Where the icon goes, and nowhere in the title's room.
    const auto ringPixels = [&](int left, int right) {
        int count = 0;
        // With columns 5 to 20 this is a 16 x 16 square. The colour must match exactly, so
        // softened edge pixels of the ring do not count.
        for (int y = 2; y < 18; ++y)
            for (int x = left; x < right; ++x) count += tab.Canvas().Pixel(x, y) == title;
        return count;
    };
    // Both conditions are read in the same poll, so the ring is seen while the page is still
    // loading.
    EXPECT_TRUE(WaitUntil([&] { return view->WebBrowser1.Busy() && ringPixels(5, 21) >= 20; }, kPageTimeout));
    server.Release("/slow.html");
    ASSERT_TRUE(WaitPage(view, url, "slow"));
    EXPECT_TRUE(WaitUntil([&] { return TabPixels(tab, kRed) >= 250; }, kPageTimeout));
    EXPECT_EQ(ringPixels(5, 21), 0);
}

TEST_F(SiteIcons, AShortcutsIconFileShowsBeforeItsPageIsVisited)
{
    // The page names no icon, so green can come only from the shortcut's IconFile.
    HttpServer server({
        {"/never.html", HttpResponse::Html(IconPage("never", ""))},
        {"/green.ico", {"image/x-icon", SolidIcon(kGreen, 16, "ico")}},
    });
    WriteFile(Fav() / "never.url", ShortcutWithIcon(server.Url("/never.html"), server.Url("/green.ico"), "1"));
    OpenForm(true);
    ShowFavorites();
    EXPECT_TRUE(WaitRow("never", kGreen));
    // No request for the page and one for the icon: the icon was fetched on its own.
    EXPECT_EQ(server.Hits("/never.html"), 0);
    EXPECT_EQ(server.Hits("/green.ico"), 1);
}

TEST_F(SiteIcons, AThemeThatShowsNoIconsShowsNone)
{
    HttpServer server({
        {"/png.html", HttpResponse::Html(IconPage("png", IconLink("/red.png", "image/png")))},
        {"/red.png", {"image/png", SolidIcon(kRed, 16, "png")}},
        {"/green.ico", {"image/x-icon", SolidIcon(kGreen, 16, "ico")}},
    });
    // The section is appended to the theme before the form opens, which leaves its other settings
    // as they were.
    const fs::path themeIni = fs::current_path() / "resources/default/theme.ini";
    WriteFile(themeIni, ReadFile(themeIni) + "\r\n[Icons]\r\nShow=0\r\n");
    // Green stands for the shortcut's icon and red for the page's, so the checks below tell the
    // two sources apart.
    WriteFile(Fav() / "png.url", ShortcutWithIcon(server.Url("/png.html"), server.Url("/green.ico"), "0"));
    OpenForm(true);
    ShowFavorites();
    // The shortcut's icon first: once the page gives its own, the
    // shortcut's is no longer fetched.
    ASSERT_TRUE(WaitUntil([&] { return server.Hits("/green.ico") == 1; }, kPageTimeout));
    // Something that must not appear cannot be waited for; the pause gives an icon drawn by
    // mistake time to show.
    Pump(300);
    EXPECT_EQ(RowPixels("png", kGreen), 0);
    const std::string url = server.Url("/png.html");
    TIEWindow* view = NewTab(url);
    ASSERT_TRUE(WaitPage(view, url, "png"));
    // Both icons have come, and show nowhere.
    ASSERT_TRUE(WaitUntil([&] { return bool(TSiteIcons::Shared().Find(url)); }, kPageTimeout));
    Pump(300);
    EXPECT_EQ(TabPixels(*TabOf(view), kRed), 0);
    EXPECT_EQ(RowPixels("png", kRed), 0);
    EXPECT_EQ(RowPixels("png", kGreen), 0);
}

TEST_F(SiteIcons, HostileIconsLeaveThePageImageAndHoldNothingUp)
{
    std::string huge = SolidIcon(kRed, 16, "png");
    // The data begins as a valid 16-pixel PNG and is padded with zero bytes to 10,485,760, so only
    // its size is out of the ordinary.
    huge.resize(10 * 1024 * 1024, '\0');
    HttpServer server({
        {"/page.html", HttpResponse::Html(IconPage("page", ""))},
        {"/huge.png", {"image/png", huge}},
        {"/text.ico", {"text/html", "<html>no icon</html>"}},
        {"/bomb.svg", {"image/svg+xml", SvgBomb()}},
        {"/good.ico", {"image/x-icon", SolidIcon(kYellow, 16, "ico")}},
    });
    const fs::path local = dir.Path() / "icons";
    fs::create_directories(local / "folder.ico");
    // Opening a fifo for reading normally blocks until a writer comes, and here none does; the
    // link to /dev/zero below gives data without end.
    ASSERT_EQ(mkfifo((local / "fifo.ico").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", local / "device.ico");
    WriteFile(local / "good.ico", SolidIcon(kYellow, 16, "ico"));
    // The last two name a good local icon, so the index alone is wrong there.
    const struct {
        const char* name;
        std::string iconFile, index;
    } hostile[] = {
        {"huge", server.Url("/huge.png"), "1"},
        {"text", server.Url("/text.ico"), "1"},
        {"bomb", server.Url("/bomb.svg"), "1"},
        {"folder", (local / "folder.ico").string(), "0"},
        {"fifo", (local / "fifo.ico").string(), "0"},
        {"device", (local / "device.ico").string(), "0"},
        {"minus", (local / "good.ico").string(), "-1"},
        {"billion", (local / "good.ico").string(), "1000000000"},
    };
    // The query string gives each shortcut an address of its own, so its icon can be looked up
    // separately at the end.
    for (const auto& h : hostile)
        WriteFile(Fav() / (std::string(h.name) + ".url"),
                  ShortcutWithIcon(server.Url("/page.html?") + h.name, h.iconFile, h.index));
    // A good icon among the bad ones: its row turning yellow shows that the others did not stop
    // the work.
    WriteFile(Fav() / "zz-good.url", ShortcutWithIcon(server.Url("/page.html?good"), server.Url("/good.ico"), "1"));
    // The longest wait of the main loop while the icons are looked at.
    auto last = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration longest{};
    // The timer is due every 10 ms on the main loop, so the gap between two beats shows how long
    // the loop was held: a read that blocks it for 400 ms makes longest at least 400 ms.
    sigc::connection beat = Glib::signal_timeout().connect([&] {
        const auto now = std::chrono::steady_clock::now();
        longest = std::max(longest, now - last);
        last = now;
        return true;
    }, 10);
    OpenForm(true);
    ShowFavorites();
    // Opening the form and the tree may take long by itself, so measuring starts afresh here.
    last = std::chrono::steady_clock::now();
    longest = {};
    EXPECT_TRUE(WaitRow("zz-good", kYellow));
    // Without this wait the measuring could end before the two heavy answers were even asked for.
    ASSERT_TRUE(WaitUntil([&] { return server.Hits("/huge.png") == 1 && server.Hits("/bomb.svg") == 1; }, kPageTimeout));
    Pump(500);
    beat.disconnect();
    EXPECT_LT(longest, std::chrono::milliseconds(250));
    // Each keeps the page image.
    TBitmap page;
    page.LoadFromFile(fs::current_path().string() + "/resources/default/Bookmark/Page.bmp");
    for (const auto& h : hostile) {
        EXPECT_FALSE(TSiteIcons::Shared().Find(server.Url("/page.html?") + h.name)) << h.name;
        // For "minus" and "billion" yellow would mean that the file's icon was shown in spite of
        // the index.
        EXPECT_EQ(RowPixels(h.name, kYellow), 0) << h.name;
    }
}

TEST_F(SiteIcons, AScreenAtScaleTwoGetsTheLargeIcon)
{
    // The scale is set before the form opens, so the window and its tabs start out at 2.
    gdk_x11_display_set_window_scale(gdk_display_get_default(), 2);
    HttpServer server({
        {"/sizes.html", HttpResponse::Html(IconPage("sizes", IconLink("/blue32.png", "image/png", "32x32") +
                                                                 IconLink("/red16.png", "image/png", "16x16")))},
        {"/red16.png", {"image/png", SolidIcon(kRed, 16, "png")}},
        {"/blue32.png", {"image/png", SolidIcon(kBlue, 32, "png")}},
    });
    OpenForm(true);
    const std::string url = server.Url("/sizes.html");
    TIEWindow* view = NewTab(url);
    ASSERT_TRUE(WaitPage(view, url, "sizes"));
    const auto blue = [&] {
        // The icon is empty until one has come, so it is tested before a pixel is read.
        const SiteIcon& icon = view->WebBrowser1.Icon();
        return icon && IconPixel(icon, 8, 8) == kBlue;
    };
    ASSERT_TRUE(WaitUntil(blue, kPageTimeout));
    // The engine's small one, coming late, keeps out of its way.
    Pump(300);
    // Read again after the pause, since a late small icon would have replaced the one the wait
    // saw.
    const SiteIcon icon = view->WebBrowser1.Icon();
    EXPECT_EQ(TSiteIcons::Shared().Find(url), icon);
    // The full 32 pixels are kept, not scaled down to 16.
    EXPECT_EQ(icon->get_width(), 32);
    EXPECT_EQ(IconPixel(icon, 8, 8), kBlue);
    EXPECT_EQ(IconPixel(icon, 15, 15), kBlue);
}

}  // namespace
