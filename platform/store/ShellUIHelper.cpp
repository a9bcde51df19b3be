/*
 * Shows the modal GTK dialogs that add a shortcut to the user's Favorites folder and organise its
 * contents, while TFavoritesFolder reads and changes the folder itself. Both public calls get that
 * object from the registry, build a dialog around a tree and give RunDialog a handler, which a
 * nested main loop serves until it returns true. Each row carries a path, "" being the Favorites
 * folder itself, and SelectedPath turns the selection into the path to work on. Fill must run
 * before a selection is read, since it supplies the model and its top row.
 */
#include "platform/store/ShellUIHelper.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/cellrendererpixbuf.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treestore.h>
#include <gtkmm/treeview.h>

#include <exception>
#include <optional>
#include <vector>

#include "platform/base/Error.h"
#include "platform/store/FavoritesFolder.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"

// RunDialog calls this, when set, on each dialog it has shown and before it waits, so the hook can
// fill in widgets and send a response itself. Prompts opened from within another dialog pass
// through it too.
std::function<void(Gtk::Dialog&)> TShellUIHelper::DialogHook;

namespace {

using Entry = TFavoritesFolder::Entry;

constexpr const char* kAddTitle = "お気に入りの追加";
constexpr const char* kOrganizeTitle = "お気に入りの整理";
// Serves both as the prompt's title and as the name first offered for a new folder.
constexpr const char* kNewFolderTitle = "新しいフォルダ";
constexpr const char* kRenameTitle = "名前の変更";
constexpr const char* kMoveTitle = "フォルダへの移動";
constexpr const char* kRootText = "お気に入り";

// The add dialog's button beside OK and Cancel.
constexpr int kNewFolderResponse = 1;

// What a tree row holds: the text shown, the icon's theme name, the path given to TFavoritesFolder
// ("" for the Favorites folder itself) and whether the row is a folder. A column has no place in
// the model until the constructor adds it, so a new field needs its own add().
struct Columns : Gtk::TreeModelColumnRecord {
    Gtk::TreeModelColumn<Glib::ustring> text;
    Gtk::TreeModelColumn<Glib::ustring> icon;
    Gtk::TreeModelColumn<std::string> path;
    Gtk::TreeModelColumn<bool> folder;
    Columns()
    {
        add(text);
        add(icon);
        add(path);
        add(folder);
    }
};

// The store and the code that reads its rows must share one record, because a column is known by
// the index add() gave it. Building it at first use keeps it out of static initialization, when
// gtkmm may not be ready yet.
const Columns& TreeColumns()
{
    static const Columns columns;
    return columns;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The path up to the last slash: "News/Daily/site" gives "News/Daily". A path without a slash,
// such as "News", gives "", which stands for the Favorites folder.
std::string ParentOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Modal, over `parent` or else over the main form.
void SetUp(Gtk::Dialog& dialog, Gtk::Window* parent)
{
    dialog.set_modal(true);
    // With neither a parent nor a main form the dialog is still modal, but is tied to no window.
    if (!parent && Application().MainForm) parent = &Application().MainForm->Window();
    if (parent) dialog.set_transient_for(*parent);
    dialog.set_border_width(8);
    dialog.get_content_area()->set_spacing(6);
}

// Shows the dialog and waits until `answer` takes a response as the last.
// What the Favorites folder refuses (an Exception) is told and the dialog
// stays open for another try; any other error closes it and goes on to the
// caller.
void RunDialog(Gtk::Dialog& dialog, const std::function<bool(int response)>& answer)
{
    Glib::RefPtr<Glib::MainLoop> loop = Glib::MainLoop::create();
    // A response may come from DialogHook before the loop runs. A quit() at that point would be
    // lost and run() would then wait on, so this flag decides whether to enter the loop at all.
    bool open = true;
    std::exception_ptr failure;
    sigc::connection connection = dialog.signal_response().connect([&](int response) {
        try {
            // False from the handler leaves both the flag and the loop alone, so the dialog waits
            // for its next response.
            if (!answer(response)) return;
        } catch (const Exception& e) {
            // Returning here skips the quit, so the user's input is still in the dialog when the
            // message closes.
            Application().MessageBox(e.Message(), dialog.get_title(), &dialog);
            return;
        } catch (...) {
            // The handler is called through GTK's C signal code, which an exception must not
            // cross. It is kept here, the loop is ended below, and it is thrown again once the
            // dialog is hidden.
            failure = std::current_exception();
        }
        open = false;
        loop->quit();
    });
    dialog.show_all();
    if (TShellUIHelper::DialogHook) TShellUIHelper::DialogHook(dialog);
    if (open) loop->run();
    // The handler refers to this call's local variables, while the dialog belongs to the caller
    // and lives on, so the connection must end here.
    connection.disconnect();
    dialog.hide();
    if (failure) std::rethrow_exception(failure);
}

void AddLabelled(Gtk::Box& box, Gtk::Label& label, Gtk::Widget& widget)
{
    label.set_xalign(0);
    label.set_mnemonic_widget(widget);
    box.pack_start(label, Gtk::PACK_SHRINK);
    box.pack_start(widget, Gtk::PACK_EXPAND_WIDGET);
}

void AddNameEntry(Gtk::Box& box, Gtk::Label& label, Gtk::Entry& entry, const std::string& text)
{
    entry.set_name("name");
    entry.set_text(text);
    // Enter in the entry triggers the dialog's default response, which the callers set to OK.
    entry.set_activates_default(true);
    AddLabelled(box, label, entry);
}

// The tree "folders": an icon and a text per row, in a scrolled window.
void AddTree(Gtk::Box& box, Gtk::Label& label, Gtk::ScrolledWindow& scrolled, Gtk::TreeView& tree)
{
    const Columns& columns = TreeColumns();
    tree.set_name("folders");
    tree.set_headers_visible(false);
    // Managed objects are owned by what they are added to: the column by the tree, the icon
    // renderer by the column. The label, the tree and the scrolled window are the caller's and
    // must outlive the dialog's run.
    auto* column = Gtk::manage(new Gtk::TreeViewColumn());
    auto* icon = Gtk::manage(new Gtk::CellRendererPixbuf());
    column->pack_start(*icon, false);
    column->add_attribute(icon->property_icon_name(), columns.icon);
    column->pack_start(columns.text);
    tree.append_column(*column);
    scrolled.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    scrolled.set_shadow_type(Gtk::SHADOW_IN);
    scrolled.set_size_request(320, 240);
    scrolled.add(tree);
    label.set_xalign(0);
    label.set_mnemonic_widget(tree);
    box.pack_start(label, Gtk::PACK_SHRINK);
    box.pack_start(scrolled, Gtk::PACK_EXPAND_WIDGET);
}

// Goes down the entries depth first, adding each row before its children because they are appended
// beneath it. An entry without children ends the descent.
void AddRows(const Glib::RefPtr<Gtk::TreeStore>& store, const Gtk::TreeRow& parent, const Entry& entry)
{
    const Columns& columns = TreeColumns();
    for (const Entry& child : entry.Children) {
        Gtk::TreeRow row = *store->append(parent.children());
        row[columns.text] = TFavoritesFolder::DisplayName(child);
        row[columns.icon] = child.Folder ? "folder" : "text-html";
        row[columns.path] = child.Path;
        row[columns.folder] = child.Folder;
        AddRows(store, row, child);
    }
}

// Shows `root` in the tree, all open, with the row of `selected` (a path)
// selected, or the Favorites folder itself.
void Fill(Gtk::TreeView& tree, const Entry& root, const std::string& selected)
{
    // Each call builds a new store rather than editing the old one, so rows and iterators taken
    // earlier must not be used with the tree afterwards.
    const Columns& columns = TreeColumns();
    Glib::RefPtr<Gtk::TreeStore> store = Gtk::TreeStore::create(columns);
    Gtk::TreeRow top = *store->append();
    top[columns.text] = kRootText;
    top[columns.icon] = "user-bookmarks";
    top[columns.path] = "";
    top[columns.folder] = true;
    AddRows(store, top, root);
    tree.set_model(store);
    // Has to follow set_model(), since expansion belongs to the view's rows and a new model starts
    // collapsed.
    tree.expand_all();

    // The top row stays chosen when no row has the wanted path. For "" the walk stops at that same
    // row at once; returning true is what ends it.
    Gtk::TreeModel::iterator chosen = top;
    store->foreach_iter([&](const Gtk::TreeModel::iterator& it) {
        if (std::string((*it)[columns.path]) != selected) return false;
        chosen = it;
        return true;
    });
    tree.get_selection()->select(chosen);
    tree.scroll_to_row(store->get_path(chosen));
}

// The selected row, or the Favorites folder's when none is.
Gtk::TreeRow SelectedRow(Gtk::TreeView& tree)
{
    Gtk::TreeModel::iterator it = tree.get_selection()->get_selected();
    // The first top-level row is the Favorites folder's, which Fill always adds, so this is valid
    // once Fill has run.
    return it ? *it : *tree.get_model()->children().begin();
}

std::string SelectedPath(Gtk::TreeView& tree) { return SelectedRow(tree)[TreeColumns().path]; }

// A prompt for a name that NameError takes; nothing when cancelled.
std::optional<std::string> AskName(Gtk::Window& parent, const char* title, const std::string& initial)
{
    Gtk::Dialog dialog(title, true);
    SetUp(dialog, &parent);
    Gtk::Label label("名前(_N):", true);
    Gtk::Entry entry;
    AddNameEntry(*dialog.get_content_area(), label, entry, initial);
    dialog.add_button("キャンセル", Gtk::RESPONSE_CANCEL);
    dialog.add_button("OK", Gtk::RESPONSE_OK);
    dialog.set_default_response(Gtk::RESPONSE_OK);

    std::optional<std::string> name;
    RunDialog(dialog, [&](int response) {
        // Cancel, Escape and closing the window all arrive as other responses: the dialog ends and
        // `name` stays empty.
        if (response != Gtk::RESPONSE_OK) return true;
        const std::string typed = entry.get_text();
        const std::string error = TFavoritesFolder::NameError(typed);
        // RunDialog catches this, shows the text and keeps the prompt open, so a refused name can
        // be corrected.
        if (!error.empty()) throw Exception(error);
        name = typed;
        return true;
    });
    return name;
}

// A choice among the Favorites folder and its sub-folders; nothing when
// cancelled.
std::optional<std::string> ChooseFolder(Gtk::Window& parent, const TFavoritesFolder& favorites,
                                        const std::string& initial)
{
    Gtk::Dialog dialog(kMoveTitle, true);
    SetUp(dialog, &parent);
    Gtk::Label label("移動先のフォルダ(_F):", true);
    Gtk::ScrolledWindow scrolled;
    Gtk::TreeView tree;
    AddTree(*dialog.get_content_area(), label, scrolled, tree);
    Fill(tree, favorites.Tree(false), initial);
    dialog.add_button("キャンセル", Gtk::RESPONSE_CANCEL);
    dialog.add_button("OK", Gtk::RESPONSE_OK);
    dialog.set_default_response(Gtk::RESPONSE_OK);

    // Two empty results differ here: no value means cancelled, while a value of "" means the
    // Favorites folder was chosen. Callers must test the optional, not the string.
    std::optional<std::string> folder;
    RunDialog(dialog, [&](int response) {
        if (response == Gtk::RESPONSE_OK) folder = SelectedPath(tree);
        return true;
    });
    return folder;
}

// One command of the organise dialog: it acts on the selected row and gives
// the path to select afterwards, or nothing when the user cancelled.
struct OrganizeCommand {
    const char* caption;
    const char* widgetName;
    bool onEntry;  // needs an entry; the Favorites folder itself will not do
    // Returning a path makes the dialog reload its tree; returning nothing leaves it as it was. An
    // Exception thrown here is shown by RunDialog, and the organise dialog stays open.
    std::optional<std::string> (*run)(Gtk::Dialog& dialog, const TFavoritesFolder& favorites,
                                      const Gtk::TreeRow& row);
};

std::optional<std::string> NewFolderIn(Gtk::Dialog& dialog, const TFavoritesFolder& favorites,
                                       const Gtk::TreeRow& row)
{
    const Columns& columns = TreeColumns();
    const std::string path = row[columns.path];
    // A folder row takes the new folder inside itself, any other row beside itself: with
    // "News/site" selected, a shortcut, the parent is "News".
    const std::string parent = row[columns.folder] ? path : ParentOf(path);
    std::optional<std::string> name = AskName(dialog, kNewFolderTitle, kNewFolderTitle);
    if (!name) return std::nullopt;
    return favorites.CreateFolder(parent, *name);
}

std::optional<std::string> RenameEntry(Gtk::Dialog& dialog, const TFavoritesFolder& favorites,
                                       const Gtk::TreeRow& row)
{
    const Columns& columns = TreeColumns();
    const Glib::ustring text = row[columns.text];
    std::optional<std::string> name = AskName(dialog, kRenameTitle, text);
    if (!name) return std::nullopt;
    // The result, not the old path, goes back for selection, because the old path no longer names
    // the entry.
    return favorites.Rename(row[columns.path], *name);
}

std::optional<std::string> MoveEntry(Gtk::Dialog& dialog, const TFavoritesFolder& favorites,
                                     const Gtk::TreeRow& row)
{
    const std::string path = row[TreeColumns().path];
    // The chooser opens with the entry's present folder selected.
    std::optional<std::string> folder = ChooseFolder(dialog, favorites, ParentOf(path));
    if (!folder) return std::nullopt;
    return favorites.Move(path, *folder);
}

std::optional<std::string> DeleteEntry(Gtk::Dialog& dialog, const TFavoritesFolder& favorites,
                                       const Gtk::TreeRow& row)
{
    const Columns& columns = TreeColumns();
    const std::string path = row[columns.path];
    const Glib::ustring text = row[columns.text];
    const std::string question = row[columns.folder]
                                     ? "フォルダ " + Quoted(text) + " とその中のすべてを削除しますか?"
                                     : Quoted(text) + " を削除しますか?";
    if (!Application().Confirm(question, kOrganizeTitle, &dialog)) return std::nullopt;
    favorites.Delete(path);
    // The deleted row cannot be selected again, so its folder is: "News" after "News/site", and ""
    // after an entry at the top.
    return ParentOf(path);
}

// Each command's response is its index + 1.
constexpr OrganizeCommand kOrganizeCommands[] = {
    {"フォルダの作成(_C)", "new-folder", false, NewFolderIn},
    {"名前の変更(_R)", "rename", true, RenameEntry},
    {"フォルダへ移動(_M)", "move", true, MoveEntry},
    {"削除(_D)", "delete", true, DeleteEntry},
};

}  // namespace

void TShellUIHelper::AddFavorite(const std::string& url, const std::string& title)
{
    // Checked before anything is built, so the caller gets the error and no dialog appears.
    if (url.empty()) throw Exception(PlatformMessages::NoAddress);
    const TFavoritesFolder favorites = TFavoritesFolder::FromRegistry();
    Gtk::Dialog dialog(kAddTitle, true);
    SetUp(dialog, nullptr);
    dialog.set_default_size(360, 400);
    Gtk::Box& box = *dialog.get_content_area();
    Gtk::Label nameLabel("名前(_N):", true);
    Gtk::Entry name;
    // A page without a title is offered under its address. Either text goes through SafeName
    // first, as it may hold characters a file name cannot.
    AddNameEntry(box, nameLabel, name, TFavoritesFolder::SafeName(title.empty() ? url : title));
    Gtk::Label treeLabel("作成先(_I):", true);
    Gtk::ScrolledWindow scrolled;
    Gtk::TreeView tree;
    AddTree(box, treeLabel, scrolled, tree);
    Fill(tree, favorites.Tree(false), "");
    dialog.add_button("新しいフォルダ(_W)", kNewFolderResponse)->set_name("new-folder");
    dialog.add_button("キャンセル", Gtk::RESPONSE_CANCEL);
    dialog.add_button("OK", Gtk::RESPONSE_OK);
    dialog.set_default_response(Gtk::RESPONSE_OK);
    name.grab_focus();

    RunDialog(dialog, [&](int response) {
        // Read anew at each response, so it is the folder selected at that moment.
        const std::string folder = SelectedPath(tree);
        if (response == kNewFolderResponse) {
            if (std::optional<std::string> newName = AskName(dialog, kNewFolderTitle, kNewFolderTitle))
                Fill(tree, favorites.Tree(false), favorites.CreateFolder(folder, *newName));
            // Making a folder, or cancelling its prompt, is a step on the way: the add dialog
            // stays open for OK.
            return false;
        }
        if (response != Gtk::RESPONSE_OK) return true;
        const std::string file = name.get_text();
        // Refusing to replace the existing shortcut also returns false, which leaves the dialog
        // open for another name or folder.
        if (favorites.ShortcutExists(folder, file) &&
            !Application().Confirm(Quoted(file) + " はすでにあります。置き換えますか?", kAddTitle, &dialog))
            return false;
        favorites.WriteShortcut(folder, file, url);
        return true;
    });
}

void TShellUIHelper::ShowBrowserUI(const std::string& name)
{
    // The one name accepted, compared exactly; any other throws before a dialog is made.
    if (name != "OrganizeFavorites") throw Exception(PlatformMessages::Unsupported(name));
    const TFavoritesFolder favorites = TFavoritesFolder::FromRegistry();
    Gtk::Dialog dialog(kOrganizeTitle, true);
    SetUp(dialog, nullptr);
    dialog.set_default_size(420, 460);
    Gtk::Label label("お気に入り(_F):", true);
    Gtk::ScrolledWindow scrolled;
    Gtk::TreeView tree;
    AddTree(*dialog.get_content_area(), label, scrolled, tree);
    Fill(tree, favorites.Tree(true), "");

    std::vector<Gtk::Button*> entryButtons;
    for (std::size_t i = 0; i < std::size(kOrganizeCommands); ++i) {
        // Counting from 1 keeps the commands apart from GTK's own responses, which are negative:
        // the first command, "new-folder", answers 1 and the last, "delete", answers 4.
        Gtk::Button* button = dialog.add_button(kOrganizeCommands[i].caption, static_cast<int>(i + 1));
        button->set_name(kOrganizeCommands[i].widgetName);
        if (kOrganizeCommands[i].onEntry) entryButtons.push_back(button);
    }
    dialog.add_button("閉じる", Gtk::RESPONSE_CLOSE);
    // The Favorites folder itself cannot be renamed, moved or deleted.
    auto updateButtons = [&] {
        const bool onEntry = !SelectedPath(tree).empty();
        for (Gtk::Button* button : entryButtons) button->set_sensitive(onEntry);
    };
    tree.get_selection()->signal_changed().connect(updateButtons);
    // The first Fill made its selection before the signal was connected, so the buttons' starting
    // state is set by hand.
    updateButtons();

    RunDialog(dialog, [&](int response) {
        // Responses 1 to 4 are commands. The close button and the window's own closing give
        // negative values and end the dialog.
        if (response < 1 || response > static_cast<int>(std::size(kOrganizeCommands))) return true;
        const OrganizeCommand& command = kOrganizeCommands[response - 1];
        // A response can be sent without its button, by DialogHook for one, so the greyed-out
        // state alone does not keep a command off the Favorites folder.
        if (command.onEntry && SelectedPath(tree).empty()) return false;
        const Gtk::TreeRow row = SelectedRow(tree);
        // `row` belongs to the store that Fill replaces, so the command must finish with it first.
        // The tree is then read again, with the returned path selected.
        if (std::optional<std::string> select = command.run(dialog, favorites, row))
            Fill(tree, favorites.Tree(true), *select);
        return false;
    });
}
