#pragma once
// A tree control. Nodes hold a text, an image index, a selected-image index
// and an optional string of data owned by the node.
#include <gtkmm/cellrendererpixbuf.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/GObjectRef.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Control.h"
#include "platform/vcl/SiteIcon.h"

class TImageList;
class TTreeView;

class TTreeNode {
public:
    TTreeNode(TTreeView& owner, TTreeNode* parent, std::string text);

    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int index);
    // The node's data: for a favorites page, its URL.
    const std::optional<std::string>& Data() const { return data_; }
    void SetData(std::optional<std::string> data) { data_ = std::move(data); }

    TTreeNode* Parent() const { return parent_; }
    TTreeView& Owner() const { return owner_; }
    const std::vector<std::unique_ptr<TTreeNode>>& Children() const { return children_; }
    int Count() const { return static_cast<int>(children_.size()); }
    TTreeNode* Item(int i) const { return children_.at(i).get(); }

    // Nodes remember being expanded while a parent is collapsed, and show
    // so again when it opens. A node without children does not expand.
    bool Expanded() const { return expanded_; }
    void Expand();
    void Collapse();

private:
    friend class TTreeNodes;
    friend class TTreeView;
    TTreeView& owner_;
    TTreeNode* parent_;
    std::string text_;
    int imageIndex_ = 0;
    int selectedIndex_ = 0;
    std::optional<std::string> data_;
    std::vector<std::unique_ptr<TTreeNode>> children_;
    bool expanded_ = false;
};

class TTreeNodes {
public:
    explicit TTreeNodes(TTreeView& owner) : owner_(owner) {}
    // A new top-level node, last among the top-level nodes.
    TTreeNode* Add(std::string text);
    // A new node, last among `parent`'s children.
    TTreeNode* AddChild(TTreeNode* parent, std::string text);
    // Add and AddChild are for filling a tree. Insert and Delete change a
    // tree on show where it changes, and nowhere else: the tree keeps its
    // expanded nodes, its selection (unless that node goes) and its scroll
    // place.
    // A new node at `index` among `parent`'s children (the top-level nodes
    // when null); an index past the end appends.
    TTreeNode* Insert(TTreeNode* parent, int index, std::string text);
    // Removes `node` with everything below it.
    void Delete(TTreeNode* node);
    void Clear();
    int TopCount() const { return static_cast<int>(roots_.size()); }
    TTreeNode* Top(int i) const { return roots_.at(i).get(); }
    // Every node, depth first.
    int Count() const;
    const std::vector<std::unique_ptr<TTreeNode>>& Tops() const { return roots_; }

private:
    friend class TTreeView;
    TTreeNode* Append(TTreeNode* parent, std::string text);
    TTreeView& owner_;
    std::vector<std::unique_ptr<TTreeNode>> roots_;
};

class TTreeView : public TControl {
public:
    explicit TTreeView(TComponent* owner);
    ~TTreeView() override;

    TTreeNodes& Items() { return items_; }
    TTreeNode* Selected() const;
    void SetSelected(TTreeNode* node);

    TImageList* Images() const { return images_; }
    // Null shows no pictures and leaves no room for them. The list may be
    // destroyed first: the tree then shows none.
    void SetImages(TImageList* images);
    // With `find`, a node with data (a favorites page) shows the icon
    // `find` gives for its data in place of its image, and the image
    // list's image where it gives none; without, the images alone. A paint
    // calls it, so it only reads what has come; RedrawSiteIcons shows what
    // came since.
    using SiteIconFinder = std::function<SiteIcon(const std::string& data)>;
    void SetSiteIcons(SiteIconFinder find);
    bool ShowsSiteIcons() const { return static_cast<bool>(findIcon_); }
    // Redraws the rows once, at idle, however often it is asked before.
    void RedrawSiteIcons();
    // Pixels between a node and its children, whether buttons show or not.
    void SetIndent(int pixels);
    void SetShowButtons(bool show);
    void SetShowLines(bool show);
    void SetFont(const TFont& font);
    void SetFontColor(TColor color);
    const TFont& Font() const { return font_; }
    void SetColor(TColor color);

    // The tree control's own double-click (a folder opens or closes) runs
    // before OnDblClick, as on the platform.

    // Raised before the tree's own key handling; a handler that sets the
    // key to 0 keeps the tree from handling it. F2 edits the selected
    // node's text in place.
    TKeyEvent OnKeyDown;

    Gtk::Widget& Widget() override { return scroller_; }
    Glib::RefPtr<Gdk::Window> CursorWindow() override { return view_.get_bin_window(); }
    Gtk::TreeView& View() { return view_; }

private:
    friend class TTreeNode;
    friend class TTreeNodes;
    // Adding a node detaches the view from the model; when the program is
    // idle the view is attached again: filling a large tree then costs no
    // per-row work in the view.
    void BeginBulk();
    void Attach();
    Gtk::TreeModel::Path PathOf(const TTreeNode* node) const;
    TTreeNode* NodeAt(const Gtk::TreeModel::Path& path) const;
    void ShowExpanded(TTreeNode* node);
    void RowExpanded(const Gtk::TreeModel::iterator& row);
    void ShowIcon(const Gtk::TreeModel::iterator& row);
    void ShowImages();
    bool DoubleClick(GdkEventButton* event);
    bool KeyPress(GdkEventKey* event);
    bool StartEdit();
    void ApplyIndent();
    void ApplyStyle();

    // The view's model: the nodes themselves, with no copy of them (see
    // TreeView.cpp). Its rows are the nodes' text and the node.
    GObjectRef<GtkTreeModel> model_;
    Gtk::CellRendererPixbuf iconCell_;
    Gtk::CellRendererText textCell_;
    Gtk::TreeViewColumn column_;
    Gtk::ScrolledWindow scroller_;
    Gtk::TreeView view_;
    TTreeNodes items_;
    TImageList* images_ = nullptr;
    TFont font_;
    TColor color_ = clWindow;
    bool detached_ = false;
    TTreeNode* pendingSelection_ = nullptr;
    sigc::connection attach_;
    Glib::RefPtr<Gtk::CssProvider> css_;
    int indent_ = 19;
    bool showButtons_ = true;
    bool editing_ = false;
    SiteIconFinder findIcon_;
    sigc::connection iconRedraw_;
};
