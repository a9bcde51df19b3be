#include "support/TreeRows.h"

#include <gtest/gtest.h>
#include <gtkmm/treeview.h>

namespace test {

namespace {

void AppendNode(const TTreeNode& node, int depth, int parts, std::string& out)
{
    out += std::string(2 * depth, ' ') + node.Text();
    if (parts & kImages) out += " " + std::to_string(node.ImageIndex()) + "/" + std::to_string(node.SelectedIndex());
    if ((parts & kUrls) && node.Data()) out += " " + *node.Data();
    if (node.Expanded()) out += " (expanded)";
    out += "\n";
    for (const auto& child : node.Children()) AppendNode(*child, depth + 1, parts, out);
}

TTreeNode* FindBelow(TTreeNode* node, const std::string& text)
{
    if (node->Text() == text) return node;
    for (const auto& child : node->Children())
        if (TTreeNode* found = FindBelow(child.get(), text)) return found;
    return nullptr;
}

}  // namespace

std::string TreeText(TTreeView& tree, int parts)
{
    std::string out;
    for (int i = 0; i < tree.Items().TopCount(); ++i) AppendNode(*tree.Items().Top(i), 0, parts, out);
    return out;
}

TTreeNode* FindNode(TTreeView& tree, const std::string& text)
{
    for (int i = 0; i < tree.Items().TopCount(); ++i)
        if (TTreeNode* found = FindBelow(tree.Items().Top(i), text)) return found;
    ADD_FAILURE() << "no node " << text;
    return nullptr;
}

TPoint RowPoint(TTreeView& tree, const TTreeNode* node)
{
    Gtk::TreeView& view = tree.View();
    Gtk::TreeModel::iterator row;
    view.get_model()->foreach_iter([&](const Gtk::TreeModel::iterator& it) {
        TTreeNode* n = nullptr;
        it->get_value(1, n);
        if (n != node) return false;
        row = it;
        return true;
    });
    EXPECT_TRUE(row) << node->Text();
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
    view.convert_bin_window_to_widget_coords(area.get_x() + area.get_width() / 2,
                                             area.get_y() + area.get_height() / 2, x, y);
    return {x, y};
}

}  // namespace test
