#pragma once
// Trees for the tests: what a tree control shows, as text, its nodes found
// by their text, and where it shows them, for real clicks on them.
#include <string>

#include "platform/vcl/TreeView.h"

namespace test {

// What TreeText shows of each node besides its text.
enum TreeParts { kTextOnly = 0, kImages = 1, kUrls = 2 };
// One line per node, depth first, indented two blanks a level: the node's
// text; with kImages its image and selected image ("text 2/2"); with kUrls
// a page's URL; then " (expanded)" for an open folder.
std::string TreeText(TTreeView& tree, int parts = kTextOnly);
// The first node, depth first, whose text is `text`; null, and a test
// failure, when there is none.
TTreeNode* FindNode(TTreeView& tree, const std::string& text);
// Where the middle of `node`'s row lies in `tree`'s control coordinates.
TPoint RowPoint(TTreeView& tree, const TTreeNode* node);
// Where the middle of the row at `path` lies in `view`'s own coordinates.
TPoint RowPoint(Gtk::TreeView& view, const Gtk::TreeModel::Path& path);

}  // namespace test
