// The shell's favorites object: the Favorites folder's operations directly,
// and the two dialogs driven through their hook under Xvfb.
#include "platform/store/ShellUIHelper.h"

#include <gtest/gtest.h>
#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/treeview.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/base/Error.h"
#include "platform/store/FavoritesFolder.h"
#include "platform/store/Registry.h"
#include "platform/vcl/Application.h"
#include "support/Fixtures.h"

namespace {

namespace fs = std::filesystem;
namespace msg = PlatformMessages;
using test::ErrorOf;
using test::kNobody;
using test::ReadFile;
using test::ScopedFsUser;
using test::Shortcut;
using test::TempDir;
using test::WriteFile;


// The message an Exception carries, or "" when `action` throws none.
// Every entry below `folder`, as relative paths, sorted.
std::vector<std::string> Contents(const fs::path& folder)
{
    // The iterator does not enter folders that are symbolic links, so a link is listed by name
    // without what lies behind it. Sorting is by bytes: "Links" comes before "a.url", and Japanese
    // names come after both.
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        found.push_back(entry.path().lexically_relative(folder).generic_string());
    std::sort(found.begin(), found.end());
    return found;
}

// A home of its own with the registry set up, so the Favorites folder is a
// fresh, empty folder; a folder beside it stands for the rest of the disk.
class FavoritesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The old values are saved before anything is changed, with nullopt for a variable that
        // was not set, so that TearDown can tell "remove" from "set to empty".
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* old = std::getenv(name);
            savedEnv_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        setenv("HOME", home_.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
        // Has to come after the variables are set, because the folders are worked out from the
        // environment at the time of the call; earlier, it would touch the real user's files.
        EnsureUserRegistry();
        root_ = DefaultFavoritesDir();
        outside_ = home_ / "outside";
        fs::create_directory(outside_);
    }
    void TearDown() override
    {
        for (const auto& [name, value] : savedEnv_) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    }

    // The root_ and outside_ paths below lie inside this folder and are filled in by SetUp.
    TempDir home_;
    fs::path root_;
    fs::path outside_;

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> savedEnv_;
};

// ---- the folder's operations ------------------------------------------------

TEST_F(FavoritesTest, WritesTheShortcutByteForByte)
{
    TFavoritesFolder favorites = TFavoritesFolder::FromRegistry();
    // The first argument is a folder relative to the Favorites folder, with "" for the folder
    // itself. The result is the new file's relative path, extension included.
    EXPECT_EQ(favorites.WriteShortcut("", "Example", "http://example.com/?q=1"), "Example.url");
    EXPECT_EQ(ReadFile(root_ / "Example.url"), Shortcut("http://example.com/?q=1"));
    EXPECT_EQ(Contents(root_), std::vector<std::string>{"Example.url"});
}

// Carriage returns and line feeds are dropped with nothing put in their place. Kept, they would
// end the URL line early and turn "[Other]" into a section of its own in the shortcut file.
TEST_F(FavoritesTest, LineBreaksInTheUrlAddNoLines)
{
    TFavoritesFolder favorites = TFavoritesFolder::FromRegistry();
    favorites.WriteShortcut("", "Evil", "http://a/\r\n[Other]\nIconFile=x\r");
    EXPECT_EQ(ReadFile(root_ / "Evil.url"), Shortcut("http://a/[Other]IconFile=x"));
}

TEST_F(FavoritesTest, WritesIntoASubFolderAndReplacesOnlyFiles)
{
    fs::create_directories(root_ / "Links" / "Deep");
    TFavoritesFolder favorites = TFavoritesFolder::FromRegistry();
    EXPECT_FALSE(favorites.ShortcutExists("Links/Deep", "Page"));
    EXPECT_EQ(favorites.WriteShortcut("Links/Deep", "Page", "http://old/"), "Links/Deep/Page.url");
    EXPECT_TRUE(favorites.ShortcutExists("Links/Deep", "Page"));
    favorites.WriteShortcut("Links/Deep", "Page", "http://new/");
    EXPECT_EQ(ReadFile(root_ / "Links/Deep/Page.url"), Shortcut("http://new/"));

    // A folder of that name is no file to replace.
    fs::create_directory(root_ / "Taken.url");
    // The refusal names the file as it is on disk, with ".url", and not the title that was passed
    // in.
    EXPECT_EQ(ErrorOf([&] { favorites.WriteShortcut("", "Taken", "http://a/"); }), msg::NameTaken("Taken.url"));
    EXPECT_TRUE(fs::is_directory(root_ / "Taken.url"));
}

// Each character a name may not hold becomes one underscore, and blanks stay: "News: Today /
// Tomorrow" turns into "News_ Today _ Tomorrow". The name ".." would mean the parent folder and
// becomes "__", while "..." is an ordinary name and is kept.
TEST_F(FavoritesTest, TitlesBecomeSafeNames)
{
    const std::pair<std::string, std::string> cases[] = {
        {"News: Today / Tomorrow", "News_ Today _ Tomorrow"},
        {"a\\b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h"},
        {"tab\there\nnewline", "tab_here_newline"},
        {"天気予報：東京", "天気予報：東京"},  // a full-width colon is a letter like any other
        {"..", "__"},
        {"...", "..."},
        {"", ""},
    };
    for (const auto& [title, name] : cases) {
        EXPECT_EQ(TFavoritesFolder::SafeName(title), name) << title;
        // An empty title stays empty, and NameError refuses an empty name, so the caller has to
        // find another one; the add dialog falls back to the URL.
        if (!name.empty()) {
            EXPECT_EQ(TFavoritesFolder::NameError(name), "") << title;
        }
    }
}

// A long title is cut on a character boundary to the one limit of every
// name, which leaves room for ".url" and the temporary file that writes the
// shortcut: the suggested name is always one that can be saved, and saved
// again over itself.
TEST_F(FavoritesTest, ALongTitleIsCutToANameThatCanBeSaved)
{
    TFavoritesFolder favorites = TFavoritesFolder::FromRegistry();
    // The number is the size in bytes of the longest character in the unit. Units of 3, 4 and 5
    // bytes make the limit fall at different places within a character, so a cut through the
    // middle of one would show.
    const std::pair<std::string, int> titles[] = {{"あ", 3}, {"xあ", 3}, {"xxあ", 3}, {"x", 1}};
    for (const auto& [unit, bytes] : titles) {
        std::string title;
        while (title.size() < 400) title += unit;
        // The loop stops at the first length of 400 or more, for example 402 bytes for the 3-byte
        // unit, which is well above the limit.
        const std::string cut = TFavoritesFolder::SafeName(title);
        SCOPED_TRACE(cut);
        EXPECT_EQ(cut, title.substr(0, cut.size()));
        EXPECT_LE(cut.size(), TFavoritesFolder::kMaxNameBytes);
        // The cut may leave unused only what the next character would not fit into: at most 2
        // bytes for a 3-byte character, none for a plain letter.
        EXPECT_GT(cut.size() + bytes, TFavoritesFolder::kMaxNameBytes);
        EXPECT_EQ(TFavoritesFolder::NameError(cut), "");
        // The second write replaces the file the first one made, which needs room for the
        // temporary name as well.
        for (int write = 0; write < 2; ++write)
            EXPECT_EQ(favorites.WriteShortcut("", cut, "http://a/"), cut + ".url");
        EXPECT_EQ(favorites.CreateFolder("", cut), cut);
        // Both the folder and the shortcut go, so the next title starts with an empty Favorites
        // folder.
        fs::remove_all(root_ / cut);
        fs::remove(root_ / (cut + ".url"));
    }
}

TEST_F(FavoritesTest, RefusesNamesThatAreNoPlainName)
{
    // ".." is refused as a dot name, but "../x" for its slash. The string with a NUL needs its
    // length given, or it would end at the NUL. The literal with \x01 is split because the
    // following "b" would otherwise be read as part of the hex escape. 251 bytes plus ".url" make
    // 255, which Linux file systems commonly accept, yet the shared limit is lower.
    const std::pair<std::string, std::string> cases[] = {
        {"", msg::EmptyName},
        {".", msg::DotName},
        {"..", msg::DotName},
        {"a/b", msg::InvalidNameChar},
        {"../x", msg::InvalidNameChar},
        {"a\\b", msg::InvalidNameChar},
        {"a:b", msg::InvalidNameChar},
        {"a\x01" "b", msg::InvalidNameChar},
        {"a\x7f", msg::InvalidNameChar},
        {"line\nbreak", msg::InvalidNameChar},
        {std::string("nul\0byte", 8), msg::InvalidNameChar},
        // One limit for every name, and one message past it.
        {std::string(TFavoritesFolder::kMaxNameBytes + 1, 'x'), msg::NameTooLong},
        {std::string(251, 'x'), msg::NameTooLong},
        {std::string(255, 'x'), msg::NameTooLong},
    };
    TFavoritesFolder favorites = TFavoritesFolder::FromRegistry();
    for (const auto& [name, error] : cases) {
        // The check alone, saving a shortcut and making a folder must agree on the message, so
        // that a name gets the same answer wherever it is typed.
        EXPECT_EQ(TFavoritesFolder::NameError(name), error) << name;
        EXPECT_EQ(ErrorOf([&] { favorites.WriteShortcut("", name, "http://a/"); }), error) << name;
        EXPECT_EQ(ErrorOf([&] { favorites.CreateFolder("", name); }), error) << name;
    }
    EXPECT_TRUE(Contents(root_).empty());
    EXPECT_TRUE(Contents(outside_).empty());
}

// On Windows "News.URL" and "News.url" name one file: adding "News" asks to
// replace it, and replaces it under its own name.
TEST_F(FavoritesTest, AShortcutWithItsExtensionInCapitalsIsTheOneReplaced)
{
    WriteFile(root_ / "News.URL", Shortcut("http://old/"));
    TFavoritesFolder favorites = TFavoritesFolder::FromRegistry();
    EXPECT_TRUE(favorites.ShortcutExists("", "News"));
    // Only the extension is matched loosely; a name that merely begins the same way is a different
    // shortcut.
    EXPECT_FALSE(favorites.ShortcutExists("", "New"));
    // The returned path is the name found on disk. A second file "News.url" beside it would be two
    // files here and one on Windows.
    EXPECT_EQ(favorites.WriteShortcut("", "News", "http://new/"), "News.URL");
    EXPECT_EQ(ReadFile(root_ / "News.URL"), Shortcut("http://new/"));
    EXPECT_EQ(Contents(root_), std::vector<std::string>{"News.URL"});
}

TEST_F(FavoritesTest, ListsFoldersAndShortcutsInDirectoryOrder)
{
    // WriteFile makes missing parent folders, so "Links" comes into being with the first file
    // written into it.
    WriteFile(root_ / "b.url", Shortcut("http://b/"));
    // The side panel's rule: ".url" anywhere in the name, in either case.
    WriteFile(root_ / "Links" / "c.url.txt", Shortcut("http://c/"));
    WriteFile(root_ / "Links" / "d.URL", Shortcut("http://d/"));
    WriteFile(root_ / "Links" / "notes.txt", "");
    WriteFile(root_ / "desktop.ini", "");
    fs::create_directory(root_ / "a folder");
    TFavoritesFolder favorites = TFavoritesFolder::FromRegistry();

    // With true the tree holds folders and shortcuts, with false only folders. Order ignores case
    // and does not put folders first: "a folder", "b.url", "Links". The files notes.txt and
    // desktop.ini have no ".url" in their names and are left out.
    const TFavoritesFolder::Entry all = favorites.Tree(true);
    ASSERT_EQ(all.Children.size(), 3u);
    EXPECT_EQ(all.Children[0].Path, "a folder");
    EXPECT_TRUE(all.Children[0].Folder);
    EXPECT_EQ(all.Children[1].Path, "b.url");
    EXPECT_FALSE(all.Children[1].Folder);
    EXPECT_EQ(TFavoritesFolder::DisplayName(all.Children[1]), "b");
    EXPECT_EQ(all.Children[2].Path, "Links");
    ASSERT_EQ(all.Children[2].Children.size(), 2u);
    EXPECT_EQ(all.Children[2].Children[0].Path, "Links/c.url.txt");
    // The display name loses the ".url" wherever it stands, so "c.url.txt" is shown as "c.txt" and
    // "d.URL" as "d".
    EXPECT_EQ(TFavoritesFolder::DisplayName(all.Children[2].Children[0]), "c.txt");
    EXPECT_EQ(all.Children[2].Children[1].Path, "Links/d.URL");
    EXPECT_EQ(TFavoritesFolder::DisplayName(all.Children[2].Children[1]), "d");

    const TFavoritesFolder::Entry folders = favorites.Tree(false);
    ASSERT_EQ(folders.Children.size(), 2u);
    EXPECT_EQ(folders.Children[0].Path, "a folder");
    EXPECT_EQ(folders.Children[1].Path, "Links");
    // "Links" holds two shortcuts but no folder, so it has no children in this form of the tree.
    EXPECT_TRUE(folders.Children[1].Children.empty());
}

TEST_F(FavoritesTest, OrganisesEntries)
{
    WriteFile(root_ / "a.url", Shortcut("http://a/"));
    WriteFile(root_ / "Links" / "b.url", Shortcut("http://b/"));
    TFavoritesFolder favorites = TFavoritesFolder::FromRegistry();

    EXPECT_EQ(favorites.CreateFolder("", "Work"), "Work");
    EXPECT_EQ(favorites.CreateFolder("Work", "日本語"), "Work/日本語");
    // Rename takes the shown name and puts the extension back for a shortcut; a folder gets the
    // new name as it is. Each call returns the entry's new relative path, and the old path no
    // longer works, which is why the later calls use the returned ones.
    EXPECT_EQ(favorites.Rename("a.url", "News"), "News.url");
    EXPECT_EQ(favorites.Rename("Links", "Web"), "Web");
    EXPECT_EQ(favorites.Move("News.url", "Work/日本語"), "Work/日本語/News.url");
    EXPECT_EQ(favorites.Move("Web", "Work"), "Work/Web");
    EXPECT_EQ(ReadFile(root_ / "Work/日本語/News.url"), Shortcut("http://a/"));
    EXPECT_EQ(Contents(root_), (std::vector<std::string>{"Work", "Work/Web", "Work/Web/b.url", "Work/日本語",
                                                         "Work/日本語/News.url"}));

    favorites.Delete("Work/日本語/News.url");
    // Deleting a folder takes its contents along; "Web" still holds b.url here.
    favorites.Delete("Work/Web");
    EXPECT_EQ(Contents(root_), (std::vector<std::string>{"Work", "Work/日本語"}));
}

TEST_F(FavoritesTest, OrganisingNeverOverwritesOrNestsAFolderInItself)
{
    WriteFile(root_ / "a.url", Shortcut("http://a/"));
    WriteFile(root_ / "b.url", Shortcut("http://b/"));
    WriteFile(root_ / "Links" / "a.url", Shortcut("http://links-a/"));
    fs::create_directories(root_ / "Links" / "Inner");
    TFavoritesFolder favorites = TFavoritesFolder::FromRegistry();
    // Taken before the refused calls, so that the comparison afterwards shows a half-done move or
    // a stray folder as well.
    const std::vector<std::string> before = Contents(root_);

    // Taken names are refused whether the clash comes from a rename, a move or a new folder, and
    // the message gives the name with its extension. A folder can move neither into itself nor
    // into a folder below it, since that would cut the branch off from the tree.
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { favorites.Rename("a.url", "b"); }, msg::NameTaken("b.url")},
        {[&] { favorites.Move("a.url", "Links"); }, msg::NameTaken("a.url")},
        {[&] { favorites.CreateFolder("", "Links"); }, msg::NameTaken("Links")},
        {[&] { favorites.Move("Links", "Links"); }, msg::MoveIntoItself},
        {[&] { favorites.Move("Links", "Links/Inner"); }, msg::MoveIntoItself},
        {[&] { favorites.Rename("a.url", "x/y"); }, msg::InvalidNameChar},
    };
    for (const auto& [action, error] : cases) EXPECT_EQ(ErrorOf(action), error);
    EXPECT_EQ(Contents(root_), before);
    EXPECT_EQ(ReadFile(root_ / "b.url"), Shortcut("http://b/"));
}

TEST_F(FavoritesTest, NoOperationLeavesTheFolder)
{
    WriteFile(root_ / "a.url", Shortcut("http://a/"));
    fs::create_directory(root_ / "Links");
    WriteFile(outside_ / "victim.url", "untouched");
    TFavoritesFolder favorites = TFavoritesFolder::FromRegistry();
    // The Favorites folder lies three levels below home_ (data, the program's folder, Favorites),
    // so three steps up reach home_ and "outside" beside it. The path really exists, so a refusal
    // cannot come from a missing file.
    const std::string outsideRel = "../../../outside";
    const std::function<void()> actions[] = {
        [&] { favorites.WriteShortcut(outsideRel, "x", "http://x/"); },
        [&] { favorites.WriteShortcut(outside_.string(), "x", "http://x/"); },
        [&] { favorites.WriteShortcut("Links/..", "x", "http://x/"); },
        [&] { favorites.CreateFolder("..", "x"); },
        [&] { favorites.Move("a.url", outsideRel); },
        [&] { favorites.Move(outsideRel + "/victim.url", ""); },
        [&] { favorites.Rename(outsideRel + "/victim.url", "y"); },
        [&] { favorites.Delete(outsideRel + "/victim.url"); },
        [&] { favorites.Delete(".."); },
        [&] { favorites.Delete(""); },
    };
    // One message for every way out: relative paths, an absolute path and the Favorites folder
    // itself, which is what "" stands for. "Links/.." would lead back to the root and so stay
    // inside, yet it is refused as well.
    for (const auto& action : actions) EXPECT_EQ(ErrorOf(action), msg::OutsideFavorites);
    EXPECT_EQ(Contents(outside_), std::vector<std::string>{"victim.url"});
    EXPECT_EQ(ReadFile(outside_ / "victim.url"), "untouched");
    EXPECT_EQ(Contents(root_), (std::vector<std::string>{"Links", "a.url"}));
}

TEST_F(FavoritesTest, LinksLeadingOutsideAreNoTargets)
{
    WriteFile(outside_ / "victim.url", "untouched");
    fs::create_directory_symlink(outside_, root_ / "Out");
    fs::create_symlink(outside_ / "victim.url", root_ / "Victim.url");
    fs::create_directory(root_ / "Links");
    fs::create_directory_symlink(root_ / "Links", root_ / "Alias");  // a link within the folder is fine
    TFavoritesFolder favorites = TFavoritesFolder::FromRegistry();

    const TFavoritesFolder::Entry tree = favorites.Tree(true);
    std::vector<std::string> listed;
    for (const auto& child : tree.Children) listed.push_back(child.Path);
    // A link is judged by where it leads: "Out" and "Victim.url" point outside and are left out,
    // "Alias" points to a folder within and is listed.
    EXPECT_EQ(listed, (std::vector<std::string>{"Alias", "Links"}));

    const std::function<void()> actions[] = {
        [&] { favorites.WriteShortcut("Out", "x", "http://x/"); },
        [&] { favorites.ShortcutExists("", "Victim"); },
        [&] { favorites.WriteShortcut("", "Victim", "http://x/"); },
        [&] { favorites.CreateFolder("Out", "x"); },
        [&] { favorites.Move("Links", "Out"); },
        [&] { favorites.Rename("Out/victim.url", "y"); },
    };
    // The question whether a shortcut exists throws too. Answering "yes" for "Victim" would lead
    // on to an offer to replace a file outside.
    for (const auto& action : actions) EXPECT_EQ(ErrorOf(action), msg::OutsideFavorites);
    EXPECT_EQ(Contents(outside_), std::vector<std::string>{"victim.url"});
    EXPECT_EQ(ReadFile(outside_ / "victim.url"), "untouched");

    // The result gives the real place, "Links/In.url", and not the path through "Alias" that was
    // asked for.
    EXPECT_EQ(favorites.WriteShortcut("Alias", "In", "http://in/"), "Links/In.url");
    EXPECT_EQ(ReadFile(root_ / "Links/In.url"), Shortcut("http://in/"));
}

TEST_F(FavoritesTest, TheFolderComesFromTheRegistryAtEveryCall)
{
    TRegistry registry;
    // The key need not be created, because SetUp has already written it.
    ASSERT_TRUE(registry.OpenKey(kShellFoldersKey, false));
    const fs::path other = home_ / "Other Favorites";
    fs::create_directory(other);
    // Takes effect at the next FromRegistry with no restart; the value is looked up on each call.
    registry.WriteString("Favorites", other.string());
    EXPECT_EQ(TFavoritesFolder::FromRegistry().Root(), other.string());

    fs::remove(other);
    // A folder that is set but gone and a value that is empty are told apart by their messages,
    // and only the first can name a path.
    EXPECT_EQ(ErrorOf([] { TFavoritesFolder::FromRegistry(); }), msg::FavoritesNotFound(other.string()));
    registry.WriteString("Favorites", "");
    EXPECT_EQ(ErrorOf([] { TFavoritesFolder::FromRegistry(); }), msg::FavoritesNotSet);
    // The dialogs say so before they show.
    EXPECT_EQ(ErrorOf([] { TShellUIHelper().AddFavorite("http://a/", "A"); }), msg::FavoritesNotSet);
    // This fixture installs no dialog hook and needs no display, so the error has to come before
    // any window is made.
    EXPECT_EQ(ErrorOf([] { TShellUIHelper().ShowBrowserUI("OrganizeFavorites"); }), msg::FavoritesNotSet);
}

TEST_F(FavoritesTest, AFolderThatCannotBeWrittenIsAnError)
{
    // Readable by anyone, written by none; asked as a user of no privilege,
    // for whom, unlike root, that holds.
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    for (fs::path folder = root_; folder != home_.Path().parent_path(); folder = folder.parent_path())
        fs::permissions(folder, readOnly | fs::perms::owner_write);
    // The constructor itself tests for write access, so building the object is enough to get the
    // error and nothing needs to be saved.
    const auto errorAsNobody = [this] {
        const ScopedFsUser nobody(kNobody);
        return ErrorOf([this] { TFavoritesFolder(root_.string()); });
    };
    fs::permissions(root_, readOnly);
    EXPECT_EQ(errorAsNobody(), msg::CannotWrite(root_.string()));
    // The same path with write permission gives no error, which shows that the refusal above came
    // from the missing permission and not from a folder on the way that could not be entered.
    fs::permissions(root_, fs::perms::all);
    EXPECT_EQ(errorAsNobody(), "");
}

// The name is checked before a dialog is built, so this works without a display.
TEST_F(FavoritesTest, OnlyTheOrganiseDialogIsOffered)
{
    EXPECT_EQ(ErrorOf([] { TShellUIHelper().ShowBrowserUI("AddChannel"); }), msg::Unsupported("AddChannel"));
}

// ---- the dialogs ---------------------------------------------------------

template <class T>
T* FindWidget(Gtk::Widget& widget, const std::string& name)
{
    // Both the name and the type have to match. A widget with the right name but another type does
    // not end the search, which goes on into its children, depth first.
    if (widget.get_name() == name)
        if (T* found = dynamic_cast<T*>(&widget)) return found;
    if (auto* container = dynamic_cast<Gtk::Container*>(&widget))
        for (Gtk::Widget* child : container->get_children())
            if (T* found = FindWidget<T>(*child, name)) return found;
    return nullptr;
}

// Turns a missing widget into an exception that names the widget and the dialog, so a renamed
// widget gives a readable failure and not a null pointer. The reference lasts only as long as the
// dialog does.
template <class T>
T& Widget(Gtk::Dialog& dialog, const std::string& name)
{
    T* found = FindWidget<T>(dialog, name);
    if (!found) throw std::runtime_error("no widget " + name + " in " + dialog.get_title());
    return *found;
}

// The shown texts of the tree's rows, depth first, indented by level.
std::vector<std::string> Rows(Gtk::TreeView& tree)
{
    std::vector<std::string> rows;
    tree.get_model()->foreach_iter([&](const Gtk::TreeModel::iterator& it) {
        Glib::ustring text;
        it->get_value(0, text);
        // A top-level row has a path of length 1 and gets no indent; a row two levels below it has
        // length 3 and gets 4 blanks, as in "    Deep".
        rows.push_back(std::string(2 * (tree.get_model()->get_path(it).size() - 1), ' ') + text.raw());
        // Returning false keeps the walk going through all the rows; true would stop it.
        return false;
    });
    return rows;
}

// Selects the first row, depth first, whose text is exactly this one, so texts should be unique in
// the tests' trees. A text that is not there throws, because going on would act on whatever was
// selected before.
void SelectRow(Gtk::TreeView& tree, const std::string& text)
{
    bool found = false;
    tree.get_model()->foreach_iter([&](const Gtk::TreeModel::iterator& it) {
        Glib::ustring shown;
        it->get_value(0, shown);
        if (shown.raw() != text) return false;
        tree.get_selection()->select(it);
        found = true;
        return true;
    });
    if (!found) throw std::runtime_error("no row " + text);
}

// Gives "" when no row is selected.
std::string SelectedRow(Gtk::TreeView& tree)
{
    Glib::ustring shown;
    if (auto it = tree.get_selection()->get_selected()) it->get_value(0, shown);
    return shown;
}

// Runs the dialogs through a script: for each dialog title, the steps to
// take, one list entry per time a dialog of that title shows. Records the
// message boxes and questions, and answers the questions from `answers`.
class DialogTest : public FavoritesTest {
protected:
    using Step = std::function<void(Gtk::Dialog&)>;

    void SetUp() override
    {
        // The home folder and the registry have to be there before a dialog can look up the
        // Favorites folder.
        FavoritesTest::SetUp();
        Application().MessageSink = [this](const std::string& caption, const std::string& text) {
            messages.push_back(caption + ": " + text);
        };
        Application().ConfirmSink = [this](const std::string& caption, const std::string& text) {
            questions.push_back(caption + ": " + text);
            // A question no test expected fails at once; showing it for real would wait for a user
            // who is not there.
            if (answers.empty()) throw std::runtime_error("unexpected question " + text);
            // Must be a bool and not auto: front() of a vector<bool> returns a proxy for the
            // stored bit. After the erase, a proxy into {false, true} would read the next answer,
            // true, in place of false.
            bool answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
        TShellUIHelper::DialogHook = [this](Gtk::Dialog& dialog) {
            // Looking up a title that is not in the script adds an empty list, which then counts
            // as an unexpected dialog. TearDown accepts such entries, since nothing in them was
            // left unused.
            std::vector<Step>& steps = script[dialog.get_title()];
            if (steps.empty()) {
                // The dialog is answered before the throw, so that it closes and does not stay
                // waiting.
                dialog.response(Gtk::RESPONSE_CANCEL);
                throw std::runtime_error("unexpected dialog " + dialog.get_title());
            }
            // The step is copied and removed from the list before it runs. It may open further
            // dialogs, which come back into this hook, and a second dialog of the same title must
            // get the next step and not this one again.
            Step step = steps.front();
            steps.erase(steps.begin());
            step(dialog);
        };
    }
    void TearDown() override
    {
        // Actions that never ran refer to dialogs and locals that are gone by now, so they must
        // not fire in a later test's main loop.
        for (sigc::connection& c : waiting_) c.disconnect();
        // The hook and the two sinks live beyond the test and capture this object, so they are
        // cleared before it is destroyed.
        TShellUIHelper::DialogHook = nullptr;
        Application().MessageSink = nullptr;
        Application().ConfirmSink = nullptr;
        // A step left over means that a dialog the test counted on never appeared; without this
        // check such a test would pass.
        for (const auto& [title, steps] : script) EXPECT_TRUE(steps.empty()) << "dialog not shown: " << title;
        FavoritesTest::TearDown();
    }

    // Runs `action` once a dialog waits for the user, which it does only
    // while it is open.
    void WhenWaiting(const std::function<void()>& action)
    {
        // Returning false removes the idle handler after its first run. The connection is kept so
        // that TearDown can drop one that was never reached.
        waiting_.push_back(Glib::signal_idle().connect([action] {
            action();
            return false;
        }));
    }

    // Keyed by dialog title. The hook takes steps from the front, so a test that shows the same
    // dialog twice lists two steps.
    std::map<std::string, std::vector<Step>> script;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    // Used up from the front, one for each question.
    std::vector<bool> answers;

private:
    std::vector<sigc::connection> waiting_;
};

// The titles serve twice: as keys into the script and as the captions in front of recorded
// messages and questions.
constexpr const char* kAdd = "お気に入りの追加";
constexpr const char* kOrganize = "お気に入りの整理";

// Types a name into the dialog and answers OK.
void NameAndOk(Gtk::Dialog& dialog, const std::string& name)
{
    Widget<Gtk::Entry>(dialog, "name").set_text(name);
    dialog.response(Gtk::RESPONSE_OK);
}

TEST_F(DialogTest, AddWritesTheShortcutIntoTheChosenFolder)
{
    REQUIRE_DISPLAY();
    fs::create_directories(root_ / "Links" / "Deep");
    fs::create_directory(root_ / "Work");
    WriteFile(root_ / "Links" / "x.url", Shortcut("http://x/"));
    script[kAdd] = {[&](Gtk::Dialog& dialog) {
        // The suggested name is the page title made into a valid name: the colon and the slash
        // become underscores, the blanks stay.
        EXPECT_EQ(Widget<Gtk::Entry>(dialog, "name").get_text(), "Weather_ Tokyo _ Osaka");
        Gtk::TreeView& tree = Widget<Gtk::TreeView>(dialog, "folders");
        // The first row stands for the Favorites folder itself and is the one selected at the
        // start. The shortcut x.url is missing because this tree offers only places to save into.
        EXPECT_EQ(Rows(tree), (std::vector<std::string>{"お気に入り", "  Links", "    Deep", "  Work"}));
        EXPECT_EQ(SelectedRow(tree), "お気に入り");
        SelectRow(tree, "Deep");
        dialog.response(Gtk::RESPONSE_OK);
    }};
    TShellUIHelper().AddFavorite("http://weather.example/tokyo", "Weather: Tokyo / Osaka");
    EXPECT_EQ(ReadFile(root_ / "Links/Deep/Weather_ Tokyo _ Osaka.url"), Shortcut("http://weather.example/tokyo"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(DialogTest, AnUntitledPageIsNamedAfterItsUrl)
{
    REQUIRE_DISPLAY();
    script[kAdd] = {[&](Gtk::Dialog& dialog) {
        // The colon and the two slashes give three underscores, and the slash before "a" gives one
        // more.
        EXPECT_EQ(Widget<Gtk::Entry>(dialog, "name").get_text(), "http___example.com_a");
        dialog.response(Gtk::RESPONSE_CANCEL);
    }};
    TShellUIHelper().AddFavorite("http://example.com/a", "");
}

// A shortcut without an address would open nothing: no dialog, and the
// user is told why.
TEST_F(DialogTest, APageWithoutAnAddressIsRefused)
{
    REQUIRE_DISPLAY();
    // The error goes to the caller and not into a message box. The script is empty, so a dialog
    // that did open would throw from the hook.
    EXPECT_EQ(ErrorOf([] { TShellUIHelper().AddFavorite("", "Untitled"); }), msg::NoAddress);
    EXPECT_TRUE(Contents(root_).empty());
}

TEST_F(DialogTest, CancelWritesNothing)
{
    REQUIRE_DISPLAY();
    // The step is needed even though it only cancels: it shows that the dialog opened, since
    // TearDown fails on unused steps.
    script[kAdd] = {[&](Gtk::Dialog& dialog) { dialog.response(Gtk::RESPONSE_CANCEL); }};
    EXPECT_NO_THROW(TShellUIHelper().AddFavorite("http://a/", "A"));
    EXPECT_TRUE(Contents(root_).empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(DialogTest, ARefusedNameIsToldAndTheDialogStaysOpen)
{
    REQUIRE_DISPLAY();
    const std::pair<std::string, std::string> refused[] = {
        {"..", msg::DotName},
        {"a/b", msg::InvalidNameChar},
        {"", msg::EmptyName},
        {"bell\x07", msg::InvalidNameChar},
    };
    script[kAdd] = {[&](Gtk::Dialog& dialog) {
        for (const auto& [name, error] : refused) {
            // Cleared for each name, so the comparison shows that one refusal gives exactly one
            // message.
            messages.clear();
            // The answer is handled before this call returns, so the message can be checked on the
            // next line.
            NameAndOk(dialog, name);
            // Not std::string(kAdd) + ...: GCC 12 reports that one as out
            // of bounds from inside the string's append, wrongly, at -O2.
            EXPECT_EQ(messages, std::vector<std::string>{kAdd + std::string(": ") + error}) << name;
        }
        // All four refusals have left the same dialog open. This answer comes once it waits again,
        // and is the one that closes it.
        WhenWaiting([&] { NameAndOk(dialog, "Fine"); });
    }};
    TShellUIHelper().AddFavorite("http://a/", "A");
    EXPECT_EQ(Contents(root_), std::vector<std::string>{"Fine.url"});
}

TEST_F(DialogTest, ReplacingAsksFirst)
{
    REQUIRE_DISPLAY();
    WriteFile(root_ / "Page.url", Shortcut("http://old/"));
    // One answer for each AddFavorite call below, matched by the two steps in the script.
    answers = {false, true};
    script[kAdd] = {[&](Gtk::Dialog& dialog) {
        dialog.response(Gtk::RESPONSE_OK);  // "no": the old file stays, the dialog too
        // Checked while the dialog is still open, right after the "no".
        EXPECT_EQ(ReadFile(root_ / "Page.url"), Shortcut("http://old/"));
        WhenWaiting([&] { dialog.response(Gtk::RESPONSE_CANCEL); });
    }, [&](Gtk::Dialog& dialog) {
        dialog.response(Gtk::RESPONSE_OK);  // "yes"
    }};
    TShellUIHelper().AddFavorite("http://new/", "Page");
    EXPECT_EQ(ReadFile(root_ / "Page.url"), Shortcut("http://old/"));
    TShellUIHelper().AddFavorite("http://new/", "Page");
    EXPECT_EQ(ReadFile(root_ / "Page.url"), Shortcut("http://new/"));
    const std::string question = std::string(kAdd) + ": \"Page\" はすでにあります。置き換えますか?";
    // Asked once per attempt, with the name as the user sees it, without ".url".
    EXPECT_EQ(questions, (std::vector<std::string>{question, question}));
}

TEST_F(DialogTest, AddMakesANewFolderInTheSelectedOne)
{
    REQUIRE_DISPLAY();
    fs::create_directory(root_ / "Links");
    script["新しいフォルダ"] = {[&](Gtk::Dialog& dialog) {
        // The prompt suggests its own title as the name of the new folder.
        EXPECT_EQ(Widget<Gtk::Entry>(dialog, "name").get_text(), "新しいフォルダ");
        NameAndOk(dialog, "../escape");  // refused, the prompt stays
        WhenWaiting([&] { NameAndOk(dialog, "Work"); });
    }};
    script[kAdd] = {[&](Gtk::Dialog& dialog) {
        Gtk::TreeView& tree = Widget<Gtk::TreeView>(dialog, "folders");
        SelectRow(tree, "Links");
        // The click runs the whole prompt, with both of its answers, before it returns. The rows
        // can therefore be checked directly afterwards.
        Widget<Gtk::Button>(dialog, "new-folder").clicked();
        EXPECT_EQ(Rows(tree), (std::vector<std::string>{"お気に入り", "  Links", "    Work"}));
        // The new folder goes below the selected one and becomes the selection itself, so a plain
        // OK saves into "Work" and not into "Links".
        EXPECT_EQ(SelectedRow(tree), "Work");
        WhenWaiting([&] { dialog.response(Gtk::RESPONSE_OK); });
    }};
    TShellUIHelper().AddFavorite("http://a/", "A");
    EXPECT_EQ(Contents(root_), (std::vector<std::string>{"Links", "Links/Work", "Links/Work/A.url"}));
    // The caption is the prompt's, not the add dialog's: the bad name was refused where it was
    // typed.
    EXPECT_EQ(messages, std::vector<std::string>{"新しいフォルダ: " + std::string(msg::InvalidNameChar)});
}

TEST_F(DialogTest, TheAddDialogOffersNoFolderOutside)
{
    REQUIRE_DISPLAY();
    fs::create_directory_symlink(outside_, root_ / "Out");
    fs::create_symlink(outside_ / "victim.url", root_ / "Victim.url");
    WriteFile(outside_ / "victim.url", "untouched");
    script[kAdd] = {[&](Gtk::Dialog& dialog) {
        // The link to the folder outside is no row, so it cannot be chosen as a place to save.
        EXPECT_EQ(Rows(Widget<Gtk::TreeView>(dialog, "folders")), std::vector<std::string>{"お気に入り"});
        // "Victim" is a valid name, but the shortcut it stands for is a link to a file outside.
        // The refusal therefore comes only with OK, and the dialog stays open.
        NameAndOk(dialog, "Victim");
        EXPECT_EQ(messages, std::vector<std::string>{std::string(kAdd) + ": " + msg::OutsideFavorites});
        WhenWaiting([&] { dialog.response(Gtk::RESPONSE_CANCEL); });
    }};
    TShellUIHelper().AddFavorite("http://a/", "A");
    EXPECT_EQ(ReadFile(outside_ / "victim.url"), "untouched");
}

TEST_F(DialogTest, OrganiseRenamesMovesDeletesAndMakesFolders)
{
    REQUIRE_DISPLAY();
    WriteFile(root_ / "a.url", Shortcut("http://a/"));
    WriteFile(root_ / "Links" / "b.url", Shortcut("http://b/"));
    fs::create_directory_symlink(outside_, root_ / "Out");
    // For the two clicks on the delete button: first keep, then delete.
    answers = {false, true};
    script["名前の変更"] = {[&](Gtk::Dialog& dialog) {
        // The prompt shows the name without its extension, which the rename puts back: "News" is
        // saved as "News.url".
        EXPECT_EQ(Widget<Gtk::Entry>(dialog, "name").get_text(), "a");
        NameAndOk(dialog, "News");
    }};
    script["新しいフォルダ"] = {[&](Gtk::Dialog& dialog) { NameAndOk(dialog, "Work"); }};
    script["フォルダへの移動"] = {[&](Gtk::Dialog& dialog) {
        Gtk::TreeView& tree = Widget<Gtk::TreeView>(dialog, "folders");
        // Only folders can be a target, so the shortcut is missing here. "Work" is listed because
        // it was made earlier in the same run, and the link "Out" is left out.
        EXPECT_EQ(Rows(tree), (std::vector<std::string>{"お気に入り", "  Links", "  Work"}));
        SelectRow(tree, "Work");
        dialog.response(Gtk::RESPONSE_OK);
    }};
    script[kOrganize] = {[&](Gtk::Dialog& dialog) {
        Gtk::TreeView& tree = Widget<Gtk::TreeView>(dialog, "folders");
        // Unlike the add dialog's tree, this one lists shortcuts too. The link that leads outside
        // is still not shown.
        EXPECT_EQ(Rows(tree), (std::vector<std::string>{"お気に入り", "  a", "  Links", "    b"}));
        // The folder itself is no entry to rename, move or delete.
        EXPECT_FALSE(Widget<Gtk::Button>(dialog, "rename").get_sensitive());
        EXPECT_FALSE(Widget<Gtk::Button>(dialog, "delete").get_sensitive());

        SelectRow(tree, "a");
        EXPECT_TRUE(Widget<Gtk::Button>(dialog, "rename").get_sensitive());
        Widget<Gtk::Button>(dialog, "rename").clicked();
        // The tree is rebuilt under the new name and the selection follows the entry, so the next
        // button acts on what the user just changed.
        EXPECT_EQ(SelectedRow(tree), "News");

        // A new folder is made in the selected one, so the top row has to be selected for "Work"
        // to land beside "Links".
        SelectRow(tree, "お気に入り");
        Widget<Gtk::Button>(dialog, "new-folder").clicked();
        EXPECT_EQ(SelectedRow(tree), "Work");

        SelectRow(tree, "News");
        Widget<Gtk::Button>(dialog, "move").clicked();
        // After the move the entry is still selected, although its row now stands below "Work".
        EXPECT_EQ(SelectedRow(tree), "News");
        EXPECT_EQ(Rows(tree), (std::vector<std::string>{"お気に入り", "  Links", "    b", "  Work", "    News"}));

        SelectRow(tree, "Links");
        Widget<Gtk::Button>(dialog, "delete").clicked();  // "no"
        EXPECT_TRUE(fs::exists(root_ / "Links/b.url"));
        Widget<Gtk::Button>(dialog, "delete").clicked();  // "yes"
        EXPECT_EQ(Rows(tree), (std::vector<std::string>{"お気に入り", "  Work", "    News"}));
        WhenWaiting([&] { dialog.response(Gtk::RESPONSE_CLOSE); });
    }};
    TShellUIHelper().ShowBrowserUI("OrganizeFavorites");
    // The link "Out" is still on disk: the dialog did not show it and did not touch it.
    EXPECT_EQ(Contents(root_), (std::vector<std::string>{"Out", "Work", "Work/News.url"}));
    EXPECT_EQ(ReadFile(root_ / "Work/News.url"), Shortcut("http://a/"));
    // The question for a folder says that everything in it goes too. It appears twice, since "no"
    // leaves the row selected and the second click asks again.
    const std::string question = std::string(kOrganize) + ": フォルダ \"Links\" とその中のすべてを削除しますか?";
    EXPECT_EQ(questions, (std::vector<std::string>{question, question}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(DialogTest, OrganiseTellsWhatItRefusesAndGoesOn)
{
    REQUIRE_DISPLAY();
    WriteFile(root_ / "a.url", Shortcut("http://a/"));
    WriteFile(root_ / "b.url", Shortcut("http://b/"));
    fs::create_directories(root_ / "Links" / "Inner");
    script["名前の変更"] = {[&](Gtk::Dialog& dialog) {
        NameAndOk(dialog, "..");  // refused in the prompt, which stays
        WhenWaiting([&] { NameAndOk(dialog, "b"); });  // refused by the folder: taken
    }};
    script["フォルダへの移動"] = {[&](Gtk::Dialog& dialog) {
        // "Inner" lies inside the folder being moved and can still be picked here. The refusal
        // comes from the move itself.
        SelectRow(Widget<Gtk::TreeView>(dialog, "folders"), "Inner");
        dialog.response(Gtk::RESPONSE_OK);
    }};
    script[kOrganize] = {[&](Gtk::Dialog& dialog) {
        Gtk::TreeView& tree = Widget<Gtk::TreeView>(dialog, "folders");
        SelectRow(tree, "a");
        Widget<Gtk::Button>(dialog, "rename").clicked();
        SelectRow(tree, "Links");
        Widget<Gtk::Button>(dialog, "move").clicked();
        // The answer GTK gives when the window is closed by its frame; it has to end the dialog
        // just as the close button does.
        WhenWaiting([&] { dialog.response(Gtk::RESPONSE_DELETE_EVENT); });
    }};
    TShellUIHelper().ShowBrowserUI("OrganizeFavorites");
    // The caption tells who refused: the prompt for a name that is not valid, the organise dialog
    // for a valid name that is taken or a move that cannot be done.
    EXPECT_EQ(messages, (std::vector<std::string>{"名前の変更: " + std::string(msg::DotName),
                                                  std::string(kOrganize) + ": " + msg::NameTaken("b.url"),
                                                  std::string(kOrganize) + ": " + msg::MoveIntoItself}));
    // Three refused actions, and every entry is where it was.
    EXPECT_EQ(Contents(root_), (std::vector<std::string>{"Links", "Links/Inner", "a.url", "b.url"}));
}

}  // namespace
