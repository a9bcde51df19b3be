// The side panel's favorites tree: which entries of the Favorites folder
// become nodes, with which texts, images and URLs, in which order; where
// the folder is looked up; and what a folder that cannot be read does.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>


#include <gdkmm/pixbuf.h>
#include <ostream>
#include <string>
#include <vector>

#include "app/MAIN.h"
#include "platform/store/FavoritesFolder.h"
#include "platform/store/Registry.h"
#include "platform/vcl/ImageList.h"
#include "support/MainWindow.h"
#include "support/TreeRows.h"

using namespace test;

namespace {

// One entry to create in the Favorites folder: a file with its bytes, a
// folder, a symbolic link to `content`, or a named pipe.
enum class Kind { File, Folder, Link, Pipe };
// The path is relative to the Favorites folder. What content means depends on the kind: the bytes
// of a File, the target of a Link, and nothing for a Folder or a Pipe, whose helpers leave it
// empty.
struct Entry {
    Kind kind;
    std::string path;
    std::string content;
};

// The name is taken as given, so a case can put a valid shortcut under a name that must not become
// a node, as readme.txt does.
Entry Page(const std::string& path, const std::string& url)
{
    return {Kind::File, path, Shortcut(url)};
}
Entry File(const std::string& path, const std::string& bytes) { return {Kind::File, path, bytes}; }
Entry Folder(const std::string& path) { return {Kind::Folder, path, ""}; }
// The target is stored as written, and the system resolves it from the folder that holds the link:
// "../B" in A/b leads to Favorites/B.
Entry Link(const std::string& path, const std::string& target) { return {Kind::Link, path, target}; }
Entry Pipe(const std::string& path) { return {Kind::Pipe, path, ""}; }

// The node texts alone, one a line, indented two blanks a level, below
// the root.
void TextsOf(const TTreeNode& node, int depth, std::string& out)
{
    // The node goes out before its children, so the lines follow the tree from top to bottom.
    // EntryTexts has to keep the same order and indent, or the two trees could not be compared as
    // strings.
    out += std::string(2 * depth, ' ') + node.Text() + "\n";
    for (const auto& child : node.Children()) TextsOf(*child, depth + 1, out);
}

std::string Texts(TTreeView& tree)
{
    std::string out;
    // The root itself is skipped, as in DialogTexts. A root must exist, so this cannot serve the
    // case where the registry yields no root at all.
    for (const auto& child : tree.Items().Top(0)->Children()) TextsOf(*child, 0, out);
    return out;
}

void EntryTexts(const TFavoritesFolder::Entry& entry, int depth, std::string& out)
{
    out += std::string(2 * depth, ' ') + TFavoritesFolder::DisplayName(entry) + "\n";
    for (const auto& child : entry.Children) EntryTexts(child, depth + 1, out);
}

// The favorites dialogs' tree of the same folder, as Texts shows the side
// panel's.
std::string DialogTexts()
{
    std::string out;
    // The walk begins at the root entry's children with depth 0, which makes the result line up
    // with Texts, where the root is left out too.
    for (const auto& child : TFavoritesFolder::FromRegistry().Tree(true).Children) EntryTexts(child, 0, out);
    return out;
}

// The root's line as TreeText gives it with kImages: the text, then a pair of image indexes. In
// the expected trees the root has 0, a folder 1 and a page 2, and only pages are followed by a
// URL.
const std::string kRootAlone = "お気に入り 0/0\n";

class FavoritesLoader : public MainWindowTest {
protected:
    static fs::path Favorites() { return DefaultFavoritesDir(); }

    // Returns void because ASSERT_EQ needs that. Entries are made in the order given, but a link
    // may come before its target, since creating a link does not look the target up.
    static void Create(const std::vector<Entry>& entries)
    {
        for (const Entry& e : entries) {
            const fs::path path = Favorites() / e.path;
            // Parents are made on demand, so Page("Links/a.url", ...) is enough to get the folder
            // Links as well.
            fs::create_directories(path.parent_path());
            switch (e.kind) {
            case Kind::File: WriteFile(path, e.content); break;
            case Kind::Folder: fs::create_directories(path); break;
            case Kind::Link: fs::create_symlink(e.content, path); break;
            // A failure leaves Create at once and marks the test as failed, but the calling test
            // still runs on with the entries made so far.
            case Kind::Pipe: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
            }
        }
    }

    // Needs an open main window, so tests call Open first. The nodes are cleared before loading so
    // that the returned text describes this build alone.
    std::string Reload()
    {
        form->TreeView1->Items().Clear();
        form->Favorites.LoadFavorites();
        return TreeText(*form->TreeView1, kImages | kUrls);
    }
};

// ---------------------------------------------------------------------------
// Folder contents -> tree.

struct TreeCase {
    // Becomes part of the test's name, so it must be unique within the list and hold only letters,
    // digits or underscores.
    std::string name;
    std::vector<Entry> entries;
    // The whole expected text, compared exactly, so that a surplus node, a missing one or a
    // different order fails the case.
    std::string tree;
};

// GoogleTest finds this by the argument's type and prints the case's name; without it a failure
// would show the struct as raw bytes.
void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.name; }

// A fixed seed gives the same 4096 bytes on every run, so a failure can be repeated. Unsigned
// arithmetic wraps by definition. Each byte comes from bits 16 to 23 of the state, as the low bits
// of such a generator repeat quickly: the first state is 3554416254, which gives the byte 0xDC.
std::string BinaryBytes()
{
    std::string bytes;
    unsigned state = 12345;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1103515245u + 12345u;
        bytes += char(state >> 16);
    }
    return bytes;
}

const std::string kLongUrl = "http://example.com/" + std::string(3000 - 19, 'x');

// A file is a page when ".url" stands anywhere in its name, and one such mark is cut from the
// text: "news.url.txt" shows as "news.txt", "twice.url.url" as "twice.url". A folder loses the
// mark too but stays a folder. A page without a URL line in its InternetShortcut section gets
// about:blank; section and key match in either case, and blanks around the value go. An address in
// CP932 comes out as percent-encoded UTF-8.
std::vector<TreeCase> TreeCases()
{
    return {
        {"EmptyFolder", {}, kRootAlone},
        // By name, "a" comes before "Links": "z" stands after it to show a
        // folder's siblings following its nested entries.
        {"FolderAmongPages",
         {Page("Links/a.url", "http://links/a"), Page("a.url", "http://a/"), Page("z.url", "http://z/")},
         kRootAlone + "  a 2/2 http://a/\n"
                      "  Links 1/1\n"
                      "    a 2/2 http://links/a\n"
                      "  z 2/2 http://z/\n"},
        // As Windows compares names: ".url" in either case.
        {"UrlMarksMakePages",
         {Page("news.url.txt", "http://news/"), Page("Site.URL", "http://site/"), Page("mixed.Url", "http://mixed/"),
          File("desktop.ini", "[.ShellClassInfo]\r\nLocalizedResourceName=Favorites\r\n"),
          Page("readme.txt", "http://readme/"), Page("twice.url.url", "http://twice/")},
         kRootAlone + "  mixed 2/2 http://mixed/\n"
                      "  news.txt 2/2 http://news/\n"
                      "  Site 2/2 http://site/\n"
                      "  twice.url 2/2 http://twice/\n"},
        {"ShortcutsWithoutAUrl",
         {File("noline.url", "[InternetShortcut]\r\nIconIndex=0\r\n"),
          File("othersection.url", "[DEFAULT]\r\nBASEURL=http://base/\r\nURL=http://wrong/\r\n"),
          File("empty.url", ""), File("binary.url", BinaryBytes()),
          File("spaced.url", "[internetshortcut]\nIconIndex=0\n  url =  http://spaced/  \n"),
          // Nobody writes to it: reading it must not wait.
          Pipe("pipe.url")},
         kRootAlone + "  binary 2/2 about:blank\n"
                      "  empty 2/2 about:blank\n"
                      "  noline 2/2 about:blank\n"
                      "  othersection 2/2 about:blank\n"
                      "  pipe 2/2 about:blank\n"
                      "  spaced 2/2 http://spaced/\n"},
        {"HiddenEntriesAreListed",
         {Page(".hidden/in.url", "http://in/"), Page(".secret.url", "http://secret/")},
         kRootAlone + "  .hidden 1/1\n"
                      "    in 2/2 http://in/\n"
                      "  .secret 2/2 http://secret/\n"},
        {"NamesInOrderWithoutRegardToCase",
         {Page("b.url", "http://b/"), Page("A.url", "http://a/"), Folder("c")},
         kRootAlone + "  A 2/2 http://a/\n"
                      "  b 2/2 http://b/\n"
                      "  c 1/1\n"},
        {"LongUrlCutTo2047", {Page("long.url", kLongUrl)}, kRootAlone + "  long 2/2 " + kLongUrl.substr(0, 2047) + "\n"},
        {"FolderWithUrlInItsName",
         {Page("x.url.d/y.url", "http://y/"), Folder("x.url.d/sub")},
         kRootAlone + "  x.d 1/1\n"
                      "    sub 1/1\n"
                      "    y 2/2 http://y/\n"},
        // Copied from Japanese Windows: names and addresses in CP932.
        {"ShiftJisNamesAndAddresses",
         {Page("\x93\xfa\x96\x7b.url", "http://\x93\xfa/"), Page("\x83\x74\x83\x48/in.url", "http://in/")},
         kRootAlone + "  フォ 1/1\n"
                      "    in 2/2 http://in/\n"
                      "  日本 2/2 http://%E6%97%A5/\n"},
        {"NamesThatAreNeitherUtf8NorCp932",
         {Page("caf\xE9.url", "http://cafe/"), Page("d\xFF/in.url", "http://in/")},
         kRootAlone + "  caf\uFFFD 2/2 http://cafe/\n"
                      "  d\uFFFD 1/1\n"
                      "    in 2/2 http://in/\n"},
    };
}

// The parameter interface is added beside the fixture because TestWithParam would bring in
// testing::Test a second time.
class FavoritesTree : public FavoritesLoader, public testing::WithParamInterface<TreeCase> {};

TEST_P(FavoritesTree, BuiltAtStartAndAgainAfterClearing)
{
    const TreeCase& c = GetParam();
    // The entries must exist before Open, because opening the window already builds the tree that
    // is compared first.
    Create(c.entries);
    TMainForm& f = *Open();
    EXPECT_EQ(TreeText(*f.TreeView1, kImages | kUrls), c.tree);
    // The view takes the nodes over at idle; a second build starts afresh.
    Pump();
    EXPECT_EQ(Reload(), c.tree);
    Pump();
    // The streamed part runs only when the check fails, that is when messages has an element, so
    // front() is not called on an empty list.
    EXPECT_TRUE(messages.empty()) << messages.front();
}

INSTANTIATE_TEST_SUITE_P(Folders, FavoritesTree, testing::ValuesIn(TreeCases()),
                         [](const testing::TestParamInfo<TreeCase>& info) { return info.param.name; });

TEST_F(FavoritesLoader, EveryBuildReadsTheFolderAfresh)
{
    Create({Page("a.url", "http://a/")});
    Open();
    // One page goes and another comes between the two builds: a list kept from the first would
    // still show "a" and miss "b".
    fs::remove(Favorites() / "a.url");
    Create({Page("b.url", "http://b/")});
    EXPECT_EQ(Reload(), kRootAlone + "  b 2/2 http://b/\n");
}

// ---------------------------------------------------------------------------
// Where the folder is found: registry.ini -> tree. The default Favorites
// folder holds a.url throughout.

struct RegistryCase {
    std::string name;
    // The mark is needed because the folder's path is known only when the test runs.
    // FollowsTheRegistry puts it in at each place.
    std::string registry;  // "{fav}" stands for the default Favorites folder
    std::string tree;
};

void PrintTo(const RegistryCase& c, std::ostream* os) { *os << c.name; }

const std::string kShell = std::string("[") + kShellFoldersKey + "]\r\n";
const std::string kUserShell = std::string("[") + kUserShellFoldersKey + "]\r\n";
// Built from kRootAlone during static initialisation, which runs from top to bottom within a file,
// so kRootAlone has to stay above it.
const std::string kFullTree = kRootAlone + "  a 2/2 http://a/\n";

// Without the user key there is no root. With it, a value in the other key that is missing, empty
// or names a folder that does not exist leaves the root alone. In several cases the user key names
// the real folder, so taking the path from there would show "a" and fail. The last case also shows
// that key and value names match in either case and that blanks around a value are dropped.
std::vector<RegistryCase> RegistryCases()
{
    return {
        {"NoUserShellFoldersKeyGivesNoRoot", kShell + "Favorites={fav}\r\n", ""},
        {"EmptyValueGivesTheRootAlone", kShell + "Favorites=\r\n" + kUserShell + "Favorites=\r\n", kRootAlone},
        {"MissingValueGivesTheRootAlone", kShell + "Desktop={fav}\r\n" + kUserShell + "Favorites={fav}\r\n",
         kRootAlone},
        {"NoShellFoldersKeyGivesTheRootAlone", kUserShell + "Favorites={fav}\r\n", kRootAlone},
        {"MissingFolderGivesTheRootAlone", kShell + "Favorites={fav}/gone\r\n" + kUserShell + "Favorites={fav}\r\n",
         kRootAlone},
        // The path comes from "Shell Folders" alone, whatever the other says.
        {"PathFromShellFolders",
         kUserShell + "Favorites=%USERPROFILE%\\Favorites\r\n\r\n[software\\microsoft\\windows\\currentversion\\"
                      "explorer\\SHELL FOLDERS]\r\n  FAVORITES = {fav}  \r\n",
         kFullTree},
    };
}

class FavoritesLocation : public FavoritesLoader, public testing::WithParamInterface<RegistryCase> {};

TEST_P(FavoritesLocation, FollowsTheRegistry)
{
    std::string registry = GetParam().registry;
    // Replaces the marks one by one, searching from the start again each time; 5 is the length of
    // "{fav}". Text without a mark passes unchanged.
    for (std::size_t at; (at = registry.find("{fav}")) != std::string::npos;)
        registry.replace(at, 5, Favorites().string());
    WriteFile(UserRegistryFile(), registry);
    // The page is there in each case, so a tree with the root alone results from the lookup and
    // not from an empty folder.
    Create({Page("a.url", "http://a/")});
    TMainForm& f = *Open();
    EXPECT_EQ(TreeText(*f.TreeView1, kImages | kUrls), GetParam().tree);
    Pump();
    EXPECT_TRUE(messages.empty()) << messages.front();
}

INSTANTIATE_TEST_SUITE_P(Registry, FavoritesLocation, testing::ValuesIn(RegistryCases()),
                         [](const testing::TestParamInfo<RegistryCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------

// Each real folder is entered once per build: a link to a folder that was
// entered already is an empty folder, in the side panel and in the
// favorites dialogs alike.
TEST_F(FavoritesLoader, LinkedFoldersAreEnteredOnceAndNeverBackUpTheirPath)
{
    // A is read first, and its link b enters B. There the link a leads back up to A and is left
    // out altogether, as are loop and self, which point at the parent and at Favorites itself. B
    // and more lead to folders entered elsewhere, not above them, so they stay as nodes without
    // children.
    Create({Page("A/in.url", "http://a/"), Page("B/in.url", "http://b/"), Link("A/b", "../B"), Link("B/a", "../A"),
            Link("loop", ".."), Link("self", "."), Page("Links/x.url", "http://x/"), Link("more", "Links")});
    TMainForm& f = *Open();
    EXPECT_EQ(TreeText(*f.TreeView1, kImages | kUrls), kRootAlone + "  A 1/1\n"
                                               "    b 1/1\n"
                                               "      in 2/2 http://b/\n"
                                               "    in 2/2 http://a/\n"
                                               "  B 1/1\n"
                                               "  Links 1/1\n"
                                               "    x 2/2 http://x/\n"
                                               "  more 1/1\n");
    // Only the names are compared, because DialogTexts yields neither images nor URLs.
    EXPECT_EQ(Texts(*f.TreeView1), DialogTexts());
}

void MakeJoinedLinks(const fs::path& favorites, int levels)
{
    // The qualifier is needed: the unqualified name would find the function being defined here,
    // which takes two arguments.
    test::MakeJoinedLinks(favorites, levels, "[InternetShortcut]\r\nURL=http://p/\r\n");
}

TEST_F(FavoritesLoader, LinksThatJoinAgainLowerDownAreEnteredOnce)
{
    // L00 links to L01 twice, as a and b, and L01 to L02 likewise. The first way down takes the
    // contents, so L02 is filled under L00/a/a, while L00/a/b, L00/b and the top-level L01 and L02
    // are empty.
    MakeJoinedLinks(Favorites(), 2);
    TMainForm& f = *Open();
    EXPECT_EQ(TreeText(*f.TreeView1, kImages | kUrls), kRootAlone + "  L00 1/1\n"
                                               "    a 1/1\n"
                                               "      a 1/1\n"
                                               "        p 2/2 http://p/\n"
                                               "      b 1/1\n"
                                               "      p 2/2 http://p/\n"
                                               "    b 1/1\n"
                                               "    p 2/2 http://p/\n"
                                               "  L01 1/1\n"
                                               "  L02 1/1\n");
    EXPECT_EQ(Texts(*f.TreeView1), DialogTexts());

    // Thirty levels: a billion paths, a tree of a few nodes a level.
    fs::remove_all(Favorites());
    MakeJoinedLinks(Favorites(), 30);
    Reload();
    // The root, 31 folders L00 to L30, two links in each of the first 30 and one page in each of
    // the 31 make 123 nodes. Entering a folder once per path instead would mean about 2 to the
    // power of 30 visits.
    EXPECT_EQ(f.TreeView1->Items().Count(), 1 + 31 + 2 * 30 + 31);
    EXPECT_EQ(Texts(*f.TreeView1), DialogTexts());
}

// Nested deeper than a path may be long: both trees go down as far as the
// system lets a path reach, and stop there quietly.
TEST_F(FavoritesLoader, AVeryDeepTreeStopsAtThePathLimitInBothTrees)
{
    // At two bytes a level, 2500 levels need 5000 bytes, more than the 4096 of PATH_MAX on Linux,
    // so the walk must end before the chain does.
    constexpr int kDepth = 2500;
    MakeFolderChain(Favorites(), kDepth);
    // A destructor clears the chain on each way out of the test, a failed check or an exception
    // included, and before the fixture's own tear-down runs.
    struct Remover {
        ~Remover() { RemoveFolderChain(Favorites()); }
    } remover;

    TMainForm& f = *Open();
    const int nodes = f.TreeView1->Items().Count();
    // Each level adds "/d" to a path of at most PATH_MAX bytes.
    EXPECT_GT(nodes, 1000) << "stopped early";
    // The count includes the root. Reaching kDepth would mean that the chain was too short to meet
    // the limit, and the test would show nothing.
    EXPECT_LT(nodes, kDepth);
    EXPECT_EQ(Texts(*f.TreeView1), DialogTexts());
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(FavoritesLoader, AHugeShortcutIsReadNoFurtherThanItsStart)
{
    Create({Page("huge.url", "http://start/")});
    // Extends the file without writing data: after the shortcut's text it reads as zero bytes. The
    // cast comes before the shift because 100 << 30 does not fit an int. Reading the whole file
    // would take 100 GB of memory or a very long time.
    if (truncate((Favorites() / "huge.url").c_str(), off_t(100) << 30) != 0)
        GTEST_SKIP() << "this file system holds no file of 100 GB";
    TMainForm& f = *Open();
    EXPECT_EQ(TreeText(*f.TreeView1, kImages | kUrls), kRootAlone + "  huge 2/2 http://start/\n");
}

// Opening the iterator is what needs the read permission. The error_code form reports a refusal
// instead of throwing, and an empty folder still counts as listable.
bool CanList(const fs::path& folder)
{
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    return !ec;
}

TEST_F(FavoritesLoader, AFolderThatCannotBeReadLosesOnlyItsOwnEntries)
{
    // The folder z sorts after Locked and shows that the build goes on past the failure. The two
    // dangling links differ by name only: "gone" yields no node, while "gone.url" is still a page.
    Create({Page("a.url", "http://a/"), Page("Locked/in.url", "http://in/"), Page("z/z.url", "http://z/"),
            Link("gone", "nowhere"), Link("gone.url", "nowhere.url")});
    Open();
    // Everything readable by anyone, the data folder the program made
    // private on the way included, but the locked folders.
    const std::string root = dir.Path().string();
    // Checks that the path starts with root. The loop below climbs by length alone and would
    // otherwise change the permissions of folders outside the test's own.
    ASSERT_EQ(Favorites().string().rfind(root, 0), 0u) << "the favorites are not in the test's folder";
    // Climbs from Favorites up to and including root. Each folder on the way needs the execute bit
    // for others, or the other user could not reach Favorites at all.
    for (fs::path p = Favorites(); p.string().size() >= root.size(); p = p.parent_path())
        fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(Favorites() / "Locked", fs::perms::none);

    // The user is switched for the length of one build only; when the lambda returns, the guard
    // ends, and the later change of permissions runs as the original user again.
    const auto reloadAsNobody = [this] {
        const ScopedFsUser nobody(kNobody);
        return Reload();
    };
    {
        const ScopedFsUser nobody(kNobody);
        // Permissions do not hold back each kind of process. The probe runs as the same user as
        // the builds, so the test is skipped where the locked folder would be read anyway.
        if (CanList(Favorites() / "Locked")) GTEST_SKIP() << "this process reads folders whatever their permissions";
    }
    // A link that leads nowhere is no folder, and a shortcut that cannot be
    // read has no URL.
    EXPECT_EQ(reloadAsNobody(), kRootAlone + "  a 2/2 http://a/\n"
                                             "  gone 2/2 about:blank\n"
                                             "  Locked 1/1\n"
                                             "  z 1/1\n"
                                             "    z 2/2 http://z/\n");

    // Now the top folder itself is closed: its entries are lost, but the root node stays and no
    // message appears.
    fs::permissions(Favorites(), fs::perms::none);
    EXPECT_EQ(reloadAsNobody(), kRootAlone);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(FavoritesLoader, FirstStartGivesAnEmptyFolderAndLaterStartsKeepTheUsersEdits)
{
    // The fixture's set-up was the first start.
    ASSERT_TRUE(fs::is_directory(Favorites()));
    EXPECT_TRUE(fs::is_empty(Favorites()));
    EXPECT_EQ(TreeText(*Open()->TreeView1, kImages | kUrls), kRootAlone);
    Close();

    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(kShellFoldersKey, false));
    // An edit to a value other than Favorites: it makes the file differ from what the first start
    // wrote, while the folder is still found in the same place.
    registry.WriteString("Desktop", "/home/someone/Desktop");
    registry.CloseKey();
    Create({Page("mine.url", "http://mine/")});
    const std::string edited = ReadFile(UserRegistryFile());

    // Does what a later start does to the registry. The file must stay the same byte for byte, so
    // writing the defaults again would show here.
    EnsureUserRegistry();
    EXPECT_EQ(ReadFile(UserRegistryFile()), edited);
    EXPECT_EQ(TreeText(*Open()->TreeView1, kImages | kUrls), kRootAlone + "  mine 2/2 http://mine/\n");
}

// ---------------------------------------------------------------------------

bool SamePixels(const Glib::RefPtr<Gdk::Pixbuf>& a, const Glib::RefPtr<Gdk::Pixbuf>& b)
{
    // A null picture equals nothing, not even another null, so an image that is missing from the
    // list fails the comparison instead of passing.
    if (!a || !b || a->get_width() != b->get_width() || a->get_height() != b->get_height()) return false;
    for (int y = 0; y < a->get_height(); ++y)
        for (int x = 0; x < a->get_width(); ++x) {
            // Rows may be padded and the pictures may differ in channels, so each offset uses its
            // own picture's stride. With 3 channels and a stride of 12, the pixel x = 2, y = 1 is
            // at 12 + 6 = 18. Only the first three channels are compared; alpha is ignored.
            const guint8* p = a->get_pixels() + y * a->get_rowstride() + x * a->get_n_channels();
            const guint8* q = b->get_pixels() + y * b->get_rowstride() + x * b->get_n_channels();
            if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) return false;
        }
    return true;
}

TEST_F(FavoritesLoader, SidePanelShowsTheThemesRootFolderAndPageImages)
{
    TMainForm& f = *Open();
    EXPECT_EQ(f.TreeView1->Images(), f.ImageList1);
    // Stops the test here if the count is off, because the loop at the end asks for the indexes 0
    // to 2.
    ASSERT_EQ(f.ImageList1->Count(), 3);
    // The order is that of the indexes in the expected trees: root, folder, page.
    const char* files[] = {"Bookmark.bmp", "BookmarkFolder.bmp", "Page.bmp"};
    std::vector<Glib::RefPtr<Gdk::Pixbuf>> expected;
    // The path is relative, so the test has to run from the folder that holds resources;
    // create_from_file throws when a picture is not found.
    for (const char* file : files)
        expected.push_back(Gdk::Pixbuf::create_from_file("resources/default/Bookmark/" + std::string(file)));
    // The three pictures differ, so each index shows its own.
    ASSERT_FALSE(SamePixels(expected[0], expected[1]) || SamePixels(expected[1], expected[2]) ||
                 SamePixels(expected[0], expected[2]));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(SamePixels(f.ImageList1->Get(i), expected[i])) << files[i];
}

}  // namespace
