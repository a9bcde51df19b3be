#pragma once
// Watches the user's Favorites folder for changes, whoever makes them: the
// favorites dialogs, the Internet options moving the folder elsewhere,
// other programs. The folders to watch are named by whoever reads the
// Favorites folder, since a watch sees one folder and not its sub-folders;
// the registry file, which says where the Favorites folder is, is always
// watched, and so is the Favorites folder's own name in its parent, so that
// a folder that is made, removed or replaced later is seen too.
//
// Changes come in bursts (a rename is a deletion and a creation, a copied
// folder is hundreds of files): OnChange runs once a burst is over, kQuietMs
// after its last change, and during a long one every kLongestWaitMs.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TFavoritesFolderWatch {
public:
    static constexpr int kQuietMs = 150;
    static constexpr int kLongestWaitMs = 600;

    explicit TFavoritesFolderWatch(std::function<void()> onChange);
    ~TFavoritesFolderWatch();
    TFavoritesFolderWatch(const TFavoritesFolderWatch&) = delete;
    TFavoritesFolderWatch& operator=(const TFavoritesFolderWatch&) = delete;

    // From now on watches `root` (the Favorites folder, "" when none is set)
    // and `folders` (the folders below it that were read), besides the
    // registry file. A folder that cannot be watched (gone, unreadable, the
    // system's watches used up) is left out.
    void Watch(const std::string& root, const std::vector<std::string>& folders);

private:
    struct Watches;
    std::unique_ptr<Watches> watches_;
};
