// Reading the user's Favorites folder into trees: the folder's location
// from the registry, then every sub-folder and Internet shortcut below it;
// and keeping the trees and the start pages up to date with the folder.
#include "favorites/BookMark.h"
#include "favorites/FavoritesPanel.h"
#include "platform/base/Text.h"
#include "platform/store/DirSearch.h"
#include "platform/store/InternetShortcut.h"
#include "platform/store/Registry.h"
#include "platform/store/ShortcutName.h"
#include "platform/vcl/TreeView.h"
#include "platform/web/SiteIcons.h"

namespace {

constexpr const char* kRootText = "お気に入り";

enum FavoriteImage { kRootImage = 0, kFolderImage = 1, kPageImage = 2 };

// An entry of the Favorites folder as the trees show it.
struct FavoriteEntry {
    std::string text;
    bool folder = false;
    std::string url;  // a page's
    std::vector<FavoriteEntry> children;
};

// One reading of the whole Favorites folder.
struct FavoritesListing {
    bool located = false;  // the user's shell folders are set up: a tree has its root
    std::string folder;    // where the registry says it is; "" when nowhere
    std::vector<FavoriteEntry> entries;
    std::vector<std::string> folders;  // every folder read below it
    std::vector<TFavoriteIcon> icons;  // every page, with the icon its shortcut names
};

// The entries below the folder at `path`, in the order it lists them, with
// every folder read below it named in `folders` and every page, with its
// icon, in `icons`. Each real folder is entered once: a link to a folder the
// scan has entered already shows as an empty folder.
std::vector<FavoriteEntry> ScanFolder(const std::string& path, std::vector<std::string>& folders,
                                      std::vector<TFavoriteIcon>& icons)
{
    FavoriteEntry top;
    TVisitedFolders visited;
    WalkFolder(path, top, &FavoriteEntry::children, visited,
               [&folders, &icons](FavoriteEntry& parent, const TDirSearch& search, const TSearchRec& rec,
                                  const std::string& folder) {
                   const bool isFolder = rec.Attr & faDirectory;
                   std::optional<std::string> text = FavoriteText(rec.Name, isFolder);
                   if (!text) return false;
                   // Names copied from Windows may be in its ANSI code page.
                   parent.children.push_back({Utf8OrAnsi(std::move(*text)), isFolder, {}, {}});
                   // A folder is read under its own name on disk, even when
                   // its shown name has lost a ".url".
                   if (!isFolder) {
                       TShortcut shortcut = ReadShortcut(search, rec.Name);
                       parent.children.back().url = shortcut.url;
                       icons.push_back({std::move(shortcut.url), std::move(shortcut.iconFile),
                                        std::move(shortcut.iconIndex)});
                       return false;
                   }
                   folders.push_back(folder + "/" + rec.Name);
                   return true;
               });
    return std::move(top.children);
}

FavoritesListing ReadListing()
{
    FavoritesListing listing;
    TRegistry registry;
    // The user's shell folders must be set up; the path itself is kept
    // fully expanded under "Shell Folders".
    if (!registry.OpenKeyReadOnly(kUserShellFoldersKey)) return listing;
    registry.CloseKey();
    registry.OpenKeyReadOnly(kShellFoldersKey);
    listing.folder = registry.ReadString("Favorites");
    registry.CloseKey();
    listing.located = true;
    // An empty path would name the file system's root: show the root alone.
    if (!listing.folder.empty()) listing.entries = ScanFolder(listing.folder, listing.folders, listing.icons);
    return listing;
}

// A whole reading of the folder says what to watch from now on.
void Watch(TFavoritesPanel& favorites, const FavoritesListing& listing)
{
    if (!favorites.FavoritesWatch)
        favorites.FavoritesWatch =
            std::make_unique<TFavoritesFolderWatch>([&favorites] { favorites.RefreshFavorites(); });
    favorites.FavoritesWatch->Watch(listing.folder, listing.folders);
}

void Describe(TTreeNode* node, bool folder, std::string url)
{
    const int image = folder ? kFolderImage : kPageImage;
    node->SetImageIndex(image);
    node->SetSelectedIndex(image);
    if (!folder) node->SetData(std::move(url));
}

// Fills new nodes below `parent`: the entries' texts and addresses move
// into them.
void Append(TTreeNodes& nodes, TTreeNode* parent, std::vector<FavoriteEntry>&& entries)
{
    for (FavoriteEntry& entry : entries) {
        TTreeNode* node = nodes.AddChild(parent, std::move(entry.text));
        Describe(node, entry.folder, std::move(entry.url));
        Append(nodes, node, std::move(entry.children));
    }
}

bool Shows(const TTreeNode* node, const FavoriteEntry& entry)
{
    return node->Text() == entry.text && (node->ImageIndex() == kFolderImage) == entry.folder;
}

// Makes `parent`'s children show `entries`, keeping every node that still
// shows one of them (its folders open, its selection) and touching nothing
// else. True when anything changed.
bool Merge(TTreeNodes& nodes, TTreeNode* parent, const std::vector<FavoriteEntry>& entries)
{
    bool changed = false;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const FavoriteEntry& entry = entries[i];
        // The entries keep their order: the node that shows this one is the
        // next, or a later one, and those before it have gone.
        int found = i;
        while (found < parent->Count() && !Shows(parent->Item(found), entry)) ++found;
        TTreeNode* node = nullptr;
        if (found == parent->Count()) {
            node = nodes.Insert(parent, i, entry.text);
            Describe(node, entry.folder, entry.url);
            changed = true;
        } else {
            if (found > i) changed = true;
            for (; found > i; --found) nodes.Delete(parent->Item(i));
            node = parent->Item(i);
            if (!entry.folder && node->Data() != entry.url) {
                Describe(node, entry.folder, entry.url);
                changed = true;
            }
        }
        if (Merge(nodes, node, entry.children)) changed = true;
    }
    while (parent->Count() > static_cast<int>(entries.size())) {
        nodes.Delete(parent->Item(static_cast<int>(entries.size())));
        changed = true;
    }
    return changed;
}

// Brings `tree` up to date with `listing`; true when anything changed.
bool ShowListing(TTreeView* tree, const FavoritesListing& listing)
{
    TTreeNodes& nodes = tree->Items();
    if (!listing.located) {
        if (nodes.TopCount() == 0) return false;
        nodes.Clear();
        return true;
    }
    if (nodes.TopCount() == 0) {
        TTreeNode* root = nodes.Add(kRootText);
        root->SetImageIndex(kRootImage);
        // The listing may show in another tree too: this one gets a copy.
        Append(nodes, root, std::vector<FavoriteEntry>(listing.entries));
        return true;
    }
    return Merge(nodes, nodes.Top(0), listing.entries);
}

}  // namespace

void TFavoritesPanel::LoadFavorites()
{
    AddFavoritesRoot(c_.tree);
}

TTreeNode* TFavoritesPanel::AddFavoritesRoot(TTreeView* tree)
{
    FavoritesListing listing = ReadListing();
    Watch(*this, listing);
    if (!listing.located) return nullptr;
    TTreeNode* root = tree->Items().Add(kRootText);
    root->SetImageIndex(kRootImage);
    Append(tree->Items(), root, std::move(listing.entries));
    // Their icons are asked for now, off the paint, and come when they come.
    TSiteIcons::Shared().WantFavorites(std::move(listing.icons));
    return root;
}

void TFavoritesPanel::UpdateFavoritesTree(TTreeView* tree)
{
    FavoritesListing listing = ReadListing();
    Watch(*this, listing);
    ShowListing(tree, listing);
    TSiteIcons::Shared().WantFavorites(std::move(listing.icons));
}

void TFavoritesPanel::RefreshFavorites()
{
    FavoritesListing listing = ReadListing();
    Watch(*this, listing);
    const bool changed = ShowListing(c_.tree, listing);
    if (BookmarkDlg) ShowListing(BookmarkDlg->TreeView1, listing);
    TSiteIcons::Shared().WantFavorites(std::move(listing.icons));
    if (changed && OnTreeChanged) OnTreeChanged();
}
