// Themes from strangers at start-up: a theme folder that is gone, a theme
// name with blanks at its ends, and bitmaps no skin needs.
#include <gtest/gtest.h>

#include <cerrno>

#include "app/MAIN.h"
#include "app/Settings.h"
#include "platform/base/Error.h"
#include "platform/vcl/Application.h"
#include "support/Bmp.h"
#include "support/MainWindow.h"
#include "support/RealInput.h"
#include "support/WaitUntil.h"

using namespace test;

namespace {
class ThemeFolder : public MainWindowTest {};
}  // namespace

TEST_F(ThemeFolder, AMissingThemeIsToldOnceAndTheDefaultThemeStandsIn)
{
    WriteFile("setting.ini", "[Theme]\r\nDir=gone\r\n");
    TMainForm& f = *Open();
    Pump();
    EXPECT_EQ(messages, (std::vector<std::string>{
                            PlatformMessages::FileOpen("resources/gone", PlatformMessages::SystemReason(ENOENT))}));
    EXPECT_EQ(f.ThemeDir, "resources/default");
    EXPECT_EQ(f.ImageList1->Count(), 3);
}

TEST_F(ThemeFolder, ANameWithBlanksAtItsEndsNamesTheSameThemeAtTheNextStart)
{
    InstallBundledTheme("default", " my theme ");
    WriteFile("setting.ini", "[Theme]\r\nDir=\" my theme \"\r\n");
    for (int start = 0; start < 2; ++start) {
        TMainForm& f = *Open();
        EXPECT_EQ(f.ThemeDir, "resources/ my theme ") << "start " << start;
        f.Close();
        Close();
    }
    EXPECT_EQ(IniSectionText(ReadFile("setting.ini"), "Theme"), "[Theme]\r\nDir=\" my theme \"\r\n");
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// A bitmap wider than the drawing library can draw, and one that claims
// more pixels than memory holds: each is told as an invalid bitmap, and
// start-up goes on.
TEST_F(ThemeFolder, BitmapsNoSkinNeedsAreRefusedAndStartUpGoesOn)
{
    WriteEmptyRleBmp("resources/default/Toolbar/ToolBar.bmp", 40000, 34);
    WriteEmptyRleBmp("resources/default/FootBar.bmp", 16000, 16000);
    TMainForm& f = *Open();
    Pump();
    ASSERT_FALSE(messages.empty());
    // Each names its file.
    for (const std::string& m : messages)
        EXPECT_TRUE(m == PlatformMessages::InvalidBitmapIn("resources/default/Toolbar/ToolBar.bmp") ||
                    m == PlatformMessages::InvalidBitmapIn("resources/default/FootBar.bmp"))
            << m;
    EXPECT_EQ(f.TabList.size(), 50u);
    EXPECT_TRUE(f.Image7->Picture().Empty());
}

// The button draws its bitmap at every paint, and the pointer passing over
// it repaints it: the one box stays the only one.
TEST_F(ThemeFolder, AMissingButtonBitmapOpensOneBoxHoweverOftenThePointerPasses)
{
    fs::remove("resources/default/Toolbar/Button/home.bmp");
    // As the program runs: errors escaping a handler go to the error box.
    InstallExceptionHandler();
    Application().MessageSink = nullptr;
    const std::string missing = PlatformMessages::FileOpen("resources/default/Toolbar/Button/home.bmp",
                                                           PlatformMessages::SystemReason(ENOENT));
    const auto boxes = [&] {
        int n = 0;
        for (Gtk::Window* window : Gtk::Window::list_toplevels())
            if (auto* box = dynamic_cast<Gtk::MessageDialog*>(window); box && box->get_visible())
                n += box->property_text().get_value() == missing;
        return n;
    };
    TMainForm& f = *Open();
    f.Show();
    ASSERT_TRUE(WaitUntil([&] { return f.Window().get_mapped(); }, 5000));
    for (int pass = 0; pass < 3; ++pass) {
        MovePointer(*f.HomeButton, 5, 5);
        SettleInput();
        MovePointer(*f.RenewButton, 5, 5);
        SettleInput();
    }
    EXPECT_EQ(boxes(), 1);
    for (Gtk::Window* window : Gtk::Window::list_toplevels())
        if (auto* box = dynamic_cast<Gtk::MessageDialog*>(window)) box->response(Gtk::RESPONSE_OK);
}
