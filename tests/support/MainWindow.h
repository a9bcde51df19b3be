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
    // Chooses the theme `name` in the shown window's command menu with the
    // real pointer, as a user does: a right click on the toolbar, then
    // "テーマ(&T)", then the theme's item. False when a menu did not open
    // or no item has the name.
    bool ChooseTheme(const std::string& name);

    TempDir dir;
    std::unique_ptr<ScopedCwd> cwd;
    TMainForm* form = nullptr;
    // Every message and error box, in order.
    std::vector<std::string> messages;
};

}  // namespace test
