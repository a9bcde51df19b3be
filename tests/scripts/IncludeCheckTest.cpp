// The include check of the test command (scripts/check-includes.sh), run on
// small trees of its own: includes that run down pass; an include of a
// folder above the file's own or beside it, one that climbs with "..", and
// a source in a folder without a rank fail the check and are named.
#include <gtest/gtest.h>

#include <glibmm/spawn.h>

#include <string>
#include <vector>

#include "support/Fixtures.h"

using namespace test;

namespace {

// Two tests share one routine: plant a tree of tiny sources in a temporary folder, run the script
// on it as a child process, then compare its exit status and the text it printed. The first test
// leaves the planted tree as it is and expects success with an exact summary line. The second adds
// one bad file per case to a fresh copy of that tree and expects failure with a single finding.
// The planted tree therefore has to pass by itself, or the findings of the second test would no
// longer be down to the added file.
struct CheckResult {
    // The status as the system reports it for an ended child, not the bare exit code: a script
    // that ends with exit 1 gives 256 on Linux. Compare it with 0 and nothing else.
    int status = -1;
    std::string output;
};

// Runs the check on the tree at `root`.
CheckResult Check(const fs::path& root)
{
    CheckResult result;
    std::string errors;
    // The script gets the root as its one argument, with no shell between, so spaces in the path
    // need no quoting. The call waits for the script to end and throws if it can't be started.
    Glib::spawn_sync("", std::vector<std::string>{(SourceDir() / "scripts/check-includes.sh").string(), root.string()},
                     Glib::SPAWN_DEFAULT, {}, &result.output, &errors, &result.status);
    // Findings count whichever stream they were written to. It also means that anything on the
    // error stream breaks the exact comparison in the passing test.
    result.output += errors;
    return result;
}

// A tree whose includes all run down, as the program's do.
void PlantCleanTree(const fs::path& root)
{
    // Many of the headers named below are never planted, such as platform/store/Registry.h, so the
    // check has to judge an include by its path and not by finding the file.
    WriteFile(root / "platform/base/Error.h", "#pragma once\n#include <string>\n");
    WriteFile(root / "platform/vcl/Form.h", "#pragma once\n#include \"platform/base/Error.h\"\n");
    WriteFile(root / "platform/store/ShellUIHelper.cpp", "#include \"platform/vcl/Form.h\"\n");
    WriteFile(root / "platform/web/WebBrowser.hpp", "#include \"platform/store/Registry.h\"\n");
    WriteFile(root / "controls/Frame.h", "#include \"controls/FrameHost.h\"\n#include \"platform/vcl/Form.h\"\n");
    WriteFile(root / "browsing/Tab.cpp", "#include \"browsing/Tab.h\"\n#include \"controls/ImgDrawPanel.h\"\n");
    WriteFile(root / "favorites/BookMark.cpp", "#include \"browsing/ViewHost.h\"\n#include \"controls/HitZones.h\"\n");
    WriteFile(root / "about/about.cpp", "#include \"about/MakerSite.h\"\n#include \"browsing/TabList.h\"\n");
    WriteFile(root / "app/MAIN.cpp", "#include \"about/about.h\"\n#include \"favorites/BookMark.h\"\n"
                                     "#include \"controls/Frame.h\"\n// #include \"app/x.h\" in a comment\n");
    WriteFile(root / "options/OptionsWindow.h", "#include \"app/StartUp.h\"\n#include <gtkmm/window.h>\n");
    WriteFile(root / "tools/themegen.cpp", "#include \"controls/ThemeFiles.h\"\n");
    // Test sources leave out the leading tests/: support/HttpServer.h is meant to count as
    // tests/support/, this file's own folder.
    WriteFile(root / "tests/support/HttpServer.cpp", "#include \"support/HttpServer.h\"\n#include \"app/MAIN.h\"\n");
    WriteFile(root / "tests/app/MainFormTest.cpp", "#include \"app/MAIN.h\"\n#include \"support/Fixtures.h\"\n");
    WriteFile(root / "tests/desktop/InstalledProgramTest.cpp", "#include \"desktop/InstalledProgram.h\"\n");
    // FuzzFile.h has no folder in its path and has to pass as a header beside the file.
    WriteFile(root / "tests/fuzz/fuzz_ini.cpp", "#include \"FuzzFile.h\"\n#include \"platform/store/IniFile.h\"\n");
    WriteFile(root / "bench/bench_tabs.cpp", "#include \"bench/BenchClock.h\"\n#include \"support/HttpServer.h\"\n");
    // Build trees are not sources.
    WriteFile(root / "build/CMakeFiles/CompilerIdCXX.cpp", "#include \"../app/MAIN.h\"\n");
}

TEST(IncludeCheck, PassesATreeWhoseIncludesRunDownAndSaysWhatItJudged)
{
    TempDir dir;
    PlantCleanTree(dir.Path());
    const CheckResult result = Check(dir.Path());
    EXPECT_EQ(result.status, 0) << result.output;
    // The text is compared whole, so the counts must follow the planted tree: 16 sources, one in
    // each of 16 folders. The file under build/ would be a seventeenth, and its climbing include
    // would fail the check. Adding a file above changes these numbers.
    EXPECT_EQ(result.output, "includes: 16 files in 16 folders judged, each includes only its own folder and folders below it\n");
}

TEST(IncludeCheck, FailsOnAnIncludeAboveBesideOrClimbingAndNamesIt)
{
    struct Case {
        const char* file;
        const char* line;
        // Searched for as a part of the output, so a case may stop before the end of the message,
        // as most do.
        const char* named;
    };
    // The order of the folders shows in the pairs: favorites/ may include browsing/ in the clean
    // tree, while here browsing/ may not include favorites/. favorites/ and about/ both lie above
    // browsing/ and below app/, yet favorites/ may not include about/.
    const Case cases[] = {
        {"platform/base/Text.cpp", "#include \"controls/ThemeFiles.h\"",
         "platform/base/Text.cpp:2: platform/base/ includes \"controls/ThemeFiles.h\" of controls/, which is not below it"},
        {"platform/vcl/Application.cpp", "#include \"platform/web/WebContext.h\"",
         "platform/vcl/Application.cpp:2: platform/vcl/ includes \"platform/web/WebContext.h\" of platform/web/"},
        {"platform/store/Registry.hpp", "#include \"platform/web/WebContext.h\"",
         "platform/store/Registry.hpp:2: platform/store/ includes \"platform/web/WebContext.h\" of platform/web/"},
        {"platform/web/WebBrowser.cpp", "#include \"controls/HitZones.h\"",
         "platform/web/WebBrowser.cpp:2: platform/web/ includes \"controls/HitZones.h\" of controls/"},
        {"controls/TabBar.cpp", "#include \"app/MAIN.h\"", "controls/TabBar.cpp:2: controls/ includes \"app/MAIN.h\""},
        {"controls/Frame.cpp", "  #  include <browsing/CHILDWIN.h>",
         "controls/Frame.cpp:2: controls/ includes <browsing/CHILDWIN.h>"},
        {"browsing/Navigation.h", "#include \"favorites/FavoritesHost.h\"",
         "browsing/Navigation.h:2: browsing/ includes \"favorites/FavoritesHost.h\""},
        {"favorites/BookMark.h", "#include \"about/MakerSite.h\"",
         "favorites/BookMark.h:2: favorites/ includes \"about/MakerSite.h\""},
        {"about/about.cpp", "#include \"app/MAIN.h\"", "about/about.cpp:2: about/ includes \"app/MAIN.h\""},
        {"app/MAIN.cpp", "#include \"options/OptionsWindow.h\"",
         "app/MAIN.cpp:2: app/ includes \"options/OptionsWindow.h\" of options/"},
        {"tests/support/WebProcesses.cpp", "#include \"bench/ProcessTree.h\"",
         "tests/support/WebProcesses.cpp:2: tests/support/ includes \"bench/ProcessTree.h\" of bench/"},
        {"tests/app/KeysTest.cpp", "#include \"desktop/InstalledProgram.h\"",
         "tests/app/KeysTest.cpp:2: tests/app/ includes \"desktop/InstalledProgram.h\" of tests/desktop/"},
        // Climbing out of the folder hides where a header lies, in any folder.
        {"controls/TabBar.cpp", "#include \"../app/MAIN.h\"",
         "controls/TabBar.cpp:2: controls/ includes \"../app/MAIN.h\", which climbs with \"..\""},
        {"app/MAIN.cpp", "#include \"platform/../app/MAIN.h\"",
         "app/MAIN.cpp:2: app/ includes \"platform/../app/MAIN.h\", which climbs"},
        {"bench/bench_paint.cpp", "#include <../tests/support/Screen.h>",
         "bench/bench_paint.cpp:2: bench/ includes <../tests/support/Screen.h>, which climbs"},
        // platform/ holds only its folders.
        {"controls/TabBar.cpp", "#include \"platform/Form.h\"",
         "controls/TabBar.cpp:2: controls/ includes \"platform/Form.h\" of platform/, which has no rank"},
        {"platform/Form.h", "#include <string>", "platform/Form.h: its folder platform/ has no rank"},
        {"scripts/helper.cc", "#include <string>", "scripts/helper.cc: its folder scripts/ has no rank"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A new tree for each case, since a bad file left from the case before would add a finding
        // of its own.
        TempDir dir;
        PlantCleanTree(dir.Path());
        WriteFile(dir.Path() / c.file, std::string("#pragma once\n") + c.line + "\n#include \"platform/base/Error.h\"\n");
        const CheckResult result = Check(dir.Path());
        EXPECT_NE(result.status, 0);
        // This also guards the check after it: with empty output, find gives npos and size() - 1
        // wraps round to the same value, so that comparison alone would pass. A file in a folder
        // without a rank gets one line for the whole file, though it holds two includes.
        EXPECT_NE(result.output.find(c.named), std::string::npos) << result.output;
        // Only the planted include is named.
        EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << result.output;
    }
}

}  // namespace
