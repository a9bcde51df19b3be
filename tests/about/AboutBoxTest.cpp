// The about box, shown from the menu under a real window manager and driven
// by real input: where and how it appears, its link, icon and "×", which of
// its parts move it, and that the main window waits while it is shown.
#include <gtest/gtest.h>

#include <functional>
#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <glibmm/main.h>

#include "about/MakerSite.h"
#include "support/ProgramStart.h"
#include "support/RealInput.h"
#include "support/WaitUntil.h"
#include "support/WindowManager.h"

namespace test {
namespace {

class AboutBoxTest : public ProgramStart {
protected:
    void SetUp() override
    {
        ProgramStart::SetUp();
        if (IsSkipped()) return;
        REQUIRE_WINDOW_MANAGER(wm);
        Start();
    }

    // Shows the box from the menu and runs `steps` while it is shown; the
    // box is closed afterwards if the steps left it open. True when the
    // steps ran and the modal show has returned.
    bool WhileShown(const std::function<void()>& steps, const std::function<void()>& atOnce = [] {})
    {
        bool ran = false;
        Glib::signal_idle().connect_once([&] {
            atOnce();
            if (WaitUntil([this] { return form->AboutBox->Window().get_mapped(); }, kPageTimeout)) {
                SettleInput();
                steps();
            }
            ran = true;
            if (form->AboutBox->Window().get_visible()) form->AboutBox->Close();
        }, Glib::PRIORITY_HIGH);  // before the box's own timers: "at once" means at once
        form->N24->OnClick(form->N24);
        return ran;
    }

    // Where the box's window lies on the screen, as the X server has it.
    TPoint BoxOrigin() const
    {
        int x = 0, y = 0;
        form->AboutBox->Window().get_window()->get_origin(x, y);
        return {x, y};
    }

    WindowManager wm;
};

TEST_F(AboutBoxTest, AppearsCentredAt217By102TransparentAndFadesInToOpaque)
{
    std::vector<int> alphas;
    TPoint origin{};
    int width = 0, height = 0;
    double opacityAtOnce = -1;
    const auto atOnce = [&] {
        alphas.push_back(form->AboutBox->AlphaBlendValue());
        opacityAtOnce = form->AboutBox->Window().get_opacity();
    };
    ASSERT_TRUE(WhileShown([&] {
        WaitUntil(
            [&] {
                if (form->AboutBox->AlphaBlendValue() != alphas.back()) alphas.push_back(form->AboutBox->AlphaBlendValue());
                return alphas.back() == 255;
            },
            kPageTimeout);
        EXPECT_EQ(form->AboutBox->Window().get_opacity(), 1.0);
        origin = BoxOrigin();
        width = form->AboutBox->Window().get_window()->get_width();
        height = form->AboutBox->Window().get_window()->get_height();
    }, atOnce));
    EXPECT_EQ(opacityAtOnce, 0.0);
    ASSERT_FALSE(alphas.empty());
    EXPECT_EQ(alphas.front(), 0);
    EXPECT_EQ(alphas.back(), 255);
    // Every value seen is a step of the fade, each above the one before.
    for (size_t i = 1; i < alphas.size(); ++i) {
        EXPECT_GT(alphas[i], alphas[i - 1]);
        EXPECT_EQ((alphas[i] - 5) % 10, 0) << alphas[i];
    }
    EXPECT_EQ(width, 217);
    EXPECT_EQ(height, 102);
    Gdk::Rectangle screen;
    Gdk::Display::get_default()->get_monitor(0)->get_geometry(screen);
    EXPECT_EQ(origin.X, (screen.get_width() - 217) / 2);
    EXPECT_EQ(origin.Y, (screen.get_height() - 102) / 2);
    EXPECT_FALSE(form->AboutBox->Window().get_visible());

    // Each show starts over from transparent.
    alphas.clear();
    ASSERT_TRUE(WhileShown([] {}, atOnce));
    EXPECT_EQ(alphas, std::vector<int>{0});
}

TEST_F(AboutBoxTest, LinkAndIconEachOpenOneTabOnTheLinksCaptionAndClose)
{
    struct Case {
        const char* what;
        TControl* control;
        int x, y;
    };
    const Case cases[] = {{"link", form->AboutBox->Comments, 20, 6}, {"icon", form->AboutBox->VornixIcon, 16, 16}};
    ASSERT_EQ(form->AboutBox->Comments->Caption(), kMakerSiteURL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = form->TabCount;
        bool closedByClick = false;
        ASSERT_TRUE(WhileShown([&] {
            ClickAt(*c.control, c.x, c.y);
            closedByClick = WaitUntil([this] { return !form->AboutBox->Window().get_visible(); }, kPageTimeout);
        }));
        EXPECT_TRUE(closedByClick);
        ASSERT_EQ(form->TabCount, before + 1);
        TIEWindow* view = form->ViewList[before];
        EXPECT_EQ(form->ActiveView(), view);
        EXPECT_TRUE(WaitPage(view, kMakerSiteURL, "Vornix スタートページ"));
    }
}

TEST_F(AboutBoxTest, CrossClosesWithoutOpeningAnything)
{
    bool closedByClick = false;
    ASSERT_TRUE(WhileShown([&] {
        ClickAt(*form->AboutBox->Label1, 5, 6);
        closedByClick = WaitUntil([this] { return !form->AboutBox->Window().get_visible(); }, kPageTimeout);
    }));
    EXPECT_TRUE(closedByClick);
    EXPECT_EQ(form->TabCount, 1);
}

TEST_F(AboutBoxTest, DraggingTheBackgroundNameOrVersionMovesTheBoxAndNothingElseDoes)
{
    struct Case {
        const char* what;
        TControl* control;
        int x, y;
        bool moves;
    };
    const Case cases[] = {
        {"background", form->AboutBox, 6, 92, true},
        {"name", form->AboutBox->ProductName, 12, 8, true},
        {"version", form->AboutBox->Version, 12, 6, true},
        {"copyright", form->AboutBox->Copyright, 12, 6, false},
        {"link", form->AboutBox->Comments, 12, 6, false},
    };
    std::vector<unsigned> commands;
    form->AboutBox->OnSysCommand = [&](unsigned code, bool&) { commands.push_back(code); };
    ASSERT_TRUE(WhileShown([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            commands.clear();
            const TPoint before = BoxOrigin();
            DragFrom(*c.control, c.x, c.y, 40, 30);
            // The box follows the pointer from where the move began, a step
            // or so into the drag.
            const bool moved = WaitUntil(
                [&] {
                    const TPoint now = BoxOrigin();
                    return now.X - before.X >= 30 && now.X - before.X <= 40 && now.Y - before.Y >= 22 &&
                           now.Y - before.Y <= 30;
                },
                c.moves ? kPageTimeout : 500);
            EXPECT_EQ(moved, c.moves) << before.X << "," << before.Y << " -> " << BoxOrigin().X << "," << BoxOrigin().Y;
            if (c.moves) {
                ASSERT_FALSE(commands.empty());
                EXPECT_EQ(commands.front(), 61458u);
            } else {
                EXPECT_TRUE(commands.empty());
                EXPECT_EQ(BoxOrigin().X, before.X);
            }
            // The link's press opens nothing without a release on it; the box stays.
            ASSERT_TRUE(form->AboutBox->Window().get_visible());
        }
    }));
    EXPECT_EQ(form->TabCount, 1);
}

TEST_F(AboutBoxTest, MainWindowTakesNoInputWhileTheBoxIsShown)
{
    // A double click on the empty tab strip opens a tab, but not while the
    // box is shown.
    ASSERT_TRUE(WhileShown([&] {
        DoubleClickAt(*form->TabStrip, 400, 10);
        SettleInput(200);
        EXPECT_EQ(form->TabCount, 1);
        ClickAt(*form->HomeButton, 12, 12);
        SettleInput(200);
        EXPECT_TRUE(form->AboutBox->Window().get_visible());
    }));
    EXPECT_EQ(form->TabCount, 1);
    DoubleClickAt(*form->TabStrip, 400, 10);
    EXPECT_TRUE(WaitUntil([&] { return form->TabCount == 2; }, kPageTimeout));
}

}  // namespace
}  // namespace test
