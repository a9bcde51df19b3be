// Reading the user's Favorites folder into a tree: the folder's location
// from the registry, then every sub-folder and Internet shortcut below it.
#include "app/MAIN.h"
#include "platform/DirSearch.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "platform/ShortcutName.h"
#include "platform/Text.h"

namespace {
// Only the first 2047 characters of a shortcut's URL are read.
constexpr std::size_t kUrlBufferSize = 2048;

enum FavoriteImage { kRootImage = 0, kFolderImage = 1, kPageImage = 2 };
}  // namespace

void TMainForm::LoadFavorites()
{
    AddFavoritesRoot(TreeView1);
}

TTreeNode* TMainForm::AddFavoritesRoot(TTreeView* tree)
{
    TRegistry registry;
    // The user's shell folders must be set up; the path itself is kept
    // fully expanded under "Shell Folders".
    if (!registry.OpenKeyReadOnly(kUserShellFoldersKey)) return nullptr;
    registry.CloseKey();
    registry.OpenKeyReadOnly(kShellFoldersKey);
    const std::string folder = registry.ReadString("Favorites");
    registry.CloseKey();

    TTreeNode* root = tree->Items().Add("お気に入り");
    root->SetImageIndex(kRootImage);
    // An empty path would name the file system's root: show the root alone.
    if (!folder.empty()) ScanFavoritesFolder(root, folder);
    return root;
}

namespace {
// One level of the scan. Each real folder is entered once: a link to a
// folder the scan has entered already shows as an empty folder.
void ScanFolder(TTreeNode* parent, const std::string& path, TVisitedFolders& visited)
{
    TDirSearch search;
    TSearchRec rec;
    if (!search.First(path + "/*.*", faAnyFile, rec, &visited)) return;
    TTreeNodes& nodes = parent->Owner().Items();
    do {
        if (rec.Name == "." || rec.Name == "..") continue;
        const bool isFolder = rec.Attr & faDirectory;
        const std::optional<std::string> text = FavoriteText(rec.Name, isFolder);
        if (!text) continue;
        TTreeNode* node = nodes.AddChild(parent, ToValidUtf8(*text));
        if (isFolder) {
            node->SetImageIndex(kFolderImage);
            node->SetSelectedIndex(kFolderImage);
            // A folder is read under its own name on disk, even when its
            // shown name has lost a ".url".
            ScanFolder(node, path + "/" + rec.Name, visited);
        } else {
            node->SetImageIndex(kPageImage);
            node->SetSelectedIndex(kPageImage);
            node->SetData(GetPrivateProfileString("InternetShortcut", "URL", "about:blank", path + "/" + rec.Name,
                                                  kUrlBufferSize));
        }
    } while (search.Next(rec));
}
}  // namespace

void TMainForm::ScanFavoritesFolder(TTreeNode* parent, const std::string& path)
{
    TVisitedFolders visited;
    ScanFolder(parent, path, visited);
}
