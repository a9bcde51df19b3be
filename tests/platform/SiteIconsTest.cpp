// Sites' icons below the lists that show them: decoding what a site or a
// shortcut gives (and refusing what is no icon, without a stall), the
// shortcut's own icon from a local file or fetched once from a loopback
// server into our cache, the switch that turns fetching off, and the
// engine's record kept private in the cache folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>

#include "platform/store/ShortcutIcons.h"
#include "platform/web/SiteIcons.h"
#include "platform/web/WebContext.h"
#include "support/Fixtures.h"
#include "support/HttpServer.h"
#include "support/IconBytes.h"
#include "support/WaitUntil.h"

using namespace test;

namespace {

// The tests compare decoded pixels with these by exact equality, so a picture has to come through
// encoding and decoding without any loss of colour.
constexpr TColor kRed = RGBColor(230, 20, 20), kBlue = RGBColor(20, 40, 230), kGreen = RGBColor(20, 200, 40);

// Gives the permission bits with the set-id and sticky bits, or -1 when stat fails, so a missing
// file can't match an expected mode. It follows symbolic links.
int Mode(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

class ShortcutIcon : public testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so UseHome is not reached and gtest doesn't run the
        // test's body.
        if (!DisplayAvailable()) GTEST_SKIP() << "no display";
        UseHome(home.Path());
    }
    // What LoadShortcutIcon hands over, waited for.
    std::optional<SiteIcon> Load(const std::string& file, const std::string& index = "", int scale = 1)
    {
        // Two kinds of nothing have to stay apart: an empty optional means the callback never ran
        // within ten seconds, while a filled optional holding an empty SiteIcon means the answer
        // was "no icon". Callers therefore check `got` first and `*got` second.
        std::optional<SiteIcon> got;
        LoadShortcutIcon(file, index, scale, [&](SiteIcon icon) { got = icon; });
        WaitUntil([&] { return got.has_value(); }, 10000);
        return got;
    }
    TempDir home;
};

TEST(SiteIconDecoding, PicturesBecomeIconsAtTheScreensScale)
{
    // An icon is 16 units wide, so its device side is 16 times the scale: the 32-pixel PNG is
    // reduced to 16 at scale 1 and keeps its 32 at scale 2.
    struct Case {
        const char* name;
        std::string bytes;
        int scale;
        TColor color;
        int deviceSide;
    } cases[] = {
        {"png 16", SolidIcon(kRed, 16, "png"), 1, kRed, 16},
        {"png 32 at scale 1", SolidIcon(kBlue, 32, "png"), 1, kBlue, 16},
        {"png 32 at scale 2", SolidIcon(kBlue, 32, "png"), 2, kBlue, 32},
        {"ico 16", SolidIcon(kGreen, 16, "ico"), 1, kGreen, 16},
        {"ico of 16 and 32 at scale 2: the large one", TwoSizeIco(kRed, kBlue), 2, kBlue, 32},
    };
    for (const Case& c : cases) {
        const SiteIcon icon = DecodeSiteIcon(c.bytes, c.scale);
        ASSERT_TRUE(icon) << c.name;
        EXPECT_EQ(icon->get_width(), c.deviceSide) << c.name;
        EXPECT_EQ(IconPixel(icon, 8, 8), c.color) << c.name;
        // Both points lie inside the smallest expected icon of 16 x 16; this one is its bottom
        // left corner, where a picture that didn't fill the square would show.
        EXPECT_EQ(IconPixel(icon, 0, 15), c.color) << c.name;
    }
}

TEST(SiteIconDecoding, WhatIsNoIconGivesNone)
{
    std::string huge = SolidIcon(kRed, 16, "png");
    // The zeros go after a complete PNG, so the beginning still is a valid picture and the size
    // alone sets this case apart.
    huge.resize(10 * 1024 * 1024, '\0');
    // A PNG whose header claims 60000 x 60000 pixels.
    std::string claimsHuge = SolidIcon(kRed, 16, "png");
    // In a PNG, bytes 16 to 19 hold the width and 20 to 23 the height, high byte first: 0x0000EA60
    // is 60000.
    claimsHuge[16] = 0, claimsHuge[17] = 0, claimsHuge[18] = static_cast<char>(0xEA), claimsHuge[19] = 0x60;
    claimsHuge[20] = 0, claimsHuge[21] = 0, claimsHuge[22] = static_cast<char>(0xEA), claimsHuge[23] = 0x60;
    const std::string png = SolidIcon(kRed, 16, "png");
    // The ico header case gives its length of 6 explicitly, because a string built from the bare
    // literal would end at its first zero byte.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "<html>not an icon</html>"},
        {"10 MB", huge},
        {"svg bomb", SvgBomb()},
        {"claims a giant picture", claimsHuge},
        {"cut short", png.substr(0, png.size() / 2)},
        {"an ico header and nothing else", std::string("\0\0\1\0\1\0", 6)},
        {"a bmp", SolidIcon(kGreen, 16, "bmp")},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(DecodeSiteIcon(c.bytes, 2)) << c.name;
        // The limit holds for each case by itself, so one slow refusal is reported under its own
        // name.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.name;
    }
}

TEST_F(ShortcutIcon, LocalIcoFilesThatAreRegularFilesOnly)
{
    WriteFile(home / "good.ico", SolidIcon(kGreen, 16, "ico"));
    WriteFile(home / "good.png", SolidIcon(kGreen, 16, "png"));
    fs::create_directory(home / "folder.ico");
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
    // loader that opened it carelessly would give no answer.
    ASSERT_EQ(mkfifo((home / "fifo.ico").c_str(), 0600), 0);
    // Reading /dev/zero never reaches an end, and the link's own name ends in .ico, so the name
    // can't decide what may be read.
    fs::create_symlink("/dev/zero", home / "device.ico");
    WriteFile(home / "not-a-picture.ico", "MZ this is a program");
    // For a local file only an empty index or "0" gives the icon. good.png holds a proper picture
    // and is still refused, as is a path that isn't absolute.
    const struct {
        std::string file, index;
        bool icon;
    } cases[] = {
        {home / "good.ico", "", true},
        {home / "good.ico", "0", true},
        {"file://" + home / "good.ico", "0", true},
        {home / "good.ico", "-1", false},
        {home / "good.ico", "1000000000", false},
        {home / "good.ico", "1", false},
        {home / "good.png", "", false},
        {"good.ico", "", false},
        {home / "folder.ico", "", false},
        {home / "fifo.ico", "", false},
        {home / "device.ico", "", false},
        {home / "not-a-picture.ico", "", false},
        {home / "missing.ico", "", false},
    };
    for (const auto& c : cases) {
        const auto got = Load(c.file, c.index);
        ASSERT_TRUE(got) << c.file << " " << c.index << ": no answer";
        EXPECT_EQ(static_cast<bool>(*got), c.icon) << c.file << " " << c.index;
        if (c.icon && *got) EXPECT_EQ(IconPixel(*got, 8, 8), kGreen);
    }
}

TEST_F(ShortcutIcon, AWebIconIsFetchedOnceAndKeptPrivately)
{
    std::string huge(10 * 1024 * 1024, 'x');
    HttpServer server({
        {"/icon.ico", {"image/x-icon", SolidIcon(kBlue, 32, "ico")}},
        {"/huge.ico", {"image/x-icon", huge}},
        {"/text.ico", {"text/html", "<html>no</html>"}},
        {"/bomb.svg", {"image/svg+xml", SvgBomb()}},
    });
    // The index "1", which gives nothing for a local file, doesn't prevent an icon from a web
    // address.
    const auto first = Load(server.Url("/icon.ico"), "1", 2);
    ASSERT_TRUE(first && *first);
    EXPECT_EQ((*first)->get_width(), 32);
    EXPECT_EQ(IconPixel(*first, 8, 8), kBlue);
    const auto again = Load(server.Url("/icon.ico"), "1", 2);
    ASSERT_TRUE(again && *again);
    // Still one request after two loads: the second answer came without the server.
    EXPECT_EQ(server.Hits("/icon.ico"), 1);

    // The server has no entry for /missing.ico, so that case covers an address with nothing behind
    // it.
    for (const char* path : {"/huge.ico", "/text.ico", "/bomb.svg", "/missing.ico"}) {
        const auto got = Load(server.Url(path));
        ASSERT_TRUE(got) << path;
        EXPECT_FALSE(*got) << path;
        // What gave no icon is not asked for again either.
        Load(server.Url(path));
        EXPECT_EQ(server.Hits(path), 1) << path;
    }
    EXPECT_EQ(Mode(SiteIconFolder() + "/Shortcuts"), 0700);
    for (const auto& entry : fs::directory_iterator(SiteIconFolder() + "/Shortcuts"))
        EXPECT_EQ(Mode(entry.path()), 0600) << entry.path();

    ClearShortcutIcons();
    Load(server.Url("/icon.ico"));
    // The first request and the one after clearing make two; a copy that outlived
    // ClearShortcutIcons would leave the count at 1.
    EXPECT_EQ(server.Hits("/icon.ico"), 2);
}

TEST_F(ShortcutIcon, FetchingTurnedOffAsksNoServer)
{
    HttpServer server({{"/icon.png", {"image/png", SolidIcon(kRed, 16, "png")}}});
    EXPECT_TRUE(ShortcutIconFetching());
    SetShortcutIconFetching(false);
    EXPECT_FALSE(ShortcutIconFetching());
    const auto got = Load(server.Url("/icon.png"));
    ASSERT_TRUE(got);
    EXPECT_FALSE(*got);
    EXPECT_EQ(server.Hits("/icon.png"), 0);
    // The address refused a moment ago has to work now, so an answer given while fetching is off
    // must not be remembered as "this address has no icon".
    SetShortcutIconFetching(true);
    const auto fetched = Load(server.Url("/icon.png"));
    ASSERT_TRUE(fetched && *fetched);
    EXPECT_EQ(IconPixel(*fetched, 3, 3), kRed);
}

TEST_F(ShortcutIcon, TheEnginesRecordIsTheUsersAlone)
{
    // Called only for its effect: the modes below are those of the folder and the record that
    // exist once the context has been made.
    SharedWebContext();
    EXPECT_EQ(Mode(SiteIconFolder()), 0700);
    EXPECT_EQ(Mode(SiteIconFolder() + "/WebpageIcons.db"), 0600);
}

}  // namespace
