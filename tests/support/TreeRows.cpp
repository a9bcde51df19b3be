/*
 * Finds a node's row by walking the tree's model, takes the middle of its cell and converts that
 * point step by step up to the control's coordinates.
 */
#include "support/TreeRows.h"

#include <gtest/gtest.h>
#include <gtkmm/treeview.h>

namespace test {

TPoint RowPoint(TTreeView& tree, const TTreeNode* node)
{
    Gtk::TreeView& view = tree.View();
    Gtk::TreeModel::iterator row;
    // Returning true ends the walk, so row stays unset when no row holds the node in model column
    // 1.
    view.get_model()->foreach_iter([&](const Gtk::TreeModel::iterator& it) {
        TTreeNode* n = nullptr;
        it->get_value(1, n);
        if (n != node) return false;
        row = it;
        return true;
    });
    EXPECT_TRUE(row) << node->Text();
    // EXPECT does not leave the function, so this return keeps an unset row away from get_path.
    if (!row) return {};
    const TPoint at = RowPoint(view, view.get_model()->get_path(row));
    int cx = 0, cy = 0;
    view.translate_coordinates(tree.Widget(), at.X, at.Y, cx, cy);
    return {cx, cy};
}

TPoint RowPoint(Gtk::TreeView& view, const Gtk::TreeModel::Path& path)
{
    Gdk::Rectangle area;
    view.get_cell_area(path, *view.get_column(0), area);
    int x = 0, y = 0;
    // Cell areas count from the window that holds the rows, which scrolls and lies below any
    // headers; the conversion accounts for both.
    view.convert_bin_window_to_widget_coords(area.get_x() + area.get_width() / 2,
                                             area.get_y() + area.get_height() / 2, x, y);
    return {x, y};
}

}  // namespace test
