/*
 * Shows a tree of nodes in a GTK tree view whose model reads the nodes directly. The model
 * functions turn GTK's paths and iterators into nodes and back, and changes to single nodes reach
 * an attached view as row signals. Appending instead takes the model off the view, and an idle
 * callback puts it back once, restoring the open rows and the selection. While detached_ is set,
 * the open rows live only in the nodes' expanded_ flags and the selection in pendingSelection_, so
 * methods that change rows or the selection check detached_ first.
 */
#include "platform/vcl/TreeView.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <glibmm/main.h>
#include <glibmm/wrap.h>
#include <gtkmm/private/treemodel_p.h>

#include "platform/base/Text.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/Keyboard.h"

namespace {

constexpr unsigned short kF2 = 113;

using Nodes = std::vector<std::unique_ptr<TTreeNode>>;

// Counts the nodes and all their descendants by walking the whole subtree on every call.
int CountNodes(const Nodes& nodes)
{
    int n = 0;
    for (const auto& node : nodes) n += 1 + CountNodes(node->Children());
    return n;
}

// The view's model is the nodes themselves: filling a tree of thousands
// costs no copy of them into a store, and a row's text is read when it
// shows. A row's iterator holds its node and the node's place among its
// siblings, a hint that keeps walking a level linear; a hint that a change
// has made stale is looked up again.
enum Column { kTextColumn, kNodeColumn, kColumns };

// The GObject part must come first, as GObject casts between the two. `tree` is a plain pointer
// that the view's constructor sets and its destructor clears.
struct NodeModel {
    GObject parent;
    TTreeView* tree;
};

struct NodeModelClass {
    GObjectClass parent;
};

// A filled iterator carries this stamp; one that points at nothing carries 0.
constexpr gint kStamp = 0x7ee;

void node_model_tree_model_init(GtkTreeModelIface* iface);

G_DEFINE_TYPE_WITH_CODE(NodeModel, node_model, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, node_model_tree_model_init))

void node_model_init(NodeModel*) {}

// The type macro above expects both init functions by these names, though neither has work to do:
// GObject zeroes a new instance, so `tree` starts null.
void node_model_class_init(NodeModelClass*) {}

// gtkmm's view, cell and test code wrap the view's model: it wraps as the
// tree model interface alone.
GType NodeModelType()
{
    // The static runs the registration once, before the first model is made.
    static const GType type = [] {
        Glib::wrap_register(node_model_get_type(), &Gtk::TreeModel_Class::wrap_new);
        return node_model_get_type();
    }();
    return type;
}

TTreeNode* NodeOf(const GtkTreeIter* iter) { return static_cast<TTreeNode*>(iter->user_data); }

// A null parent stands for the invisible root, whose children are the top nodes.
const Nodes& ChildrenOf(GtkTreeModel* model, const TTreeNode* parent)
{
    return parent ? parent->Children() : reinterpret_cast<NodeModel*>(model)->tree->Items().Tops();
}

// Tries the hint first and searches the level only if another node stands there. The default hint
// is past the end of any level and so forces the search. A node that is not found gives
// siblings.size(), which SetIter turns into an invalid iterator.
std::size_t IndexOf(const Nodes& siblings, const TTreeNode* node, std::size_t hint = SIZE_MAX)
{
    if (hint < siblings.size() && siblings[hint].get() == node) return hint;
    return static_cast<std::size_t>(
        std::find_if(siblings.begin(), siblings.end(), [&](const auto& n) { return n.get() == node; }) -
        siblings.begin());
}

std::size_t HintOf(const GtkTreeIter* iter) { return GPOINTER_TO_SIZE(iter->user_data2); }

// Points `iter` at the `index`th of `siblings`; false, and an invalid
// iterator, past their end.
gboolean SetIter(GtkTreeIter* iter, const Nodes& siblings, std::size_t index)
{
    if (index >= siblings.size()) {
        iter->stamp = 0;
        return false;
    }
    iter->stamp = kStamp;
    iter->user_data = siblings[index].get();
    iter->user_data2 = GSIZE_TO_POINTER(index);
    return true;
}

// Makes a fresh iterator for a row signal; the node must already be in its parent's list.
GtkTreeIter IterOf(GtkTreeModel* model, const TTreeNode* node)
{
    GtkTreeIter iter{};
    const Nodes& siblings = ChildrenOf(model, node->Parent());
    SetIter(&iter, siblings, IndexOf(siblings, node));
    return iter;
}

// Climbs from the node to its top node, putting each index in front: the second child of the third
// top node gives 2, 1. The hint belongs to the node itself, so it is dropped for the ancestors.
GtkTreePath* PathOfNode(GtkTreeModel* model, const TTreeNode* node, std::size_t hint = SIZE_MAX)
{
    GtkTreePath* path = gtk_tree_path_new();
    for (const TTreeNode* n = node; n; n = n->Parent(), hint = SIZE_MAX)
        gtk_tree_path_prepend_index(path, static_cast<int>(IndexOf(ChildrenOf(model, n->Parent()), n, hint)));
    return path;
}

// Goes down one level for each index. An empty path or an index outside its level gives null.
TTreeNode* NodeAtPath(GtkTreeModel* model, GtkTreePath* path)
{
    int depth = 0;
    const int* indices = gtk_tree_path_get_indices_with_depth(path, &depth);
    TTreeNode* node = nullptr;
    for (int d = 0; d < depth; ++d) {
        const Nodes& level = ChildrenOf(model, node);
        if (indices[d] < 0 || static_cast<std::size_t>(indices[d]) >= level.size()) return nullptr;
        node = level[static_cast<std::size_t>(indices[d])].get();
    }
    return node;
}

void node_model_tree_model_init(GtkTreeModelIface* iface)
{
    // No flags: in particular, GTK is not promised that iterators outlast changes to the tree.
    iface->get_flags = [](GtkTreeModel*) { return GtkTreeModelFlags(0); };
    iface->get_n_columns = [](GtkTreeModel*) { return static_cast<gint>(kColumns); };
    iface->get_column_type = [](GtkTreeModel*, gint column) {
        return column == kTextColumn ? G_TYPE_STRING : G_TYPE_POINTER;
    };
    iface->get_iter = [](GtkTreeModel* model, GtkTreeIter* iter, GtkTreePath* path) -> gboolean {
        const TTreeNode* node = NodeAtPath(model, path);
        if (!node) {
            iter->stamp = 0;
            return false;
        }
        const int depth = gtk_tree_path_get_depth(path);
        // NodeAtPath found a node, so the depth is at least 1 and the last index is the node's
        // place.
        return SetIter(iter, ChildrenOf(model, node->Parent()),
                       static_cast<std::size_t>(gtk_tree_path_get_indices(path)[depth - 1]));
    };
    iface->get_path = [](GtkTreeModel* model, GtkTreeIter* iter) {
        return PathOfNode(model, NodeOf(iter), HintOf(iter));
    };
    iface->get_value = [](GtkTreeModel*, GtkTreeIter* iter, gint column, GValue* value) {
        const TTreeNode* node = NodeOf(iter);
        if (column == kTextColumn) {
            g_value_init(value, G_TYPE_STRING);
            // GTK wants valid UTF-8. The value takes its own copy, so the temporary string may go
            // at the end of the line.
            g_value_set_string(value, ToValidUtf8(node->Text()).c_str());
        } else {
            g_value_init(value, G_TYPE_POINTER);
            g_value_set_pointer(value, const_cast<TTreeNode*>(node));
        }
    };
    iface->iter_next = [](GtkTreeModel* model, GtkTreeIter* iter) {
        const TTreeNode* node = NodeOf(iter);
        const Nodes& siblings = ChildrenOf(model, node->Parent());
        return SetIter(iter, siblings, IndexOf(siblings, node, HintOf(iter)) + 1);
    };
    iface->iter_previous = [](GtkTreeModel* model, GtkTreeIter* iter) {
        const TTreeNode* node = NodeOf(iter);
        const Nodes& siblings = ChildrenOf(model, node->Parent());
        const std::size_t index = IndexOf(siblings, node, HintOf(iter));
        // The first sibling has none before it; the size is past the end and makes SetIter fail.
        return SetIter(iter, siblings, index == 0 ? siblings.size() : index - 1);
    };
    iface->iter_children = [](GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent) {
        return SetIter(iter, ChildrenOf(model, parent ? NodeOf(parent) : nullptr), 0);
    };
    iface->iter_has_child = [](GtkTreeModel*, GtkTreeIter* iter) -> gboolean {
        return !NodeOf(iter)->Children().empty();
    };
    iface->iter_n_children = [](GtkTreeModel* model, GtkTreeIter* iter) {
        return static_cast<gint>(ChildrenOf(model, iter ? NodeOf(iter) : nullptr).size());
    };
    iface->iter_nth_child = [](GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent, gint n) {
        const Nodes& children = ChildrenOf(model, parent ? NodeOf(parent) : nullptr);
        // A negative n is sent past the end too, rather than becoming a huge index by the cast
        // alone.
        return SetIter(iter, children, n < 0 ? children.size() : static_cast<std::size_t>(n));
    };
    iface->iter_parent = [](GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* child) {
        const TTreeNode* parent = NodeOf(child)->Parent();
        if (!parent) {
            iter->stamp = 0;
            return gboolean(false);
        }
        const Nodes& siblings = ChildrenOf(model, parent->Parent());
        return SetIter(iter, siblings, IndexOf(siblings, parent));
    };
}

}  // namespace

TTreeNode::TTreeNode(TTreeView& owner, TTreeNode* parent, std::string text)
    : owner_(owner), parent_(parent), text_(std::move(text))
{
}

void TTreeNode::SetText(const std::string& text)
{
    text_ = text;
    if (owner_.detached_) return;
    const Gtk::TreeModel::Path path = owner_.PathOf(this);
    // The text is already stored, so GTK reads the new one when it asks the model about this row.
    GtkTreeIter row = IterOf(owner_.model_.get(), this);
    gtk_tree_model_row_changed(owner_.model_.get(), const_cast<GtkTreePath*>(path.gobj()), &row);
}

void TTreeNode::SetImageIndex(int index)
{
    imageIndex_ = index;
    // A detached view is drawn afresh when it is attached.
    if (!owner_.detached_) owner_.view_.queue_draw();
}

void TTreeNode::SetSelectedIndex(int index)
{
    selectedIndex_ = index;
    if (!owner_.detached_) owner_.view_.queue_draw();
}

void TTreeNode::Expand()
{
    // A node without children cannot be opened, and its flag stays as it was.
    if (children_.empty()) return;
    expanded_ = true;
    owner_.ShowExpanded(this);
}

void TTreeNode::Collapse()
{
    expanded_ = false;
    owner_.ShowExpanded(this);
}

TTreeNode* TTreeNodes::Add(std::string text) { return Append(nullptr, std::move(text)); }

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, std::string text) { return Append(parent, std::move(text)); }

TTreeNode* TTreeNodes::Append(TTreeNode* parent, std::string text)
{
    // The first append detaches the view; those that follow before the idle callback only add to
    // the vectors, without a signal for each row.
    owner_.BeginBulk();
    auto& siblings = parent ? parent->children_ : roots_;
    // Nodes are held by pointer, so their addresses stay the same when a vector grows. Iterators,
    // parents and the pending selection rely on that.
    siblings.push_back(std::make_unique<TTreeNode>(owner_, parent, std::move(text)));
    return siblings.back().get();
}

TTreeNode* TTreeNodes::Insert(TTreeNode* parent, int index, std::string text)
{
    auto& siblings = parent ? parent->children_ : roots_;
    // Out-of-range places go to the nearest end: with three siblings, -1 becomes 0 and 99 becomes
    // 3.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    TTreeNode* node =
        siblings.insert(siblings.begin() + index, std::make_unique<TTreeNode>(owner_, parent, std::move(text)))->get();
    // A detached view reads the new node with the others when attached.
    if (owner_.detached_) return node;
    Gtk::TreeModel::Path path = owner_.PathOf(node);
    GtkTreeIter row = IterOf(owner_.model_.get(), node);
    gtk_tree_model_row_inserted(owner_.model_.get(), path.gobj(), &row);
    // With its first child the parent needs a button, which GTK learns from this separate signal.
    if (parent && parent->children_.size() == 1) {
        path.up();
        GtkTreeIter parentRow = IterOf(owner_.model_.get(), parent);
        gtk_tree_model_row_has_child_toggled(owner_.model_.get(), path.gobj(), &parentRow);
    }
    return node;
}

// The node must belong to this tree. Its whole subtree is destroyed with it, so pointers to the
// node or its descendants are dead afterwards.
void TTreeNodes::Delete(TTreeNode* node)
{
    // Climbs from the pending selection, so that it is dropped when it is the node or lies
    // anywhere below it.
    for (TTreeNode* p = owner_.pendingSelection_; p; p = p->parent_)
        if (p == node) owner_.pendingSelection_ = nullptr;
    TTreeNode* parent = node->parent_;
    auto& siblings = parent ? parent->children_ : roots_;
    const auto at = std::find_if(siblings.begin(), siblings.end(), [&](const auto& n) { return n.get() == node; });
    if (owner_.detached_) {
        siblings.erase(at);
        return;
    }
    // The view hears of the row once it has gone, at the place it had.
    Gtk::TreeModel::Path path = owner_.PathOf(node);
    siblings.erase(at);
    gtk_tree_model_row_deleted(owner_.model_.get(), path.gobj());
    // The last child has gone, so the parent's row loses its button.
    if (parent && parent->children_.empty()) {
        path.up();
        GtkTreeIter parentRow = IterOf(owner_.model_.get(), parent);
        gtk_tree_model_row_has_child_toggled(owner_.model_.get(), path.gobj(), &parentRow);
    }
}

void TTreeNodes::Clear()
{
    owner_.pendingSelection_ = nullptr;
    // Last first, so that each row's place holds until it goes.
    while (!roots_.empty()) {
        roots_.pop_back();
        if (owner_.detached_) continue;
        Gtk::TreeModel::Path path;
        // After the pop the size equals the index of the removed node: of three top nodes, the
        // last goes at 2.
        path.push_back(static_cast<int>(roots_.size()));
        gtk_tree_model_row_deleted(owner_.model_.get(), path.gobj());
    }
}

int TTreeNodes::Count() const { return CountNodes(roots_); }

TTreeView::TTreeView(TComponent* owner)
    : TControl(owner),
      model_(GTK_TREE_MODEL(g_object_new(NodeModelType(), nullptr))),
      items_(*this),
      css_(Gtk::CssProvider::create())
{
    // Must come before the view gets the model, since the view then asks for rows and ChildrenOf
    // reads the top nodes through this pointer.
    reinterpret_cast<NodeModel*>(model_.get())->tree = this;
    scroller_.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    scroller_.add(view_);
    view_.show();
    gtk_tree_view_set_model(view_.gobj(), model_.get());
    view_.set_headers_visible(false);
    view_.set_enable_search(false);
    view_.set_enable_tree_lines(true);
    // One step above the application's own priority, so this control's font and colours win over a
    // style sheet added there.
    view_.get_style_context()->add_provider(css_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);

    column_.pack_start(iconCell_, false);
    column_.pack_start(textCell_, true);
    column_.add_attribute(textCell_, "text", kTextColumn);
    column_.set_cell_data_func(iconCell_, [this](Gtk::CellRenderer*, const Gtk::TreeModel::iterator& row) {
        ShowIcon(row);
    });
    view_.append_column(column_);
    ShowImages();

    view_.signal_row_expanded().connect(
        [this](const Gtk::TreeModel::iterator& row, const Gtk::TreeModel::Path&) { RowExpanded(row); });
    // Keeps the flag right when the user closes a row with its button, without a call to Collapse.
    view_.signal_row_collapsed().connect([this](const Gtk::TreeModel::iterator& row, const Gtk::TreeModel::Path&) {
        NodeOf(row.gobj())->expanded_ = false;
    });

    // Editing starts only through F2 (StartEdit), never from a click or Enter.
    textCell_.signal_editing_started().connect([this](Gtk::CellEditable*, const Glib::ustring&) { editing_ = true; });
    textCell_.signal_editing_canceled().connect([this] { editing_ = false; });
    textCell_.signal_edited().connect([this](const Glib::ustring& path, const Glib::ustring& text) {
        editing_ = false;
        // The model has no way to write a value, so the edited text is put into the node here. The
        // path may no longer lead to a node.
        if (TTreeNode* node = NodeAt(Gtk::TreeModel::Path(path))) node->SetText(text);
    });

    // Connected to run before the tree's own key handling, so a key that KeyPress reports as
    // handled does not reach it.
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
    // The waiting callbacks hold `this`, so they are cut off before the members go.
    attach_.disconnect();
    if (images_) images_->UnRegisterChanges(this);
    iconRedraw_.disconnect();
    // The view lets go of the nodes before they go.
    view_.unset_model();
    // Makes Clear drop the nodes without row signals.
    detached_ = true;
    items_.Clear();
    // The model is reference counted and may outlive this object, so it must not keep the pointer.
    reinterpret_cast<NodeModel*>(model_.get())->tree = nullptr;
}

void TTreeView::BeginBulk()
{
    if (detached_) return;
    // Read before detached_ is set, because Selected answers with pendingSelection_ from then on.
    pendingSelection_ = Selected();
    detached_ = true;
    view_.unset_model();
    // Before GTK's layout and redraw, so the tree never shows empty.
    attach_ = Glib::signal_idle().connect(
        [this] {
            Attach();
            return false;
        },
        Glib::PRIORITY_HIGH_IDLE);
}

void TTreeView::Attach()
{
    // Cleared first, or ShowExpanded would do nothing and SetSelected would only store the node
    // again.
    detached_ = false;
    gtk_tree_view_set_model(view_.gobj(), model_.get());
    // Expanding a row expands its remembered children in turn.
    for (const auto& root : items_.roots_)
        if (root->expanded_) ShowExpanded(root.get());
    TTreeNode* selection = pendingSelection_;
    pendingSelection_ = nullptr;
    if (selection) SetSelected(selection);
}

Gtk::TreeModel::Path TTreeView::PathOf(const TTreeNode* node) const
{
    // PathOfNode allocates the path; false makes the wrapper take it over instead of copying it.
    return Gtk::TreeModel::Path(PathOfNode(model_.get(), node), false);
}

TTreeNode* TTreeView::NodeAt(const Gtk::TreeModel::Path& path) const
{
    return NodeAtPath(model_.get(), const_cast<GtkTreePath*>(path.gobj()));
}

void TTreeView::ShowExpanded(TTreeNode* node)
{
    // Detached, the flags are all there is; Attach shows them. A row whose
    // parent is collapsed is not in the view, and GTK ignores it.
    if (detached_) return;
    if (node->expanded_)
        view_.expand_row(PathOf(node), false);
    else
        view_.collapse_row(PathOf(node));
}

// Runs for the user's clicks and for expand_row alike. GTK forgets which rows were open below a
// collapsed one, so the nodes' flags bring them back, level by level.
void TTreeView::RowExpanded(const Gtk::TreeModel::iterator& row)
{
    TTreeNode* node = NodeOf(row.gobj());
    node->expanded_ = true;
    for (const auto& child : node->children_)
        if (child->expanded_) ShowExpanded(child.get());
}

TTreeNode* TTreeView::Selected() const
{
    if (detached_) return pendingSelection_;
    const auto rows = view_.get_selection()->get_selected_rows();
    if (rows.empty()) return nullptr;
    return NodeAt(rows.front());
}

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
    view_.set_cursor(PathOf(node));
}

void TTreeView::SetImages(TImageList* images)
{
    // Taken off the old list first, so that its changes no longer call into this view.
    if (images_) images_->UnRegisterChanges(this);
    images_ = images;
    if (images_)
        images_->RegisterChanges(
            this, [this] { view_.queue_draw(); },
            [this] {
                // Forgets the list without unregistering from it, then lays out the icon cell
                // anew.
                images_ = nullptr;
                ShowImages();
            });
    ShowImages();
}

void TTreeView::SetSiteIcons(SiteIconFinder find)
{
    findIcon_ = std::move(find);
    ShowImages();
}

void TTreeView::RedrawSiteIcons()
{
    // Many icons come in one turn of the loop: one redraw for them.
    if (!findIcon_ || iconRedraw_.connected()) return;
    // The callback returns false and so runs once; its connection then ends, and a later call can
    // ask for another redraw.
    iconRedraw_ = Glib::signal_idle().connect([this] {
        view_.queue_draw();
        return false;
    });
}

void TTreeView::ShowImages()
{
    // The image list sets the size when both sources are present. A fixed size keeps the text
    // aligned even for nodes without a picture; -1 gives the size back to the cell.
    iconCell_.set_visible(images_ != nullptr || findIcon_);
    if (images_)
        iconCell_.set_fixed_size(images_->Width(), images_->Height());
    else if (findIcon_)
        iconCell_.set_fixed_size(kSiteIconSize, kSiteIconSize);
    else
        iconCell_.set_fixed_size(-1, -1);
    column_.queue_resize();
    view_.queue_draw();
}

void TTreeView::ShowIcon(const Gtk::TreeModel::iterator& row)
{
    const TTreeNode* node = NodeOf(row.gobj());
    const bool selected = view_.get_selection()->is_selected(row);
    // A site icon comes before the image list, but only for a node with data; when the finder
    // returns null, the list is used.
    if (findIcon_ && node->data_)
        if (const SiteIcon icon = findIcon_(*node->data_)) {
            g_object_set(iconCell_.gobj(), "surface", icon->cobj(), nullptr);
            return;
        }
    // One cell draws all the rows, so a row without a picture must clear what the row before it
    // set.
    iconCell_.property_pixbuf() =
        images_ ? images_->Get(selected ? node->selectedIndex_ : node->imageIndex_) : Glib::RefPtr<Gdk::Pixbuf>();
}

// Selects the node and opens or closes it on a left double-click. It returns false even then, so
// the mouse handlers connected after it still run.
bool TTreeView::DoubleClick(GdkEventButton* event)
{
    auto bin = view_.get_bin_window();
    // The position is relative to the bin window, which holds the rows, so events from the view's
    // other windows are left out.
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
    TTreeNode* node = NodeAt(path);
    if (!node) return false;
    SetSelected(node);
    if (node->Expanded())
        node->Collapse();
    else
        node->Expand();
    return false;
}

bool TTreeView::KeyPress(GdkEventKey* event)
{
    // While a text is being edited the keys belong to the editor.
    if (editing_) return false;
    unsigned short key = VirtualKeyOf(event->keyval);
    if (!key) return false;
    if (OnKeyDown) OnKeyDown(this, key, ShiftFromModifiers(event->state));
    // The key was not 0 before the handler ran, so 0 means that the handler used it up, and GTK
    // must not act on it as well.
    if (key == 0) return true;
    if (key == kF2) return StartEdit();
    return false;
}

bool TTreeView::StartEdit()
{
    TTreeNode* node = Selected();
    // Selected can name a node while the view is detached, but there is no row to edit then.
    if (!node || detached_) return false;
    // Editable only while the edit starts: a click or Enter never edits.
    textCell_.property_editable() = true;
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
    // The room of the buttons is part of the indentation, so it has to be worked out again.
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
    // With an indent of 19, an expander of 14 and a separator of 2, the room is 15 and 4 remains.
    // An indent smaller than the room gives 0.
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

void TTreeView::ApplyStyle()
{
    // Selected rows keep the theme's colours, so the selection shows.
    const std::string css = "treeview.view { font-family: \"" + font_.Name +
                            "\"; font-size: " + std::to_string(std::abs(font_.Height)) +
                            "px; font-weight: " + (font_.Bold ? "bold" : "normal") +
                            "; }\n"
                            "treeview.view:not(:selected) { color: " +
                            CssColor(font_.Color) + "; background-color: " + CssColor(color_) + "; }";
    // Loading replaces what the provider held before, so the whole sheet is built again for each
    // change.
    css_->load_from_data(css);
}
