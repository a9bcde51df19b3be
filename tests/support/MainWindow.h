#pragma once
// A main window in a sandbox: its own working folder with a theme, its own
// home (registry, Favorites), and message boxes recorded instead of shown.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/MAIN.h"
#include "support/Fixtures.h"

namespace test {

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Copies a bundled theme into resources/<as> of the sandbox.
    void InstallBundledTheme(const std::string& name, const std::string& as);
    // Creates the main window; it runs its whole start-up.
    TMainForm* Open();
    void Close();
    // Lets the toolkit draw and run idle work for a moment.
    void Pump(int ms = 50);
    // Opens the command menu with a right click on the toolbar, as a user
    // does, then clicks the items captioned `path` in turn with the pointer:
    // a submenu, an item in it. False when the menu did not open or an item
    // was not there.
    bool ChooseCommand(const std::vector<std::string>& path);

    TempDir dir;
    std::unique_ptr<ScopedCwd> cwd;
    TMainForm* form = nullptr;
    // Every message and error box, in order.
    std::vector<std::string> messages;
};

}  // namespace test
