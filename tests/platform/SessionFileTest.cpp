// The session file: what it reads back, what it refuses, where a broken one
// is kept, and how it is written (whole or not at all, for the user alone,
// the latest session last).
#include "platform/store/SessionFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <glib.h>

#include "platform/base/Error.h"
#include "support/Fixtures.h"
#include "support/WaitUntil.h"

namespace {

using namespace test;

// Chosen to strain the encoding: a state with an embedded NUL, hence the explicit length of 16 (3
// control bytes and 13 of text), titles outside ASCII, an empty title and an empty state, and
// 100000 bytes of 0xff that are not valid UTF-8.
TSession ThreeTabs()
{
    TSession session;
    session.active = 1;
    session.tabs = {
        {"http://127.0.0.1:8080/a?x=1", "ページ a", std::string("\0\1\2 history of a", 16)},
        {"vornix://start/", "Vornix スタートページ", ""},
        {"about:blank", "", std::string(100000, '\xff')},
    };
    return session;
}

// The mask drops the file type and keeps the permission, setuid, setgid and sticky bits. The
// struct starts zeroed, so a path that cannot be read gives 0 and fails the comparisons.
unsigned ModeOf(const fs::path& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(SessionFile, ReadsBackWhatItWrote)
{
    for (const bool clean : {false, true}) {
        TSession session = ThreeTabs();
        session.clean = clean;
        EXPECT_EQ(DecodeSession(EncodeSession(session)), session);
    }
    // This default session must round-trip, while one with no tabs and active set to 0 is refused
    // below. The default for active is therefore not 0.
    const TSession none;  // every tab closed
    EXPECT_EQ(DecodeSession(EncodeSession(none)), none);
    TSession ended = ThreeTabs();
    ended.tabs[0].ended = true;
    EXPECT_EQ(DecodeSession(EncodeSession(ended)), ended);
    // Holds the flag to the bytes themselves, in case the comparison of sessions did not look at
    // it.
    EXPECT_NE(EncodeSession(ended), EncodeSession(ThreeTabs()));
}

// A file an earlier version wrote, before tabs could say their page had
// ended: read whole, no tab ended.
TEST(SessionFile, ReadsTheFirstForm)
{
    const std::optional<TSession> read = DecodeSession(ReadFile(SourceDir() / "tests/fuzz/corpus/session/whole-file"));
    ASSERT_TRUE(read);
    ASSERT_FALSE(read->tabs.empty());
    for (const TSessionTab& tab : read->tabs) EXPECT_FALSE(tab.ended) << tab.url;
    // Reading the old form and writing it again must lose nothing, although the new bytes are in
    // the present form.
    EXPECT_EQ(DecodeSession(EncodeSession(*read)), read);
}

TEST(SessionFile, RefusesEveryChangedOrCutFile)
{
    const std::string good = EncodeSession(ThreeTabs());
    TSession noSuchTab = ThreeTabs();
    // Valid indexes for three tabs are 0 to 2, so 3 is the first one past the end. EncodeSession
    // writes it without complaint, which leaves the decoder to catch it in a file whose checksum
    // is right.
    noSuchTab.active = 3;
    TSession activeWithoutTabs;
    activeWithoutTabs.active = 0;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"header only", good.substr(0, 40)},
        {"cut in the body", good.substr(0, good.size() / 2)},
        {"last byte cut", good.substr(0, good.size() - 1)},
        {"a byte more", good + '\0'},
        {"other magic", "VXSESS03" + good.substr(8)},
        {"the first form's magic on the present form", "VXSESS01" + good.substr(8)},
        {"a title's byte changed", [&] {
             std::string b = good;
             // Flipping one bit keeps every length as it was, so the file still has its proper
             // shape and only its contents differ.
             b[b.find("ページ")] ^= 1;
             return b;
         }()},
        {"checksum changed", [&] {
             std::string b = good;
             b[20] ^= 0x80;
             return b;
         }()},
        {"garbage", std::string(4096, 'x')},
        {"an active tab that is not there", EncodeSession(noSuchTab)},
        {"an active tab of none", EncodeSession(activeWithoutTabs)},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeSession(c.bytes), std::nullopt) << c.what;
}

TEST(SessionFile, ABrokenFileIsKeptAsideUnderAFreeName)
{
    TempDir dir;
    const fs::path path = dir / "session";
    TSessionFile file(path);
    EXPECT_EQ(file.Read().status, TSessionFile::ReadResult::Status::Missing);

    const std::string good = EncodeSession(ThreeTabs());
    WriteFile(path, good);
    TSessionFile::ReadResult read = file.Read();
    EXPECT_EQ(read.status, TSessionFile::ReadResult::Status::Read);
    EXPECT_EQ(read.session, ThreeTabs());

    // One file is a real session cut by 10 bytes, the other was never a session; both must end as
    // Broken and be kept byte for byte.
    const std::string truncated = good.substr(0, good.size() - 10), garbage = "<html>not a session</html>";
    WriteFile(path, truncated);
    read = file.Read();
    EXPECT_EQ(read.status, TSessionFile::ReadResult::Status::Broken);
    // The file is moved, not copied, so a later save finds the name free and cannot destroy the
    // evidence.
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(ReadFile(dir / "session.broken"), truncated);
    EXPECT_NE(read.message.find(dir / "session.broken"), std::string::npos) << read.message;
    // A second broken file keeps the first.
    WriteFile(path, garbage);
    read = file.Read();
    EXPECT_EQ(read.status, TSessionFile::ReadResult::Status::Broken);
    EXPECT_EQ(ReadFile(dir / "session.broken"), truncated);
    EXPECT_EQ(ReadFile(dir / "session.broken-2"), garbage);
    EXPECT_NE(read.message.find(dir / "session.broken-2"), std::string::npos) << read.message;
    // A folder in its place is no session either.
    fs::create_directory(path);
    EXPECT_EQ(file.Read().status, TSessionFile::ReadResult::Status::Broken);
    EXPECT_TRUE(fs::is_directory(dir / "session.broken-3"));
}

TEST(SessionFile, ABrokenFileThatCannotBeKeptAsideIsNeverWrittenOver)
{
    TempDir dir;
    const fs::path path = dir / "session";
    WriteFile(path, "garbage");
    TSessionFile file(path);
    // The folder refuses the rename.
    fs::permissions(dir.Path(), fs::perms(0555));
    {
        ScopedFsUser nobody(kNobody);
        // Renaming needs write permission on the folder, which root has whatever the mode says;
        // hence the switch to another user.
        const TSessionFile::ReadResult read = file.Read();
        EXPECT_EQ(read.status, TSessionFile::ReadResult::Status::Broken);
        EXPECT_NE(read.message.find(path), std::string::npos) << read.message;
    }
    fs::permissions(dir.Path(), fs::perms(0700));
    // The folder is writable again, so only what the object remembers from the failed Read can
    // hold these writes back. SaveNow must also return without throwing.
    file.SaveNow(ThreeTabs());
    file.Save(ThreeTabs());
    file.Flush();
    EXPECT_EQ(ReadFile(path), "garbage");
}

TEST(SessionFile, IsWrittenForTheUserAloneInAFolderItMakes)
{
    TempDir dir;
    const fs::path path = dir / "data/vornix/session";
    // With no umask every bit the code asks for takes effect, so the modes checked below come from
    // the code and not from the environment. The setting is process-wide and is put back at the
    // end.
    const mode_t old = umask(0);
    {
        TSessionFile file(path);
        file.Save(ThreeTabs());
        file.Flush();
        EXPECT_EQ(ModeOf(path), 0600u);
        EXPECT_EQ(ModeOf(path.parent_path()), 0700u);
        // A file another program left readable becomes the user's alone.
        fs::permissions(path, fs::perms(0644));
        file.SaveNow(ThreeTabs());
        EXPECT_EQ(ModeOf(path), 0600u);
    }
    umask(old);
    EXPECT_EQ(DecodeSession(ReadFile(path)), ThreeTabs());
}

TEST(SessionFile, TheLatestSessionIsWrittenLast)
{
    TempDir dir;
    TSessionFile file(dir / "session");
    TSession session = ThreeTabs();
    for (int i = 0; i < 200; ++i) {
        // A different title at each step lets the file show which of the 200 sessions was written
        // last.
        session.tabs[0].title = "step " + std::to_string(i);
        file.Save(session);
    }
    file.Flush();
    EXPECT_EQ(DecodeSession(ReadFile(dir / "session")), session);
    // A close's write after queued ones is not overtaken by them.
    file.Save(ThreeTabs());
    session.clean = true;
    file.SaveNow(session);
    // Gives a write still in the queue the chance to run, which would show if it could replace the
    // one SaveNow made.
    file.Flush();
    EXPECT_EQ(DecodeSession(ReadFile(dir / "session")), session);
    // Only the session file and no temporary one is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(SessionFile, AWriteThatFailsLeavesTheOldFileWholeAndIsTriedAgainUntilItWorks)
{
    TempDir dir;
    const fs::path path = dir / "session";
    TSessionFile file(path);
    file.SaveNow(ThreeTabs());
    const std::string old = ReadFile(path);
    std::vector<std::string> told;
    file.OnWritten = [&](const std::string& error) { told.push_back(error); };
    TSession bigger = ThreeTabs();
    // 200000 bytes more than the old session, while the limit below allows only 1000 more, so the
    // old file fits and the new one cannot be completed.
    bigger.tabs[2].state += std::string(200000, 'y');
    {
        FileSizeLimit limit(old.size() + 1000);
        for (int i = 0; i < 3; ++i) {
            file.Save(bigger);
            file.Flush();
        }
        // SaveNow reports its failure by throwing. The list checked below holds only the three
        // reports from the queued saves.
        EXPECT_THROW(file.SaveNow(bigger), Exception);
        // The reports may arrive after Flush has returned, so the test waits for them before it
        // compares.
        WaitUntil([&] { return told.size() == 3; }, 5000);
        EXPECT_EQ(told, std::vector<std::string>(3, PlatformMessages::CannotWrite(path)));
        EXPECT_EQ(ReadFile(path), old);
    }
    // Room again: the session that failed is written without another Save.
    EXPECT_TRUE(WaitUntil([&] { return told.size() == 4; }, (TSessionFile::kRetrySeconds + 5) * 1000));
    // An empty string reports a write that worked; the three before it carried the error text.
    EXPECT_EQ(told.back(), "");
    EXPECT_EQ(DecodeSession(ReadFile(path)), bigger);
}

}  // namespace
