// The drawn panels: every paint reads the bitmap file, stretched panels
// show the whole bitmap, image buttons show one of two frames.
#include <gtest/gtest.h>

#include "browsing/Tab.h"
#include "controls/TabBar.h"
#include "controls/TextBar.h"
#include "controls/ToolBar.h"
#include "controls/ToolBarItem.h"
#include "platform/base/Error.h"
#include "platform/vcl/Label.h"
#include "support/Bmp.h"
#include "support/MainWindow.h"

using namespace test;

namespace {
// The low byte holds red and the high byte blue, so 0x0000FF is red and 0xFF0000 is blue.
constexpr TColor kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

// A two-frame strip for a W x H button: left half `normal`, right `lit`.
void WriteStrip(const fs::path& path, int w, int h, TColor normal, TColor lit)
{
    // For w = 34 the bitmap is 68 wide: columns 0 to 33 take `normal`, 34 to 67 take `lit`.
    WriteBmp(path, 2 * w, h, [=](int x, int) { return x < w ? normal : lit; });
}

class Panels : public testing::Test {
protected:
    void SetUp() override { REQUIRE_DISPLAY(); }
    template <class T>
    T* Make(int w, int h)
    {
        T* c = TComponent::Create<T>(&root);
        c->SetBounds(0, 0, w, h);
        return c;
    }
    // Members are destroyed in reverse order, so `root` goes first and the folder with the bitmaps
    // outlives it. Keep `dir` declared before `root`.
    TempDir dir;
    TComponent root{nullptr};
};

// Stops at the first pixel of another colour. A canvas with no pixels gives true, so the panel
// needs its bounds before this is asked.
bool AllPixels(TCanvas& canvas, TColor color)
{
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            if (canvas.Pixel(x, y) != color) return false;
    return true;
}
}  // namespace

TEST_F(Panels, ToolBarItemShowsItsLeftFrameAndRightFrameWhenHighlighted)
{
    WriteStrip(dir / "b.bmp", 34, 34, kRed, kGreen);
    auto* item = Make<TToolBarItem>(34, 34);
    item->SetImageFile(dir / "b.bmp");
    // No Repaint comes before this check: setting the path has to draw at once.
    EXPECT_TRUE(AllPixels(item->Canvas(), kRed));
    item->ShowHighlight();
    EXPECT_TRUE(AllPixels(item->Canvas(), kGreen));
    item->ShowNormal();
    EXPECT_TRUE(AllPixels(item->Canvas(), kRed));
}

TEST_F(Panels, NewPathOnAHighlightedItemShowsTheNewNormalFrame)
{
    WriteStrip(dir / "a.bmp", 24, 24, kRed, kGreen);
    // Four different colours tell both the file and the frame: blue can only be the left half of
    // b.bmp, white its right half.
    WriteStrip(dir / "b.bmp", 24, 24, kBlue, kWhite);
    auto* item = Make<TToolBarItem>(24, 24);
    item->SetImageFile(dir / "a.bmp");
    item->ShowHighlight();
    item->SetImageFile(dir / "b.bmp");
    EXPECT_TRUE(AllPixels(item->Canvas(), kBlue));
}

TEST_F(Panels, SystemPaintOfAnItemShowsTheNormalFrame)
{
    WriteStrip(dir / "b.bmp", 18, 7, kRed, kGreen);
    auto* item = Make<TToolBarItem>(18, 7);
    item->SetImageFile(dir / "b.bmp");
    item->ShowHighlight();
    // The highlight is not kept as a state: a plain repaint goes back to the left frame, even
    // right after ShowHighlight.
    item->Repaint();
    EXPECT_TRUE(AllPixels(item->Canvas(), kRed));
}

TEST_F(Panels, StretchedPanelShowsTheWholeBitmapDistorted)
{
    // Four quadrants in a 4 x 2 bitmap, stretched to 40 x 30.
    WriteBmp(dir / "q.bmp", 4, 2, [](int x, int y) { return x < 2 ? (y < 1 ? kRed : kGreen) : (y < 1 ? kBlue : kWhite); });
    // Each bitmap pixel becomes 10 x 15 on the panel, so the quadrants meet between columns 19 and
    // 20 and between rows 14 and 15. The probes sit on both sides of those edges and at the outer
    // corners.
    auto* bar = Make<TTextBar>(40, 30);
    bar->SetImageFile(dir / "q.bmp");
    struct Probe {
        int x, y;
        TColor color;
    };
    for (Probe p : {Probe{0, 0, kRed}, Probe{19, 14, kRed}, Probe{0, 29, kGreen}, Probe{19, 15, kGreen},
                    Probe{20, 0, kBlue}, Probe{39, 14, kBlue}, Probe{39, 29, kWhite}, Probe{20, 15, kWhite}})
        EXPECT_EQ(bar->Canvas().Pixel(p.x, p.y), p.color) << p.x << "," << p.y;
}

TEST_F(Panels, EveryPaintReadsTheFileAgain)
{
    WriteStrip(dir / "b.bmp", 10, 10, kRed, kGreen);
    auto* item = Make<TToolBarItem>(10, 10);
    item->SetImageFile(dir / "b.bmp");
    // The same path gets new content and SetImageFile is not called again, so white and blue can
    // appear only if each paint loads the file anew.
    WriteStrip(dir / "b.bmp", 10, 10, kBlue, kWhite);
    item->ShowHighlight();
    EXPECT_TRUE(AllPixels(item->Canvas(), kWhite));
    item->Repaint();
    EXPECT_TRUE(AllPixels(item->Canvas(), kBlue));
}

TEST_F(Panels, MissingAndInvalidFilesRaiseThePlatformMessages)
{
    // This file exists and can be opened, so the error has to come from its content and not from a
    // failed search for it.
    WriteFile(dir / "fake.bmp", "\x89PNG\r\n\x1a\nrest of a png");
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {dir / "none.bmp", "ファイル \"" + (dir / "none.bmp") + "\" は開けません。指定されたファイルが見つかりません。"},
        {"", "ファイル \"\" は開けません。指定されたファイルが見つかりません。"},
        // A PNG renamed: the message names the file.
        {dir / "fake.bmp", "ビットマップイメージが不正です\nファイル \"" + (dir / "fake.bmp") + "\""},
    };
    WriteStrip(dir / "ok.bmp", 10, 10, kRed, kGreen);
    for (const Case& c : cases) {
        auto* item = Make<TToolBarItem>(10, 10);
        // A good picture is drawn first, so there is something on the canvas that the failed
        // change must leave alone.
        item->SetImageFile(dir / "ok.bmp");
        EXPECT_EQ(ErrorOf([&] { item->SetImageFile(c.path); }), c.message) << c.path;
        // The area keeps what was drawn before.
        EXPECT_TRUE(AllPixels(item->Canvas(), kRed));
        // The failed path stays set: the next paint tries it and throws again. Had the item gone
        // back to ok.bmp, this would draw green without an error.
        EXPECT_THROW(item->ShowHighlight(), Exception);
    }
}

TEST_F(Panels, CaseOfAThemePathDoesNotMatter)
{
    WriteStrip(dir / "Toolbar/ToolBar.bmp", 5, 5, kRed, kGreen);
    auto* bar = Make<TTextBar>(5, 5);
    // Both the folder and the file name differ in case from what was written, which a plain open
    // on a case-sensitive file system would not find.
    bar->SetImageFile(dir / "toolbar/Toolbar.bmp");
    // A text bar shows the whole strip, green half included, so only a pixel at the left is sure
    // to be red.
    EXPECT_EQ(bar->Canvas().Pixel(0, 0), kRed);
}

// The toolbar draws the title of the label it was given, where the label
// is and in its colour, at every paint: no main window is needed.
TEST_F(Panels, ToolBarDrawsTheTitleOfItsLabel)
{
    WriteSolidBmp(dir / "toolbar.bmp", 8, 8, kWhite);
    auto* title = TComponent::Create<TLabel>(&root);
    title->SetBounds(40, 4, 300, 13);
    title->SetFontColor(kRed);
    auto* bar = TComponent::Create<TToolBar>(&root, title);
    bar->SetBounds(0, 0, 600, 75);
    bar->SetImageFile(dir / "toolbar.bmp");
    EXPECT_TRUE(AllPixels(bar->Canvas(), kWhite)) << "no caption, no title";
    // The columns the title covers, and whether it is drawn in red.
    const auto drawn = [&](int& first, int& last, bool& red) {
        // These start values suit min and max, and they also make an undrawn title fail: `first`
        // stays 600, which is not below left + 10.
        first = bar->Width(), last = -1, red = false;
        for (int y = 0; y < bar->Height(); ++y)
            for (int x = 0; x < bar->Width(); ++x)
                if (const TColor c = bar->Canvas().Pixel(x, y); c != kWhite) {
                    first = std::min(first, x), last = std::max(last, x);
                    // Smoothed letter edges blend red with the white behind them, so one nearly
                    // pure red pixel is enough.
                    red = red || (GetRValue(c) > 200 && GetGValue(c) < 100 && GetBValue(c) < 100);
                    EXPECT_LE(y, 21) << "within the title's line";
                }
    };
    // The second round moves the label and only repaints the bar, which shows that the position is
    // read at each paint and not kept from the first.
    for (int left : {40, 200}) {
        title->SetLeft(left);
        title->SetCaption("Example page");
        bar->Repaint();
        int first = 0, last = 0;
        bool red = false;
        drawn(first, last, red);
        EXPECT_GE(first, left);
        EXPECT_LT(first, left + 10);
        EXPECT_GT(last, first + 30);
        EXPECT_TRUE(red);
    }
    title->SetCaption("");
    bar->Repaint();
    EXPECT_TRUE(AllPixels(bar->Canvas(), kWhite)) << "the title went with the caption";
}

namespace {
class DrawnWindow : public MainWindowTest {};

// Columns of the toolbar that differ from a plain repaint of it.
std::vector<int> ChangedColumns(TToolBar& bar, int y0, int y1, const std::function<void()>& draw)
{
    // This repaint is the baseline and also wipes whatever an earlier call drew, so calls can
    // follow one another on the same toolbar.
    bar.Repaint();
    std::vector<std::vector<TColor>> old(bar.Width(), std::vector<TColor>(y1 - y0));
    for (int x = 0; x < bar.Width(); ++x)
        for (int y = y0; y < y1; ++y) old[x][y - y0] = bar.Canvas().Pixel(x, y);
    draw();
    std::vector<int> changed;
    for (int x = 0; x < bar.Width(); ++x)
        for (int y = y0; y < y1; ++y)
            if (bar.Canvas().Pixel(x, y) != old[x][y - y0]) {
                // Each column is added at most once and from left to right, so front() is the
                // leftmost change and back() the rightmost. Rows run from y0 up to but not
                // including y1.
                changed.push_back(x);
                break;
            }
    return changed;
}
}  // namespace

TEST_F(DrawnWindow, LongTitleEndsInAnEllipsisWithinFourHundredPixels)
{
    TMainForm& f = *Open();
    const std::string title(300, 'W');
    const auto changed = ChangedColumns(*f.ToolBarPanel, 0, 75, [&] { f.ToolBarPanel->DrawTitle(title, 100); });
    ASSERT_FALSE(changed.empty());
    EXPECT_GE(changed.front(), 100);
    // The title starts at 100 and has 400 pixels of room, so column 499 is the last it may touch.
    EXPECT_LT(changed.back(), 500);
    EXPECT_GT(changed.back(), 480) << "the ellipsis ends near the right edge";
    // A short title draws only where its letters are.
    const auto shortTitle = ChangedColumns(*f.ToolBarPanel, 0, 75, [&] { f.ToolBarPanel->DrawTitle("Vornix", 100); });
    ASSERT_FALSE(shortTitle.empty());
    EXPECT_LT(shortTitle.back(), 180);
}

TEST_F(DrawnWindow, ToolBarDrawsTheTitleOnlyWhenThereIsOne)
{
    TMainForm& f = *Open();
    f.Label3->SetCaption("");
    const auto none = ChangedColumns(*f.ToolBarPanel, 0, 22, [&] { f.ToolBarPanel->Repaint(); });
    EXPECT_TRUE(none.empty());
    const auto some = ChangedColumns(*f.ToolBarPanel, 0, 22, [&] {
        // The caption is set inside the callback, after the baseline was taken with an empty one.
        // Set any earlier, the title would be in both pictures and no column would differ.
        f.Label3->SetCaption("Example page");
        f.ToolBarPanel->Repaint();
    });
    ASSERT_FALSE(some.empty());
    EXPECT_GE(some.front(), f.Label3->Left());
}

TEST_F(DrawnWindow, SideBarsAndFooterReadTheirFilesOnlyAtStartUp)
{
    TMainForm& f = *Open();
    const TColor before = f.Image5->Picture().Pixel(0, 0);
    // Flipping every colour bit gives a colour that differs from `before` whatever the theme's
    // picture holds, so a second read of the file would show.
    WriteSolidBmp("resources/default/SideBar.bmp", 2, 10, before ^ 0xFFFFFF);
    Pump();
    EXPECT_EQ(f.Image5->Picture().Pixel(0, 0), before);
}
