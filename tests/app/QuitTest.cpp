// Quit in the command menu closes the window as its close button does.
#include <gtest/gtest.h>

#include "platform/vcl/Application.h"
#include "support/BrowsingFixture.h"
#include "support/Fixtures.h"
#include "support/RealInput.h"
#include "support/WaitUntil.h"

using namespace test;

namespace {

class Quit : public BrowsingTest {};

TEST_F(Quit, QuitChosenFromTheCommandMenuWritesTheSettingsAndEndsTheProgram)
{
    OpenForm(true);
    NewBlankTab();
    ASSERT_FALSE(fs::exists("setting.ini"));
    ClickAt(*form->ToolBarPanel, 200, 40, 3);
    ASSERT_TRUE(WaitUntil([&] { return form->PopupMenu2->Widget().get_visible(); }, 2000));
    // "ファイル(&F)", its submenu, and its last entry, "終了(&X)".
    for (const char* key : {"Down", "Right", "End"}) PressKeys(key);
    ASSERT_TRUE(WaitUntil([&] { return (form->X1->Widget().get_state_flags() & Gtk::STATE_FLAG_PRELIGHT) != 0; }, 2000));
    PressKeys("Return");
    EXPECT_TRUE(WaitUntil([&] { return Application().Terminated(); }, 2000));
    EXPECT_EQ(IniSectionText(ReadFile("setting.ini"), "Theme"), "[Theme]\r\nDir=default\r\n");
}

}  // namespace
