#pragma once
// Where a tree control shows its nodes, for real clicks on them.
#include "platform/TreeView.h"

namespace test {

// Where the middle of `node`'s row lies in `tree`'s control coordinates.
TPoint RowPoint(TTreeView& tree, const TTreeNode* node);
// Where the middle of the row at `path` lies in `view`'s own coordinates.
TPoint RowPoint(Gtk::TreeView& view, const Gtk::TreeModel::Path& path);

}  // namespace test
