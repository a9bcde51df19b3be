// The include check of the test command (scripts/check-includes.sh), run on
// small trees of its own: includes that run down pass; an include of a
// folder above the file's own, or beside it, fails the check and is named.
#include <gtest/gtest.h>

#include <glibmm/spawn.h>

#include <string>
#include <vector>

#include "support/Fixtures.h"

using namespace test;

namespace {

struct CheckResult {
    int status = -1;
    std::string output;
};

// Runs the check on the tree at `root`.
CheckResult Check(const fs::path& root)
{
    CheckResult result;
    std::string errors;
    Glib::spawn_sync("", std::vector<std::string>{(SourceDir() / "scripts/check-includes.sh").string(), root.string()},
                     Glib::SPAWN_DEFAULT, {}, &result.output, &errors, &result.status);
    result.output += errors;
    return result;
}

// A tree whose includes all run down, as the program's do.
void PlantCleanTree(const fs::path& root)
{
    WriteFile(root / "platform/Form.h", "#pragma once\n#include <string>\n");
    WriteFile(root / "controls/Frame.h", "#include \"controls/FrameHost.h\"\n#include \"platform/Form.h\"\n");
    WriteFile(root / "browsing/Tab.cpp", "#include \"browsing/Tab.h\"\n#include \"controls/ImgDrawPanel.h\"\n");
    WriteFile(root / "favorites/BookMark.cpp", "#include \"browsing/ViewHost.h\"\n#include \"controls/HitZones.h\"\n");
    WriteFile(root / "about/about.cpp", "#include \"about/MakerSite.h\"\n#include \"browsing/TabList.h\"\n");
    WriteFile(root / "app/MAIN.cpp", "#include \"about/about.h\"\n#include \"favorites/BookMark.h\"\n"
                                     "#include \"controls/Frame.h\"\n// #include \"app/x.h\" in a comment\n");
    // Folders outside the layers include what they need.
    WriteFile(root / "tests/app/MainFormTest.cpp", "#include \"app/MAIN.h\"\n");
}

TEST(IncludeCheck, PassesATreeWhoseIncludesRunDown)
{
    TempDir dir;
    PlantCleanTree(dir.Path());
    const CheckResult result = Check(dir.Path());
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "");
}

TEST(IncludeCheck, FailsOnAnIncludeAboveOrBesideAndNamesIt)
{
    struct Case {
        const char* file;
        const char* line;
        const char* named;
    };
    const Case cases[] = {
        {"platform/Text.cpp", "#include \"controls/ThemeFiles.h\"",
         "platform/Text.cpp:2: platform/ includes \"controls/ThemeFiles.h\""},
        {"controls/TabBar.cpp", "#include \"app/MAIN.h\"", "controls/TabBar.cpp:2: controls/ includes \"app/MAIN.h\""},
        {"controls/Frame.cpp", "  #  include <browsing/CHILDWIN.h>",
         "controls/Frame.cpp:2: controls/ includes <browsing/CHILDWIN.h>"},
        {"browsing/Navigation.h", "#include \"favorites/FavoritesHost.h\"",
         "browsing/Navigation.h:2: browsing/ includes \"favorites/FavoritesHost.h\""},
        {"favorites/BookMark.h", "#include \"about/MakerSite.h\"",
         "favorites/BookMark.h:2: favorites/ includes \"about/MakerSite.h\""},
        {"about/about.cpp", "#include \"app/MAIN.h\"", "about/about.cpp:2: about/ includes \"app/MAIN.h\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        PlantCleanTree(dir.Path());
        WriteFile(dir.Path() / c.file, std::string("#pragma once\n") + c.line + "\n#include \"platform/Form.h\"\n");
        const CheckResult result = Check(dir.Path());
        EXPECT_NE(result.status, 0);
        EXPECT_NE(result.output.find(c.named), std::string::npos) << result.output;
        // Only the planted include is named.
        EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << result.output;
    }
}

}  // namespace
