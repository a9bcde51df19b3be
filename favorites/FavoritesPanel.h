#pragma once
// The favorites of the main window: the side panel's tree of the user's
// Favorites folder, kept up to date with the folder, and the favorites
// commands around it (opening a page from a tree, adding the current page,
// organising, showing and hiding the panel and the favorites window, and
// the Internet options), and its pages for the address box's completion. The window's controls bind their events to the
// handlers here; the favorites window reaches it as its IFavoritesHost.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "favorites/FavoritesHost.h"
#include "platform/store/FavoritesFolderWatch.h"
#include "platform/vcl/Types.h"

class TBookmarkDlg;
class TEdit;
class TIEWindow;
class TImage;
class TMenuItem;
class TPanel;
class TSplitter;
class TTabList;
class TTreeNode;
struct TCompletionRow;

class TFavoritesPanel : public IFavoritesHost {
public:
    // Pages open in `tabs`; the panel's pictures come from the theme folder
    // `themeDir` names as it changes; `optionsProgram` is the Internet
    // options' program.
    TFavoritesPanel(TTabList& tabs, const std::string& themeDir, std::string optionsProgram);

    // The window's controls it handles, once the window has made them.
    struct Controls {
        TTreeView* tree;       // the side panel's tree
        TPanel* panel;         // the side panel
        TSplitter* splitter;   // beside it
        TImage* close;         // its close button
        TMenuItem* showPanel;  // お気に入りパネルを表示
        TMenuItem* showWindow; // お気に入りウィンドウの表示
        TEdit* address;        // the address box
    };
    void SetControls(const Controls& controls);

    // The favorites window, once the program has made it; the program
    // destroys it and clears this. A main window on its own has none.
    TBookmarkDlg* BookmarkDlg = nullptr;
    // A favorite was added since the favorites window last read its tree.
    bool FavoritesChanged = false;
    // Runs when the side panel's tree has changed with the folder.
    std::function<void()> OnTreeChanged;

    // Reading the folder (favorites/FavoritesLoader.cpp).
    // Fills the side panel's tree with the Favorites folder.
    void LoadFavorites();
    // Adds the root "お気に入り" to `tree` with the Favorites folder below it;
    // null when the user's shell folders are not set up.
    TTreeNode* AddFavoritesRoot(TTreeView* tree);
    // Brings `tree` up to date with the Favorites folder, read afresh: an
    // empty tree is filled as AddFavoritesRoot fills it; a filled one
    // changes only where the folder has changed, and keeps its expanded
    // folders, its selection and its scroll place.
    void UpdateFavoritesTree(TTreeView* tree) override;
    // Reads the Favorites folder once and brings every view of it up to
    // date: the side panel's tree, the favorites window's, and, through
    // OnTreeChanged, the start pages' lists. Runs after every add, and a
    // moment after any change to the folder or its location (FavoritesWatch).
    void RefreshFavorites();
    // Every reading of the whole Favorites folder names what to watch.
    std::unique_ptr<TFavoritesFolderWatch> FavoritesWatch;

    // The commands (favorites/FavoritesCommands.cpp).
    // Asks the shell to add the view's page to the favorites, then reads
    // the folder again.
    void AddToFavorites(TIEWindow* view);
    // Opens the page selected in a favorites tree in a new tab, its URL in
    // the address box.
    bool OpenSelectedFavorite(const TTreeView* tree) override;
    void HintOrganizeOnDelete(const TTreeView* tree) override;
    bool TakeFavoritesChanged() override;
    void FavoritesWindowLeft() override;
    // The pages of the side panel's tree, in its order.
    std::vector<TCompletionRow> FavoritePages() const;

    void TreeView1DblClick(TObject* Sender);
    void TreeView1KeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift);
    void N26Click(TObject* Sender);
    // The toolbar's add button, the Sender, lights up under the pointer.
    void BookmarkButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void BookmarkButtonMouseEnter(TObject* Sender);
    void BookmarkButtonMouseLeave(TObject* Sender);
    void BookmarkButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void N27Click(TObject* Sender);
    // お気に入りのインポート... and お気に入りのエクスポート...: a bookmark
    // file of another browser, chosen in a file chooser, read into the
    // Favorites folder, or the folder written to one; the user is told
    // what came of it.
    void ImportClick(TObject* Sender);
    void ExportClick(TObject* Sender);
    // When set, asked instead of the file chooser: the file to read (or,
    // with `save`, to write), "" to cancel. Tests answer here.
    static inline std::function<std::string(bool save)> ChooseFileSink;
    void N29Click(TObject* Sender);
    void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Image1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void D1Click(TObject* Sender);
    void N3Click(TObject* Sender);

private:
    TTabList& tabs_;
    const std::string& themeDir_;
    const std::string optionsProgram_;
    Controls c_{};
};
