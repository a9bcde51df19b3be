#pragma once
// What the favorites window asks of the favorites it shows: its tree read
// from the folder, the flag an add sets, opening a page and the hint that
// deleting is done elsewhere. The side panel's favorites implement it; the
// window never reaches the main window otherwise.
class TTreeView;

class IFavoritesHost {
public:
    virtual ~IFavoritesHost() = default;

    // Fills `tree` with the Favorites folder under its own root, or brings
    // it up to date, keeping its open folders and its selection.
    virtual void UpdateFavoritesTree(TTreeView* tree) = 0;
    // Whether a favorite was added since the window last asked; asking
    // clears it.
    virtual bool TakeFavoritesChanged() = 0;
    // Opens the page selected in `tree` in a new tab; false, opening
    // nothing, for no selection, the root, a folder or a page without a URL.
    virtual bool OpenSelectedFavorite(const TTreeView* tree) = 0;
    // Delete on `tree`: tells the user that deleting is done in the
    // organise dialog, while a node is selected.
    virtual void HintOrganizeOnDelete(const TTreeView* tree) = 0;
    // The window has closed itself, or has opened a page: the command that
    // shows it is unchecked.
    virtual void FavoritesWindowLeft() = 0;
};
