/*
 * Checks the folder search against real folders built in temporary directories. A search starts
 * with First, which takes a pattern and an attribute mask and fills a record, and goes on with
 * Next until either returns false; List wraps that loop, and Names drops the attributes from its
 * result. The tests on the shared folder vary the mask and the pattern, while the others build
 * their own trees for missing folders, raw names and symbolic links. Expected lists are mostly
 * compared in order, so sorting is tested along with matching.
 */
#include "platform/store/DirSearch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <utility>

#include "platform/store/InternetShortcut.h"
#include "support/Fixtures.h"

namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFile;
using Entries = std::vector<std::pair<std::string, int>>;

// A First that fails gives an empty list, so a missing folder and a folder without a match look
// the same here. Tests that care about the difference call First themselves.
Entries List(const std::string& pattern, int attrMask)
{
    Entries out;
    TDirSearch search;
    TSearchRec rec;
    for (bool found = search.First(pattern, attrMask, rec); found; found = search.Next(rec))
        out.push_back({rec.Name, rec.Attr});
    return out;
}

std::vector<std::string> Names(const Entries& entries)
{
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.first);
    return names;
}

// A folder with every kind of entry the search tells apart.
class DirSearchFolder : public testing::Test {
protected:
    void SetUp() override
    {
        // The names with bytes above ASCII are split into two literals because a hex escape takes
        // in every hex digit that follows: "\xa4b" would be read as one escape that is too large.
        // The tests on this folder must list all of these names, so a new one here changes their
        // expectations.
        for (const char* name : {"b.url", "A", "a", "_x", "Zed", "c", ".hidden", "\xc3\xa4" "b", "\xc3\x84" "A"})
            WriteFile(dir_ / name, "");
        WriteFile(dir_ / "ro.url", "");
        // Without write permission the entry is reported as read-only, which the mask tests rely
        // on to show that this mark does not hide a file.
        fs::permissions(dir_ / "ro.url", fs::perms(0444));
        fs::create_directory(dir_ / "Links");
        fs::create_directory(dir_ / ".cfg");
        // A named pipe is neither a regular file nor a folder, so it stands for the entries
        // reported as faSysFile.
        ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    }
    TempDir dir_;
};

TEST_F(DirSearchFolder, AllEntriesByNameWithoutRegardToCase)
{
    // Upper-case order puts "_" after the letters; equal forms go by bytes.
    EXPECT_EQ(List(dir_ / "*.*", faAnyFile),
              (Entries{{".", faDirectory},
                       {"..", faDirectory},
                       {".cfg", faDirectory | faHidden},
                       {".hidden", faHidden},
                       {"A", 0},
                       {"a", 0},
                       {"b.url", 0},
                       {"c", 0},
                       {"Links", faDirectory},
                       {"pipe", faSysFile},
                       {"ro.url", faReadOnly},
                       {"Zed", 0},
                       {"_x", 0},
                       {"\xc3\x84" "A", 0},
                       {"\xc3\xa4" "b", 0}}));
}

// A search for reading lists the same entries in the same order, without
// the read-only mark of files, and reads them through the folder it has
// open: a folder renamed meanwhile is read all the same.
TEST_F(DirSearchFolder, ASearchForReadingReadsItsFilesThroughTheFolderItHasOpen)
{
    // The empty file made by SetUp is replaced by one with an address, so that a successful read
    // can be told from a failed one.
    WriteFile(dir_ / "b.url", "[InternetShortcut]\r\nURL=http://example.com/b\r\n");
    Entries listed;
    std::string url;
    {
        TDirSearch search(TDirSearch::ForReading);
        TSearchRec rec;
        for (bool found = search.First(dir_ / "*.*", faAnyFile, rec); found; found = search.Next(rec)) {
            listed.push_back({rec.Name, rec.Attr});
            if (rec.Name == "b.url") {
                // While the folder has another name, its old path leads nowhere, so the address
                // can only be read through the open folder. The name is put back at once because
                // the listing below and the cleanup use the old path.
                fs::rename(dir_.Path(), dir_.Path().string() + ".moved");
                url = ReadShortcutURL(search, rec.Name);
                fs::rename(dir_.Path().string() + ".moved", dir_.Path());
            }
        }
    }
    EXPECT_EQ(url, "http://example.com/b");
    Entries expected = List(dir_ / "*.*", faAnyFile);
    // The expected list is derived from an ordinary search by clearing the one bit that may
    // differ. Any other difference in names, order or attributes still fails.
    for (auto& [name, attr] : expected) attr &= ~faReadOnly;
    EXPECT_EQ(listed, expected);
}

struct MaskCase {
    int attrMask;
    std::set<std::string> extra;  // besides the plain files
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << "mask " << c.attrMask; }

// The interface class is used instead of TestWithParam because the fixture already derives from
// testing::Test, and a second copy of that base would be ambiguous.
class DirSearchMask : public DirSearchFolder, public testing::WithParamInterface<MaskCase> {};

TEST_P(DirSearchMask, ExclusiveAttributesNeedTheMask)
{
    // These come back under every mask, 0 included. The file ro.url is among them because being
    // read-only does not exclude an entry.
    std::set<std::string> expected = {"A", "a", "b.url", "c", "ro.url", "Zed", "_x", "\xc3\x84" "A", "\xc3\xa4" "b"};
    expected.insert(GetParam().extra.begin(), GetParam().extra.end());
    std::vector<std::string> names = Names(List(dir_ / "*", GetParam().attrMask));
    // Comparing as sets leaves the order out, so the extra names can be merged in without working
    // out where they sort.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
}

// An entry needs all of its excluding attributes in the mask. The folder .cfg is hidden and a
// folder, so it is absent under faHidden or faDirectory alone and appears only when both are
// given.
INSTANTIATE_TEST_SUITE_P(Masks, DirSearchMask,
                         testing::Values(MaskCase{0, {}}, MaskCase{faReadOnly | faArchive, {}},
                                         MaskCase{faDirectory, {".", "..", "Links"}},
                                         MaskCase{faHidden, {".hidden"}},
                                         MaskCase{faHidden | faDirectory, {".", "..", "Links", ".cfg", ".hidden"}},
                                         MaskCase{faSysFile, {"pipe"}}));

struct PatternCase {
    std::string mask;
    std::vector<std::string> names;
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.mask; }

class DirSearchPattern : public DirSearchFolder, public testing::WithParamInterface<PatternCase> {};

TEST_P(DirSearchPattern, MatchesLikeWindows)
{
    // Mask 0 leaves out folders, hidden entries and the pipe, so the expected names are plain
    // files only.
    EXPECT_EQ(Names(List(dir_ / GetParam().mask, 0)), GetParam().names);
}

// In "?.*" the dot need not be there: "A" and "c" match as well as "b.url", but "ro.url" and "Zed"
// have too many characters before the dot or the end. Letter case is ignored in the mask, so
// "*.URL" and "z*" find names written the other way.
INSTANTIATE_TEST_SUITE_P(Patterns, DirSearchPattern,
                         testing::Values(PatternCase{"*.url", {"b.url", "ro.url"}},
                                         PatternCase{"*.URL", {"b.url", "ro.url"}},
                                         PatternCase{"?.*", {"A", "a", "b.url", "c"}},
                                         PatternCase{"z*", {"Zed"}},
                                         PatternCase{"*.txt", {}}));

TEST_F(DirSearchFolder, BackslashSeparatesTheMask)
{
    EXPECT_EQ(List(dir_.Path().string() + "\\*.*", faAnyFile), List(dir_ / "*.*", faAnyFile));
}

TEST(DirSearch, RelativePatternIsTakenFromWorkingDirectory)
{
    TempDir dir;
    WriteFile(dir / "sub/x.url", "");
    // The working directory belongs to the whole process, so it is changed through a scoped
    // object. The second search below finds nothing because x.url lies one level down and a search
    // does not descend.
    test::ScopedCwd cwd(dir.Path());
    EXPECT_EQ(Names(List("sub/*.*", 0)), (std::vector<std::string>{"x.url"}));
    EXPECT_EQ(Names(List("*.url", 0)), (std::vector<std::string>{}));
}

TEST(DirSearch, FirstFailsWithoutFolderOrMatch)
{
    TempDir dir;
    WriteFile(dir / "file", "");
    fs::create_directory(dir / "empty");
    TSearchRec rec;
    // One object is reused for all the failures, so a First that fails must leave it ready for
    // another First, and Next after it must simply return false.
    TDirSearch search;
    EXPECT_FALSE(search.First(dir / "missing/*.*", faAnyFile, rec));
    EXPECT_FALSE(search.Next(rec));
    EXPECT_FALSE(search.First(dir / "file/*.*", faAnyFile, rec));
    // Even an empty folder holds "." and "..", but they count as folders, so mask 0 leaves nothing
    // to find. With faAnyFile, below, both are listed.
    EXPECT_FALSE(search.First(dir / "empty/*.*", 0, rec));
    EXPECT_EQ(Names(List(dir / "empty/*.*", faAnyFile)), (std::vector<std::string>{".", ".."}));
}

TEST(DirSearch, NamesAreRawBytes)
{
    TempDir dir;
    WriteFile(dir / "\x82\xa0.url", "");
    WriteFile(dir / "_\xff", "");
    // The upper-case form of z is Z, 0x5A, which comes before "_" at 0x5F, and both come before
    // the byte 0x82. By the bytes as written, z at 0x7A would come after "_".
    WriteFile(dir / "z\xff", "");
    // Not UTF-8: ordered by the ASCII upper-case form, so "_" after "Z".
    EXPECT_EQ(Names(List(dir / "*.*", 0)), (std::vector<std::string>{"z\xff", "_\xff", "\x82\xa0.url"}));
}

// Walks a tree as the favorites scan does, giving the paths it reaches.
void Walk(const std::string& folder, const std::string& prefix, std::vector<std::string>& out)
{
    // Each level has its own search and record, because the recursion happens in the middle of the
    // parent's listing and would otherwise overwrite it.
    TDirSearch search;
    TSearchRec rec;
    for (bool found = search.First(folder + "/*.*", faAnyFile, rec); found; found = search.Next(rec)) {
        // Both names lead back to a folder already being walked, so following them would never
        // end.
        if (rec.Name == "." || rec.Name == "..") continue;
        out.push_back(prefix + rec.Name);
        // No record of visited folders is kept here, so the walk ends only because the search
        // itself leaves out links that lead back up the path.
        if (rec.Attr & faDirectory) Walk(folder + "/" + rec.Name, prefix + rec.Name + "/", out);
    }
}

TEST(DirSearch, LinksBackUpThePathAreLeftOut)
{
    TempDir dir;
    const fs::path fav = dir.Path() / "fav";
    fs::create_directories(fav / "sub");
    fs::create_directories(dir.Path() / "other/deep");
    WriteFile(fav / "sub/page.url", "");
    // A relative target is resolved from the folder that holds the link: ".." leads to fav, "." to
    // sub itself. All three links here point to a folder on the way down to sub, so none may be
    // listed.
    fs::create_directory_symlink("..", fav / "sub/up");
    fs::create_directory_symlink(".", fav / "sub/self");
    fs::create_directory_symlink("/", fav / "sub/root");
    fs::create_directory_symlink(dir.Path() / "other", fav / "away");
    // Back from the other tree: to the scan's start and to above it.
    fs::create_directory_symlink(fav, dir.Path() / "other/deep/back");
    // This leads above the scan's start. Listing it would reach fav again through its own name and
    // go round without end.
    fs::create_directory_symlink(dir.Path(), dir.Path() / "other/top");
    fs::create_symlink("page.url", fav / "sub/alias.url");
    fs::create_symlink("nowhere", fav / "dangling.url");

    std::vector<std::string> reached;
    Walk(fav.string(), "", reached);
    // The link away is entered, since it leads to a tree not on the path, but back and top inside
    // it are missing. Links to files stay, even the one whose target does not exist.
    EXPECT_EQ(reached, (std::vector<std::string>{"away", "away/deep", "dangling.url", "sub", "sub/alias.url",
                                                 "sub/page.url"}));
    // Index 2 is the first entry after "." and "..". A link to a folder is reported as a folder,
    // with nothing in its attributes to show that it is a link.
    EXPECT_EQ(List((fav / "*.*").string(), faAnyFile).at(2), (std::pair<std::string, int>{"away", faDirectory}));
}

TEST(DirSearch, AFolderIsListedOncePerScanWhicheverPathLeadsThere)
{
    TempDir dir;
    fs::create_directories(dir.Path() / "real");
    WriteFile(dir.Path() / "real/page.url", "");
    fs::create_directory_symlink("real", dir.Path() / "link");
    TDirSearch search;
    TSearchRec rec;
    // The caller owns this set and passes it to each First of one scan. It works by folder and not
    // by path: once link has been listed, real is refused because it is the same folder, and so is
    // link a second time.
    TVisitedFolders visited;
    ASSERT_TRUE(search.First(dir / "link/*.*", faAnyFile, rec, &visited));
    EXPECT_FALSE(search.First(dir / "real/*.*", faAnyFile, rec, &visited)) << "entered again through its own name";
    EXPECT_FALSE(search.First(dir / "link/*.*", faAnyFile, rec, &visited));
    EXPECT_TRUE(search.First(dir / "real/*.*", faAnyFile, rec)) << "a search of its own lists it";
    TVisitedFolders another;
    EXPECT_TRUE(search.First(dir / "real/*.*", faAnyFile, rec, &another)) << "so does another scan";

    // Links are told from what they lead to.
    std::vector<std::pair<std::string, bool>> links;
    // The attributes are the same for link and real, so only the Link field of the record tells
    // them apart.
    for (bool found = search.First(dir / "*.*", faDirectory, rec); found; found = search.Next(rec))
        links.push_back({rec.Name, rec.Link});
    EXPECT_EQ(links, (std::vector<std::pair<std::string, bool>>{
                         {".", false}, {"..", false}, {"link", true}, {"real", false}}));
}

}  // namespace
