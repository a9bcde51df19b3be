#pragma once
// The shell's favorites object: its add-favorite and organise-favorites
// dialogs over the user's Favorites folder (see TFavoritesFolder, which
// does the work and keeps every path inside that folder). The folder's
// location is read from the registry at every call.
//
// Inside the dialogs, whatever the folder refuses (a name with "/" or a
// control character, a name already taken, a path leading outside, a
// failed write) is told in a message box and the dialog stays open.
// Questions go through Application().Confirm. Tests reach the widgets by
// name: the Gtk::Entry "name", the Gtk::TreeView "folders" (column 0 is the
// text shown; the top row is the Favorites folder) and the buttons
// "new-folder", "rename", "move" and "delete".
#include <functional>
#include <string>

namespace Gtk {
class Dialog;
}

class TShellUIHelper {
public:
    // A modal dialog: the name, pre-filled with the title made safe as a
    // file name (the URL's when the title is empty), and the folder, the
    // Favorites folder itself or one of its sub-folders, with a button for
    // a new folder. OK writes <folder>/<name>.url for `url`, asking first
    // when it would replace a file; Cancel writes nothing and is no error.
    // Throws Exception, showing no dialog, for an empty `url` (a shortcut
    // without an address opens nothing), and when the Favorites folder is
    // not set, not there or cannot be written.
    void AddFavorite(const std::string& url, const std::string& title);

    // "OrganizeFavorites": a modal dialog over the Favorites folder's
    // sub-folders and shortcuts to create folders, rename, move and delete
    // (deleting asks first); returns when it closes. Throws Exception for
    // any other name, and as AddFavorite does for the folder.
    void ShowBrowserUI(const std::string& name);

    // Called with every dialog shown here (the name and folder prompts
    // within the two dialogs too) once it is built and shown, before it
    // waits for the user. A test fills in the fields and answers it with
    // response() or a button's clicked(); it must leave it closed.
    static std::function<void(Gtk::Dialog&)> DialogHook;
};
