// The themes shipped in resources/: every file the program reads is there,
// is a real Windows bitmap of the size its control needs, and the pieces
// copied 1:1 onto the toolbar blend into it.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/store/IniFile.h"
#include "support/Fixtures.h"

namespace {

namespace fs = std::filesystem;

enum class Fit { Exact, AtMost, Any };

struct ThemeFile {
    const char* path;
    Fit fit;
    int width, height;
};

// Strips and cells must have their exact size; stretched backgrounds may
// have any; the panel's close button is centred in its 16 x 18 place.
const ThemeFile kThemeFiles[] = {
    {"/Toolbar/ToolBar.bmp", Fit::Any, 0, 0},
    {"/Toolbar/Button/back.bmp", Fit::Exact, 68, 34},
    {"/Toolbar/Button/forward.bmp", Fit::Exact, 68, 34},
    {"/Toolbar/Button/bookmark.bmp", Fit::Exact, 48, 24},
    {"/Toolbar/Button/renew.bmp", Fit::Exact, 48, 24},
    {"/Toolbar/Button/home.bmp", Fit::Exact, 48, 24},
    {"/Toolbar/Button/sys.bmp", Fit::Exact, 36, 7},
    {"/Toolbar/AddressBar.bmp", Fit::Any, 0, 0},
    {"/Toolbar/SearchBar.bmp", Fit::Any, 0, 0},
    {"/Toolbar/SearchBarIcon.bmp", Fit::Exact, 19, 15},
    {"/TabBar.bmp", Fit::Any, 0, 0},
    {"/Tab.bmp", Fit::Exact, 19, 19},
    {"/Tab_bg.bmp", Fit::Exact, 19, 19},
    {"/tab_close.bmp", Fit::Exact, 24, 6},
    {"/SideBar.bmp", Fit::Any, 0, 0},
    {"/FootBar.bmp", Fit::Any, 0, 0},
    {"/Bookmark/close1.bmp", Fit::AtMost, 16, 18},
    {"/Bookmark/close2.bmp", Fit::AtMost, 16, 18},
    {"/Bookmark/Bookmark.bmp", Fit::Exact, 16, 16},
    {"/Bookmark/BookmarkFolder.bmp", Fit::Exact, 16, 16},
    {"/Bookmark/Page.bmp", Fit::Exact, 16, 16},
};

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using Ref = std::unique_ptr<T, Unref>;

struct Decoded {
    Ref<GdkPixbuf> pixbuf;  // null when the bytes are no bitmap
    std::string error;
};

// Decodes with GdkPixbuf's BMP loader alone, as the program does, so a PNG
// or JPEG under a .bmp name fails here.
Decoded DecodeBmp(const std::string& bytes)
{
    Decoded result;
    GError* error = nullptr;
    Ref<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("bmp", &error));
    if (loader) {
        const auto* data = reinterpret_cast<const guchar*>(bytes.data());
        if (gdk_pixbuf_loader_write(loader.get(), data, bytes.size(), &error))
            gdk_pixbuf_loader_close(loader.get(), &error);
        else
            gdk_pixbuf_loader_close(loader.get(), nullptr);  // every loader is closed once
        GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
        if (!error && pixbuf) result.pixbuf.reset(GDK_PIXBUF(g_object_ref(pixbuf)));
    }
    if (error) {
        result.error = error->message;
        g_error_free(error);
    }
    return result;
}

Ref<GdkPixbuf> Load(const fs::path& path)
{
    Decoded decoded = DecodeBmp(test::ReadFile(path));
    if (!decoded.pixbuf) ADD_FAILURE() << path << ": " << decoded.error;
    return std::move(decoded.pixbuf);
}

std::uint32_t PixelAt(GdkPixbuf* pixbuf, int x, int y)
{
    const guchar* p = gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) +
                      x * gdk_pixbuf_get_n_channels(pixbuf);
    return p[0] << 16 | p[1] << 8 | p[2];
}

constexpr std::uint32_t kKey = 0xFF00FF;

std::vector<fs::path> BundledThemes()
{
    std::vector<fs::path> themes;
    for (const auto& entry : fs::directory_iterator(test::SourceDir() / "resources"))
        if (entry.is_directory()) themes.push_back(entry.path());
    std::sort(themes.begin(), themes.end());
    return themes;
}

}  // namespace

TEST(BundledThemesTest, DefaultIsThereAndEveryNameIsPlainLetters)
{
    std::set<std::string> names;
    for (const fs::path& theme : BundledThemes()) names.insert(theme.filename().string());
    EXPECT_TRUE(names.count("default"));
    EXPECT_GE(names.size(), 2u);
    // A theme's name becomes the name of a menu item and a setting.
    for (const std::string& name : names)
        EXPECT_TRUE(std::regex_match(name, std::regex("[A-Za-z]+"))) << name;
}

TEST(BundledThemesTest, EveryFileIsABitmapOfTheSizeItsControlNeeds)
{
    for (const fs::path& theme : BundledThemes()) {
        for (const ThemeFile& file : kThemeFiles) {
            const fs::path path = theme.string() + file.path;
            SCOPED_TRACE(path.string());
            if (!fs::is_regular_file(path)) {
                ADD_FAILURE() << "missing";
                continue;
            }
            EXPECT_EQ(test::ReadFile(path).substr(0, 2), "BM");
            Ref<GdkPixbuf> pixbuf = Load(path);
            if (!pixbuf) continue;
            const int width = gdk_pixbuf_get_width(pixbuf.get());
            const int height = gdk_pixbuf_get_height(pixbuf.get());
            if (file.fit == Fit::Exact) {
                EXPECT_EQ(width, file.width);
                EXPECT_EQ(height, file.height);
            } else if (file.fit == Fit::AtMost) {
                EXPECT_LE(width, file.width);
                EXPECT_LE(height, file.height);
            }
        }
    }
}

TEST(BundledThemesTest, ColourFileGivesAllSixColours)
{
    const std::set<std::string> keys = {"Title", "Tab", "Tab_bg", "BookmarkTitle", "Bookmark",
                                        "FootBar"};
    for (const fs::path& theme : BundledThemes()) {
        const fs::path ini = theme / "theme.ini";
        SCOPED_TRACE(ini.string());
        ASSERT_TRUE(fs::is_regular_file(ini));
        const std::vector<std::string> found = TIniFile(ini.string()).ReadSection("Colors");
        EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), keys);
        for (const std::string& key : keys) {
            const std::string value = TIniFile(ini.string()).ReadString("Colors", key, "");
            EXPECT_TRUE(std::regex_match(value, std::regex("#[0-9A-Fa-f]{6}"))) << key << '=' << value;
        }
        // Windows line ends, as every other file of a theme written there.
        const std::string text = test::ReadFile(ini);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r'));
    }
}

TEST(BundledThemesTest, ToolbarTopCornersAreCutOutOfTheWindow)
{
    for (const fs::path& theme : BundledThemes()) {
        SCOPED_TRACE(theme.string());
        Ref<GdkPixbuf> toolbar = Load(theme / "Toolbar/ToolBar.bmp");
        ASSERT_TRUE(toolbar);
        const int width = gdk_pixbuf_get_width(toolbar.get());
        const int height = gdk_pixbuf_get_height(toolbar.get());
        EXPECT_EQ(PixelAt(toolbar.get(), 0, 0), kKey);
        EXPECT_EQ(PixelAt(toolbar.get(), width - 1, 0), kKey);
        // Only the corners: the top edge and the bottom corners are chrome.
        EXPECT_NE(PixelAt(toolbar.get(), width / 2, 0), kKey);
        EXPECT_NE(PixelAt(toolbar.get(), 0, height - 1), kKey);
        EXPECT_NE(PixelAt(toolbar.get(), width - 1, height - 1), kKey);
    }
}

// Buttons are copied onto their background without a mask, so both frames
// must carry the background's own pixels at their edges. Positions are the
// ones at the designed width of 872, which the bundled backgrounds are
// drawn at.
TEST(BundledThemesTest, ButtonsCarryTheBackgroundTheyAreCopiedOnto)
{
    struct Placement {
        const char* button;
        const char* background;
        int left, top, width, height;
    };
    const Placement placements[] = {
        {"/Toolbar/Button/back.bmp", "/Toolbar/ToolBar.bmp", 30, 22, 34, 34},
        {"/Toolbar/Button/forward.bmp", "/Toolbar/ToolBar.bmp", 84, 22, 34, 34},
        {"/Toolbar/Button/bookmark.bmp", "/Toolbar/ToolBar.bmp", 132, 28, 24, 24},
        {"/Toolbar/Button/renew.bmp", "/Toolbar/ToolBar.bmp", 162, 28, 24, 24},
        {"/Toolbar/Button/home.bmp", "/Toolbar/ToolBar.bmp", 192, 28, 24, 24},
        {"/Toolbar/Button/sys.bmp", "/Toolbar/ToolBar.bmp", 762, 8, 18, 7},
        {"/Toolbar/Button/sys.bmp", "/Toolbar/ToolBar.bmp", 842, 8, 18, 7},
        {"/Toolbar/SearchBarIcon.bmp", "/Toolbar/SearchBar.bmp", 5, 2, 19, 15},
    };
    for (const fs::path& theme : BundledThemes()) {
        for (const Placement& p : placements) {
            SCOPED_TRACE(theme.string() + p.button);
            Ref<GdkPixbuf> button = Load(theme.string() + p.button);
            Ref<GdkPixbuf> background = Load(theme.string() + p.background);
            ASSERT_TRUE(button && background);
            const int frames = gdk_pixbuf_get_width(button.get()) / p.width;
            for (int frame = 0; frame < frames; ++frame)
                for (int y = 0; y < p.height; ++y)
                    for (int x : {0, p.width - 1})
                        ASSERT_EQ(PixelAt(button.get(), frame * p.width + x, y),
                                  PixelAt(background.get(), p.left + x, p.top + y))
                            << "frame " << frame << " at " << x << ',' << y;
        }
    }
}

// The edit boxes are painted in the colour of their background's middle
// pixel, so everything they cover must be that colour, or the box would
// show as a patch.
TEST(BundledThemesTest, EditBoxesCoverAFlatMiddle)
{
    struct Box {
        const char* background;
        int width, height;                       // as shown at the designed width
        int left, top, boxWidth, boxHeight;      // the box within it
    };
    const Box boxes[] = {
        {"/Toolbar/AddressBar.bmp", 472, 21, 13, 4, 447, 14},
        {"/Toolbar/SearchBar.bmp", 121, 21, 27, 3, 80, 16},
    };
    for (const fs::path& theme : BundledThemes()) {
        for (const Box& b : boxes) {
            SCOPED_TRACE(theme.string() + b.background);
            Ref<GdkPixbuf> bitmap = Load(theme.string() + b.background);
            ASSERT_TRUE(bitmap);
            const int w = gdk_pixbuf_get_width(bitmap.get());
            const int h = gdk_pixbuf_get_height(bitmap.get());
            const std::uint32_t middle = PixelAt(bitmap.get(), w / 2, h / 2);
            // Shown pixel (x, y) comes from the bitmap's pixel under its centre.
            for (int y = b.top; y < b.top + b.boxHeight; ++y)
                for (int x = b.left; x < b.left + b.boxWidth; ++x)
                    ASSERT_EQ(PixelAt(bitmap.get(), (2 * x + 1) * w / (2 * b.width),
                                      (2 * y + 1) * h / (2 * b.height)),
                              middle)
                        << "at " << x << ',' << y;
        }
    }
}
