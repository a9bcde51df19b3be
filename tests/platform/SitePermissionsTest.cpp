// The user's answers per site: kept in a file of the user's alone, written
// whole, read afresh at every question.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "platform/base/Error.h"
#include "platform/store/SitePermissions.h"
#include "support/Fixtures.h"

using namespace test;

namespace {

// A file that can't be opened reads as an empty string, so a comparison with expected text fails
// instead of stopping the test.
std::string Contents(const std::string& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SitePermissions, AnswersAreKeptPerOriginInAFileOfTheUsersAloneWrittenWhole)
{
    TempDir dir;
    const std::string file = dir / "site-permissions";
    TSitePermissions permissions(file);
    EXPECT_EQ(permissions.Answer("http://127.0.0.1:8080", kPopups), std::nullopt);
    // Answer tells "no answer yet" from a refusal; Allowed folds both into false.
    EXPECT_FALSE(permissions.Allowed("http://127.0.0.1:8080", kPopups));

    permissions.Set("http://127.0.0.1:8080", kPopups, true);
    permissions.Set("https://example.test", "geolocation", false);
    permissions.Set("https://example.test", kPopups, true);
    EXPECT_TRUE(permissions.Allowed("http://127.0.0.1:8080", kPopups));
    // An empty optional doesn't equal false, so this proves a stored refusal and not just a
    // missing answer.
    EXPECT_EQ(permissions.Answer("https://example.test", "geolocation"), false);
    // Another origin of the same host is another site.
    EXPECT_EQ(permissions.Answer("http://127.0.0.1:8081", kPopups), std::nullopt);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Order of entry and alphabetical order give the same text here, so this doesn't settle which
    // of the two the file follows.
    EXPECT_EQ(Contents(file), "[http://127.0.0.1:8080]\npopups=allow\n"
                              "[https://example.test]\ngeolocation=deny\npopups=allow\n");

    // Another program's change counts at once; what is no answer is none.
    std::ofstream(file) << "[http://127.0.0.1:8080]\r\n popups = deny \r\ncamera=maybe\n";
    // The temporary stream closed at the end of its statement, so the new text is complete on
    // disk. Spaces and the carriage return around the name and the answer don't count.
    EXPECT_EQ(permissions.Answer("http://127.0.0.1:8080", kPopups), false);
    EXPECT_EQ(permissions.Answer("http://127.0.0.1:8080", "camera"), std::nullopt);

    permissions.Reset("http://127.0.0.1:8080");
    // The rewritten file named just this one origin, so resetting it leaves nothing.
    EXPECT_TRUE(permissions.All().empty());
}

TEST(SitePermissions, ANameThatWouldBreakTheFilesLayoutIsRefusedAndTheFileStays)
{
    TempDir dir;
    TSitePermissions permissions(dir / "site-permissions");
    permissions.Set("http://a.test", kPopups, true);
    const std::string before = Contents(dir / "site-permissions");
    // The first name would close its section and open another, the second is empty, the third has
    // the sign that parts name from answer, and the last starts with a space, which reading could
    // drop.
    for (const std::string origin : {"http://a]\n[b", "", "http://a.test=1", " http://a.test"}) {
        SCOPED_TRACE(origin);
        EXPECT_THROW(permissions.Set(origin, kPopups, true), Exception);
    }
    EXPECT_THROW(permissions.Set("http://a.test", "pop\nups", true), Exception);
    EXPECT_EQ(Contents(dir / "site-permissions"), before);
}

}  // namespace
