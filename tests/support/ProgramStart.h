#pragma once
// The program's windows opened as its start opens them (main window, then
// the about box, whose creation opens the first tab), in a sandbox that
// holds only the theme (the program's icons are compiled in), where the
// start page's own scheme may load besides 127.0.0.1.
#include <string>
#include <vector>

#include "about/about.h"
#include "support/BrowsingFixture.h"

namespace test {

class ProgramStart : public BrowsingTest {
protected:
    void SetUp() override;

    // Runs the program's start; waits until the main window is on the
    // screen and the first tab's page has loaded.
    TMainForm& Start();
    // The script's answer once `script` gives something other than "",
    // or "" after the page timeout.
    std::string WaitForScript(TIEWindow* view, const std::string& script);

    // Every top-level navigation a page asked for, in order.
    std::vector<std::string> navigations;
};

}  // namespace test
