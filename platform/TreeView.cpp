#include "platform/TreeView.h"

#include <algorithm>
#include <cstdlib>
#include <glibmm/main.h>

#include "platform/ImageList.h"
#include "platform/Keyboard.h"
#include "platform/Text.h"

namespace {

constexpr unsigned short kF2 = 113;

int CountNodes(const std::vector<std::unique_ptr<TTreeNode>>& nodes)
{
    int n = 0;
    for (const auto& node : nodes) n += 1 + CountNodes(node->Children());
    return n;
}

}  // namespace

TTreeNode::TTreeNode(TTreeView& owner, TTreeNode* parent, const std::string& text)
    : owner_(owner), parent_(parent), text_(text)
{
}

void TTreeNode::SetText(const std::string& text)
{
    text_ = text;
    if (row_)
        gtk_tree_store_set(owner_.store_->gobj(), &*row_, owner_.columns_.text.index(), ToValidUtf8(text).c_str(), -1);
}

void TTreeNode::SetImageIndex(int index)
{
    imageIndex_ = index;
    // A detached view is drawn afresh when it is attached.
    if (!owner_.detached_) owner_.view_.queue_draw();
}

// The image indices are no columns of the model, so no row signal is sent. ShowIcon reads them
// while a row is drawn, and a redraw is enough.
void TTreeNode::SetSelectedIndex(int index)
{
    selectedIndex_ = index;
    if (!owner_.detached_) owner_.view_.queue_draw();
}

void TTreeNode::Expand()
{
    if (children_.empty()) return;
    // The flag is set before the call because ShowExpanded opens or closes the row by what the
    // flag says.
    expanded_ = true;
    owner_.ShowExpanded(this);
}

void TTreeNode::Collapse()
{
    expanded_ = false;
    owner_.ShowExpanded(this);
}

TTreeNode* TTreeNodes::Add(const std::string& text) { return Append(nullptr, text); }

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text) { return Append(parent, text); }

TTreeNode* TTreeNodes::Append(TTreeNode* parent, const std::string& text)
{
    owner_.BeginBulk();
    auto& siblings = parent ? parent->children_ : roots_;
    siblings.push_back(std::make_unique<TTreeNode>(owner_, parent, text));
    return siblings.back().get();
}

TTreeNode* TTreeNodes::Insert(TTreeNode* parent, int index, const std::string& text)
{
    auto& siblings = parent ? parent->children_ : roots_;
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    TTreeNode* node = siblings.insert(siblings.begin() + index, std::make_unique<TTreeNode>(owner_, parent, text))->get();
    // Detached, or below a node without a row yet, the row comes with the
    // others when the view is attached.
    if (!owner_.detached_ && (!parent || parent->row_)) owner_.AddRow(node, index);
    return node;
}

void TTreeNodes::Delete(TTreeNode* node)
{
    for (TTreeNode* p = owner_.pendingSelection_; p; p = p->parent_)
        if (p == node) owner_.pendingSelection_ = nullptr;
    // The rows go before the nodes they point at, those below with it.
    if (node->row_) gtk_tree_store_remove(owner_.store_->gobj(), &*node->row_);
    auto& siblings = node->parent_ ? node->parent_->children_ : roots_;
    siblings.erase(std::find_if(siblings.begin(), siblings.end(), [&](const auto& n) { return n.get() == node; }));
}

void TTreeNodes::Clear()
{
    // The rows go before the nodes they point at.
    owner_.store_->clear();
    owner_.pendingSelection_ = nullptr;
    roots_.clear();
}

int TTreeNodes::Count() const { return CountNodes(roots_); }

TTreeView::TTreeView(TComponent* owner)
    : TControl(owner), store_(Gtk::TreeStore::create(columns_)), items_(*this), css_(Gtk::CssProvider::create())
{
    scroller_.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    scroller_.add(view_);
    view_.show();
    view_.set_model(store_);
    view_.set_headers_visible(false);
    view_.set_enable_search(false);
    view_.set_enable_tree_lines(true);
    view_.get_style_context()->add_provider(css_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);

    column_.pack_start(iconCell_, false);
    column_.pack_start(textCell_, true);
    column_.add_attribute(textCell_.property_text(), columns_.text);
    column_.set_cell_data_func(iconCell_, [this](Gtk::CellRenderer*, const Gtk::TreeModel::iterator& row) {
        ShowIcon(row);
    });
    view_.append_column(column_);
    ShowImages();

    view_.signal_row_expanded().connect(
        [this](const Gtk::TreeModel::iterator& row, const Gtk::TreeModel::Path&) { RowExpanded(row); });
    view_.signal_row_collapsed().connect([this](const Gtk::TreeModel::iterator& row, const Gtk::TreeModel::Path&) {
        TTreeNode* node = (*row)[columns_.node];
        node->expanded_ = false;
    });

    // Editing starts only through F2 (StartEdit), never from a click or Enter.
    textCell_.signal_editing_started().connect([this](Gtk::CellEditable*, const Glib::ustring&) { editing_ = true; });
    textCell_.signal_editing_canceled().connect([this] { editing_ = false; });
    textCell_.signal_edited().connect([this](const Glib::ustring& path, const Glib::ustring& text) {
        editing_ = false;
        if (auto row = store_->get_iter(path)) {
            TTreeNode* node = (*row)[columns_.node];
            node->SetText(text);
        }
    });

    view_.signal_key_press_event().connect([this](GdkEventKey* e) { return KeyPress(e); }, false);
    // Connected before the mouse events, so the tree's own double-click has
    // run when OnDblClick is raised.
    view_.signal_button_press_event().connect([this](GdkEventButton* e) { return DoubleClick(e); }, false);
    ConnectMouse(view_, false);

    ApplyIndent();
    ApplyStyle();
}

TTreeView::~TTreeView()
{
    Detach();
    attach_.disconnect();
    if (images_) images_->UnRegisterChanges(this);
    // The store's rows point at the nodes: the view lets go of them first.
    view_.unset_model();
    items_.Clear();
}

void TTreeView::BeginBulk()
{
    // Only the first addition of a batch does the work: a thousand in a row cost one detachment
    // and one attachment.
    if (detached_) return;
    // Read while detached_ is still false and the view still has its rows; afterwards Selected
    // would only return pendingSelection_ itself.
    pendingSelection_ = Selected();
    detached_ = true;
    view_.unset_model();
    // Before GTK's layout and redraw, so the tree never shows empty.
    attach_ = Glib::signal_idle().connect(
        [this] {
            Attach();
            // Returning false removes the idle source, so it runs once per detachment.
            return false;
        },
        Glib::PRIORITY_HIGH_IDLE);
}

void TTreeView::Attach()
{
    AddRows(nullptr, items_.roots_);
    detached_ = false;
    view_.set_model(store_);
    // Expanding a row expands its remembered children in turn.
    for (const auto& root : items_.roots_)
        if (root->expanded_) ShowExpanded(root.get());
    TTreeNode* selection = pendingSelection_;
    pendingSelection_ = nullptr;
    if (selection) SetSelected(selection);
}

void TTreeView::AddRows(TTreeNode* parent, const std::vector<std::unique_ptr<TTreeNode>>& children)
{
    // The store finds a place by walking the siblings from the first: each
    // run of nodes without rows goes in last to first at the run's start,
    // right after the rows that were there before, which keeps a long list
    // of siblings linear to fill.
    for (std::size_t start = 0; start < children.size();) {
        std::size_t end = start;
        while (end < children.size() && !children[end]->row_) ++end;
        for (std::size_t i = end; i > start;) AddRow(children[--i].get(), static_cast<int>(start));
        start = end + 1;
    }
    for (const auto& child : children) AddRows(child.get(), child->children_);
}

void TTreeView::AddRow(TTreeNode* node, int position)
{
    GtkTreeIter* parentRow = node->parent_ ? &*node->parent_->row_ : nullptr;
    // One call with the values: a single notification for the row.
    GtkTreeIter row;
    gtk_tree_store_insert_with_values(store_->gobj(), &row, parentRow, position, columns_.text.index(),
                                      ToValidUtf8(node->text_).c_str(), columns_.node.index(), node, -1);
    node->row_ = row;
}

Gtk::TreeModel::Path TTreeView::PathOf(const TTreeNode* node) const
{
    GtkTreeIter row = *node->row_;
    return Gtk::TreeModel::Path(gtk_tree_model_get_path(GTK_TREE_MODEL(store_->gobj()), &row), false);
}

void TTreeView::ShowExpanded(TTreeNode* node)
{
    // Detached, the flags are all there is; Attach shows them. A row whose
    // parent is collapsed is not in the view, and GTK ignores it.
    if (detached_) return;
    // The false opens this row alone. Its children open through RowExpanded, according to their
    // own flags, and not all at once.
    if (node->expanded_)
        view_.expand_row(PathOf(node), false);
    else
        view_.collapse_row(PathOf(node));
}

void TTreeView::RowExpanded(const Gtk::TreeModel::iterator& row)
{
    TTreeNode* node = (*row)[columns_.node];
    node->expanded_ = true;
    for (const auto& child : node->children_)
        if (child->expanded_) ShowExpanded(child.get());
}

TTreeNode* TTreeView::Selected() const
{
    if (detached_) return pendingSelection_;
    const auto rows = view_.get_selection()->get_selected_rows();
    if (rows.empty()) return nullptr;
    return (*store_->get_iter(rows.front()))[columns_.node];
}

// On a detached view the node is only noted, and Attach calls this again. Otherwise the ancestors
// are expanded from the innermost outwards: GTK ignores those still hidden, but their flags are
// set, so opening the outermost lets RowExpanded show the rest of the chain.
void TTreeView::SetSelected(TTreeNode* node)
{
    if (detached_) {
        pendingSelection_ = node;
        return;
    }
    if (!node) {
        view_.get_selection()->unselect_all();
        return;
    }
    // As on the platform, selecting a node inside collapsed folders opens them.
    for (TTreeNode* p = node->parent_; p; p = p->parent_) p->Expand();
    // Moving the cursor also selects the row, which must be visible by now.
    view_.set_cursor(PathOf(node));
}

void TTreeView::SetImages(TImageList* images)
{
    // The old list must forget this tree before the pointer is replaced, or its callbacks would
    // still reach the tree.
    if (images_) images_->UnRegisterChanges(this);
    images_ = images;
    if (images_)
        images_->RegisterChanges(
            this, [this] { view_.queue_draw(); },
            [this] {
                // Forgets the list, so that later drawing and the destructor do not touch it.
                images_ = nullptr;
                ShowImages();
            });
    ShowImages();
}

// Hiding the cell takes away its room as well as its picture, and -1 returns it to its natural
// size. The column is measured again because its width depends on the cell.
void TTreeView::ShowImages()
{
    iconCell_.set_visible(images_ != nullptr);
    if (images_)
        iconCell_.set_fixed_size(images_->Width(), images_->Height());
    else
        iconCell_.set_fixed_size(-1, -1);
    column_.queue_resize();
    view_.queue_draw();
}

void TTreeView::ShowIcon(const Gtk::TreeModel::iterator& row)
{
    const TTreeNode* node = (*row)[columns_.node];
    const bool selected = view_.get_selection()->is_selected(row);
    iconCell_.property_pixbuf() =
        images_ ? images_->Get(selected ? node->selectedIndex_ : node->imageIndex_) : Glib::RefPtr<Gdk::Pixbuf>();
}

bool TTreeView::DoubleClick(GdkEventButton* event)
{
    auto bin = view_.get_bin_window();
    if (event->type != GDK_2BUTTON_PRESS || event->button != 1 || !bin || event->window != bin->gobj()) return false;
    Gtk::TreeModel::Path path;
    Gtk::TreeViewColumn* column = nullptr;
    int cellX = 0, cellY = 0;
    if (!view_.get_path_at_pos(static_cast<int>(event->x), static_cast<int>(event->y), path, column, cellX, cellY))
        return false;
    // The indentation and the button left of a node are not the node.
    Gdk::Rectangle cell;
    view_.get_cell_area(path, *column, cell);
    if (event->x < cell.get_x()) return false;
    TTreeNode* node = (*store_->get_iter(path))[columns_.node];
    SetSelected(node);
    if (node->Expanded())
        node->Collapse();
    else
        node->Expand();
    return false;
}

bool TTreeView::KeyPress(GdkEventKey* event)
{
    if (editing_) return false;
    unsigned short key = VirtualKeyOf(event->keyval);
    // A key without a virtual key code goes to GTK, and OnKeyDown is not raised for it.
    if (!key) return false;
    if (OnKeyDown) OnKeyDown(this, key, ShiftFromModifiers(event->state));
    // The handler receives `key` itself and may have zeroed or changed it, so what follows goes by
    // the value it left.
    if (key == 0) return true;
    if (key == kF2) return StartEdit();
    return false;
}

bool TTreeView::StartEdit()
{
    TTreeNode* node = Selected();
    // A detached view has no row to edit. The false result lets F2 pass on to GTK.
    if (!node || detached_) return false;
    // Editable only while the edit starts: a click or Enter never edits.
    textCell_.property_editable() = true;
    // The final true starts the edit in the text cell as the cursor moves there.
    view_.set_cursor(PathOf(node), column_, textCell_, true);
    textCell_.property_editable() = false;
    return true;
}

void TTreeView::SetIndent(int pixels)
{
    indent_ = pixels;
    ApplyIndent();
}

void TTreeView::SetShowButtons(bool show)
{
    showButtons_ = show;
    view_.set_show_expanders(show);
    // The room a button takes comes or goes with this setting, so the level indentation is worked
    // out again to keep the total the same.
    ApplyIndent();
}

void TTreeView::SetShowLines(bool show) { view_.set_enable_tree_lines(show); }

void TTreeView::ApplyIndent()
{
    // GTK indents a level by the room of a button (when buttons show) plus
    // the level indentation; the room is the theme's expander size and half
    // its separator.
    int buttonRoom = 0;
    if (showButtons_) {
        int expanderSize = 0, separator = 0;
        view_.get_style_property("expander-size", expanderSize);
        view_.get_style_property("horizontal-separator", separator);
        buttonRoom = expanderSize + separator / 2;
    }
    // With an indent of 19, an expander of 14 and a separator of 2, the room is 15 and 4 pixels
    // are added. When the room exceeds the indent, nothing is added and the level is as wide as
    // the button.
    view_.set_level_indentation(std::max(indent_ - buttonRoom, 0));
}

void TTreeView::SetFont(const TFont& font)
{
    font_ = font;
    ApplyStyle();
}

void TTreeView::SetFontColor(TColor color)
{
    font_.Color = color;
    ApplyStyle();
}

void TTreeView::SetColor(TColor color)
{
    color_ = color;
    ApplyStyle();
}

// Writes the whole style sheet from font_ and color_ whenever one of them changes, since loading
// it replaces the provider's earlier rules. The sign of the font's height is dropped: -12 gives
// 12px.
void TTreeView::ApplyStyle()
{
    // Selected rows keep the theme's colours, so the selection shows.
    const std::string css = "treeview.view { font-family: \"" + font_.Name +
                            "\"; font-size: " + std::to_string(std::abs(font_.Height)) +
                            "px; font-weight: " + (font_.Bold ? "bold" : "normal") +
                            "; }\n"
                            "treeview.view:not(:selected) { color: " +
                            CssColor(font_.Color) + "; background-color: " + CssColor(color_) + "; }";
    css_->load_from_data(css);
}
