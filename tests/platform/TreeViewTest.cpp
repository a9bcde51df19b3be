// The tree control: its nodes, the GTK tree that mirrors them, the tree's
// own double-click and keys, and its looks.
#include "platform/vcl/TreeView.h"

#include <gtest/gtest.h>

#include <cairomm/context.h>
#include <gtkmm/entry.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Form.h"
#include "platform/vcl/ImageList.h"
#include "support/Fixtures.h"
#include "support/WaitUntil.h"

namespace {

using EventPtr = std::unique_ptr<GdkEvent, decltype(&gdk_event_free)>;

// Runs everything the main loop has pending, the tree's re-attach included.
void Drain()
{
    // FALSE keeps the call from waiting for new events, and it returns whether anything was
    // dispatched, so the loop ends as soon as nothing is ready.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// Three cells: red, green and blue.
std::unique_ptr<TImageList> ThreeImages()
{
    auto pixbuf = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, 48, 16);
    // fill takes red, green, blue and alpha from the high byte down, so 0x00FF00FF is opaque
    // green.
    const guint32 colors[] = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF};
    // A sub-pixbuf shares its parent's pixels, so filling it paints that part of the strip: i = 1
    // colours columns 16 to 31.
    for (int i = 0; i < 3; ++i) Gdk::Pixbuf::create_subpixbuf(pixbuf, i * 16, 0, 16, 16)->fill(colors[i]);
    TBitmap bitmap;
    bitmap.Assign(pixbuf);
    auto list = std::make_unique<TImageList>(nullptr);
    // One call adds the whole 48-pixel strip, and the list cuts it into three images, with indexes
    // 0 to 2.
    list->Add(bitmap);
    return list;
}

// Each test gets a shown form with an empty tree. Tests fill it, usually with AddFavorites, and
// call Drain before looking at rows, since the view has no model during a fill. The helpers then
// compare the nodes with GTK's rows, or send made-up events to the view.
class TreeViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_DISPLAY();
        form_ = std::make_unique<TForm>(nullptr);
        form_->SetBounds(0, 0, 260, 340);
        tree_ = std::make_unique<TTreeView>(nullptr);
        // Neither object is given an owner, so the fixture's pointers alone decide when the form
        // and the tree are destroyed.
        tree_->SetParent(form_.get());
        tree_->SetBounds(10, 20, 240, 300);
        form_->Show();
        // The bin window exists only once the view is realized, and a widget without an allocation
        // reports a height of 1. Row areas and events need both to be in place.
        ASSERT_TRUE(test::WaitUntil([&] { return View().get_bin_window() && View().get_allocated_height() > 1; }, 5000));
    }

    void TearDown() override
    {
        // The tree goes before the form it sits in. After a skipped SetUp both pointers are null
        // and resetting them does nothing.
        tree_.reset();
        form_.reset();
    }

    Gtk::TreeView& View() { return tree_->View(); }

    // Waits for the view's next frame: a change of looks is laid out then.
    void WaitForDraw()
    {
        bool drawn = false;
        // The final true connects the handler after the view's own, so the flag is set once the
        // view has painted. Returning false lets the drawing signal go on.
        auto connection = View().signal_draw().connect(
            [&](const Cairo::RefPtr<Cairo::Context>&) {
                drawn = true;
                return false;
            },
            true);
        View().queue_draw();
        EXPECT_TRUE(test::WaitUntil([&] { return drawn; }, 5000));
        // The handler refers to a local variable, so it must be gone before this function returns.
        connection.disconnect();
    }

    // The favorites shape: a root, a folder with a page, and a page.
    void AddFavorites()
    {
        // The root keeps image 0 for both states; the others get the same index for both, so
        // selecting them doesn't change their picture. Afterwards the view is detached until Drain
        // runs.
        root_ = tree_->Items().Add("お気に入り");
        folder_ = tree_->Items().AddChild(root_, "Links");
        folder_->SetImageIndex(1);
        folder_->SetSelectedIndex(1);
        inner_ = tree_->Items().AddChild(folder_, "inner");
        inner_->SetImageIndex(2);
        inner_->SetSelectedIndex(2);
        page_ = tree_->Items().AddChild(root_, "a");
        page_->SetImageIndex(2);
        page_->SetSelectedIndex(2);
        page_->SetData("http://example.com/");
    }

    // The root's real text is Japanese, so "root" stands for it; the test names made from these
    // strings need plain letters. Gives null for a name that fits none of the four.
    TTreeNode* Named(const std::string& name)
    {
        for (TTreeNode* n : {root_, folder_, inner_, page_})
            if (n->Text() == name || (n == root_ && name == "root")) return n;
        return nullptr;
    }

    // Searches the top rows and everything below them, whether expanded or not, and gives an empty
    // iterator if the node has no row. The model must be attached, so not during a fill.
    Gtk::TreeModel::iterator Row(const TTreeNode* node)
    {
        auto model = View().get_model();
        for (auto it = model->children().begin(); it; ++it) {
            if (auto found = Find(*it, node)) return found;
        }
        return {};
    }

    Gtk::TreeModel::iterator Find(const Gtk::TreeModel::Row& row, const TTreeNode* node)
    {
        if (RowNode(row) == node) return row;
        for (const auto& child : row.children())
            if (auto found = Find(child, node)) return found;
        return {};
    }

    // Column 1 of the model holds the node's pointer and column 0 its text. Matching by pointer
    // keeps nodes with equal texts apart.
    static const TTreeNode* RowNode(const Gtk::TreeModel::Row& row)
    {
        TTreeNode* node = nullptr;
        row.get_value(1, node);
        return node;
    }

    static std::string RowText(const Gtk::TreeModel::Row& row)
    {
        Glib::ustring text;
        row.get_value(0, text);
        return text;
    }

    // Asks GTK whether the row is open, while TTreeNode::Expanded gives the tree's own record. The
    // two can differ below a closed folder, so tests check both.
    bool RowExpanded(const TTreeNode* node) { return View().row_expanded(View().get_model()->get_path(Row(node))); }

    // The picture the tree draws for the node's row.
    Glib::RefPtr<Gdk::Pixbuf> IconOf(const TTreeNode* node)
    {
        Gtk::TreeViewColumn* column = View().get_column(0);
        // Cell renderers are shared by all rows. This call loads them with the values of one row,
        // after which the first renderer holds the picture for that row.
        column->cell_set_cell_data(View().get_model(), Row(node), false, false);
        auto* icon = static_cast<Gtk::CellRendererPixbuf*>(column->get_cells().at(0));
        return icon->get_visible() ? icon->property_pixbuf().get_value() : Glib::RefPtr<Gdk::Pixbuf>();
    }

    // The area is in bin window coordinates, the same that the mouse events below use. The folders
    // above the node must be open, as a hidden row has no place on screen.
    Gdk::Rectangle CellArea(const TTreeNode* node)
    {
        Gdk::Rectangle area;
        View().get_cell_area(View().get_model()->get_path(Row(node)), *View().get_column(0), area);
        return area;
    }

    // A real double press, as GDK reports the second press of a double click.
    void DoubleClick(const TTreeNode* node)
    {
        const Gdk::Rectangle area = CellArea(node);
        // Only the double-press event is sent, without the single presses before it, so handlers
        // see exactly one button event per call.
        EventPtr e(gdk_event_new(GDK_2BUTTON_PRESS), gdk_event_free);
        GdkWindow* bin = View().get_bin_window()->gobj();
        // gdk_event_free releases the event's window, so the event needs a reference of its own;
        // without it the view's window would lose one it still needs.
        e->button.window = GDK_WINDOW(g_object_ref(bin));
        e->button.send_event = TRUE;
        e->button.x = area.get_x() + 4;
        e->button.y = area.get_y() + area.get_height() / 2;
        e->button.button = 1;
        // An event made by hand names no device, while GTK's handling of pointer events looks for
        // one.
        gdk_event_set_device(e.get(), gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(bin))));
        gtk_main_do_event(e.get());
        Drain();
    }

    // Gives the window and the view the focus, whatever other windows on
    // the display do: the tree handles keys and clicks fully only then.
    void Focus()
    {
        GtkWidget* window = GTK_WIDGET(form_->Window().gobj());
        EventPtr e(gdk_event_new(GDK_FOCUS_CHANGE), gdk_event_free);
        e->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
        e->focus_change.send_event = TRUE;
        e->focus_change.in = TRUE;
        // Tells the window that it has the focus without asking the window manager, so the tests
        // don't depend on which window is really active.
        gtk_widget_send_focus_change(window, e.get());
        View().grab_focus();
        // A failed ASSERT in a helper leaves only the helper; the calling test goes on with the
        // failure recorded.
        ASSERT_TRUE(View().has_focus());
    }

    // A real single click, in the view's own coordinates: press, then release.
    TPoint Click(const TTreeNode* node)
    {
        Focus();
        const Gdk::Rectangle area = CellArea(node);
        const TPoint at{area.get_x() + 4, area.get_y() + area.get_height() / 2};
        GdkWindow* bin = View().get_bin_window()->gobj();
        // Far apart in time from any earlier click: never part of a double click.
        clickTime_ += 10000;
        for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
            EventPtr e(gdk_event_new(type), gdk_event_free);
            e->button.window = GDK_WINDOW(g_object_ref(bin));
            e->button.send_event = TRUE;
            e->button.time = clickTime_;
            e->button.x = at.X;
            e->button.y = at.Y;
            e->button.button = 1;
            // The state of an event describes the buttons just before it: none at the press,
            // button 1 still down at the release.
            e->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
            gdk_event_set_device(e.get(),
                                 gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(bin))));
            gtk_main_do_event(e.get());
            Drain();
        }
        // Returned so that a test can compare it with the coordinates its OnMouseDown handler
        // received.
        return at;
    }

    void PressKey(guint keyval, guint state = 0)
    {
        Focus();
        EventPtr e(gdk_event_new(GDK_KEY_PRESS), gdk_event_free);
        // Key events belong to the widget's own window; the mouse events go to the bin window,
        // where the rows are.
        GdkWindow* window = View().get_window()->gobj();
        e->key.window = GDK_WINDOW(g_object_ref(window));
        e->key.send_event = TRUE;
        e->key.keyval = keyval;
        e->key.state = state;
        // Key bindings look keys up by their hardware code.
        GdkKeymapKey* keys = nullptr;
        gint count = 0;
        // A key that the keyboard layout lacks keeps hardware code 0. The array is allocated for
        // the caller, and g_free accepts the null left when there is none.
        if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_window_get_display(window)), keyval,
                                              &keys, &count) &&
            count > 0) {
            e->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
            e->key.group = static_cast<guint8>(keys[0].group);
        }
        g_free(keys);
        gdk_event_set_device(e.get(),
                             gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_window_get_display(window))));
        // Handed straight to the view, so no other widget can take the key first.
        gtk_widget_event(GTK_WIDGET(View().gobj()), e.get());
        Drain();
    }

    // Declared before the tree, so that even without TearDown members are destroyed in reverse
    // order: first the tree, then the form.
    std::unique_ptr<TForm> form_;
    std::unique_ptr<TTreeView> tree_;
    guint32 clickTime_ = 0;
    // These four point into the tree, which owns its nodes. After Clear, Delete or the tree's end
    // they dangle until AddFavorites sets them again.
    TTreeNode* root_ = nullptr;
    TTreeNode* folder_ = nullptr;
    TTreeNode* inner_ = nullptr;
    TTreeNode* page_ = nullptr;
};

TEST_F(TreeViewTest, NodesStandInTheOrderTheyWereAdded)
{
    TTreeNodes& items = tree_->Items();
    TTreeNode* a = items.Add("A");
    TTreeNode* b = items.Add("B");
    TTreeNode* a1 = items.AddChild(a, "a1");
    TTreeNode* a2 = items.AddChild(a, "a2");
    TTreeNode* a1x = items.AddChild(a1, "a1x");
    // A null parent makes a top-level node, just as Add does.
    TTreeNode* c = items.AddChild(nullptr, "C");

    ASSERT_EQ(items.TopCount(), 3);
    EXPECT_EQ(items.Top(0), a);
    EXPECT_EQ(items.Top(1), b);
    EXPECT_EQ(items.Top(2), c);
    ASSERT_EQ(a->Count(), 2);
    EXPECT_EQ(a->Item(0), a1);
    EXPECT_EQ(a->Item(1), a2);
    EXPECT_EQ(a1->Item(0), a1x);
    EXPECT_EQ(a1x->Parent(), a1);
    EXPECT_EQ(a1->Parent(), a);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(c->Parent(), nullptr);
    // Count covers all levels: the three at the top, two below A and one below a1. TopCount covers
    // the top level only.
    EXPECT_EQ(items.Count(), 6);
    EXPECT_EQ(b->Count(), 0);
}

TEST_F(TreeViewTest, ANewNodeHasImageZeroNoDataAndIsCollapsed)
{
    TTreeNode* n = tree_->Items().Add("n");
    EXPECT_EQ(n->Text(), "n");
    EXPECT_EQ(n->ImageIndex(), 0);
    EXPECT_EQ(n->SelectedIndex(), 0);
    EXPECT_FALSE(n->Data().has_value());
    EXPECT_FALSE(n->Expanded());
    n->SetData("about:blank");
    EXPECT_EQ(n->Data(), "about:blank");
}

TEST_F(TreeViewTest, AddingDetachesTheViewUntilIdleThenMirrorsEveryNode)
{
    AddFavorites();
    tree_->Items().Add(std::string("bad \xff\xfe text"));
    // Adding nodes takes the model off the view; a later idle step in the main loop, run here by
    // Drain, puts it back with all rows.
    EXPECT_FALSE(View().get_model());
    Drain();
    auto model = View().get_model();
    ASSERT_TRUE(model);
    auto tops = model->children();
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_EQ(RowText(*tops.begin()), "お気に入り");
    // Each of the two invalid bytes becomes its own replacement character, as GTK accepts valid
    // UTF-8 only.
    EXPECT_EQ(RowText(*++tops.begin()), "bad \uFFFD\uFFFD text");
    auto rootRows = tops.begin()->children();
    ASSERT_EQ(rootRows.size(), 2u);
    EXPECT_EQ(RowText(*rootRows.begin()), "Links");
    EXPECT_EQ(RowNode(*rootRows.begin()), folder_);
    EXPECT_EQ(RowText(*++rootRows.begin()), "a");
    ASSERT_EQ(rootRows.begin()->children().size(), 1u);
    EXPECT_EQ(RowText(*rootRows.begin()->children().begin()), "inner");
    for (const TTreeNode* n : {root_, folder_, inner_, page_}) EXPECT_FALSE(RowExpanded(n)) << n->Text();
}

TEST_F(TreeViewTest, NodeTextChangesShowInTheView)
{
    AddFavorites();
    Drain();
    page_->SetText(std::string("b\xc3"));
    // The node gives back the exact bytes it was given, with the lone lead byte; only the text of
    // the row is repaired. No Drain comes between, so a change of text reaches an attached row at
    // once.
    EXPECT_EQ(page_->Text(), std::string("b\xc3"));
    EXPECT_EQ(RowText(*Row(page_)), "b\uFFFD");
}

TEST_F(TreeViewTest, ShowsTheImageOfEachIndexAndTheSelectedIndexWhenSelected)
{
    auto images = ThreeImages();
    tree_->SetImages(images.get());
    AddFavorites();
    TTreeNode* unknown = tree_->Items().Add("no such image");
    // The list has images 0 to 2, so 7 is out of range and must show nothing instead of failing.
    unknown->SetImageIndex(7);
    TTreeNode* changing = tree_->Items().Add("changes when selected");
    changing->SetImageIndex(0);
    changing->SetSelectedIndex(2);
    Drain();

    // Comparing RefPtrs compares addresses: the tree has to show the very pixbuf the list hands
    // out, not a copy with equal pixels.
    EXPECT_EQ(IconOf(root_), images->Get(0));
    EXPECT_EQ(IconOf(folder_), images->Get(1));
    EXPECT_EQ(IconOf(page_), images->Get(2));
    EXPECT_EQ(IconOf(inner_), images->Get(2));
    EXPECT_FALSE(IconOf(unknown));
    EXPECT_EQ(IconOf(changing), images->Get(0));
    tree_->SetSelected(changing);
    EXPECT_EQ(IconOf(changing), images->Get(2));
}

TEST_F(TreeViewTest, WithoutImagesNoPictureShows)
{
    AddFavorites();
    Drain();
    EXPECT_FALSE(IconOf(root_));
    auto images = ThreeImages();
    // The rows already exist, so the pictures must follow a change of list without another fill.
    tree_->SetImages(images.get());
    EXPECT_EQ(IconOf(root_), images->Get(0));
    tree_->SetImages(nullptr);
    EXPECT_FALSE(IconOf(root_));
}

TEST_F(TreeViewTest, AnImageListDestroyedFirstLeavesTheTreeWithoutPictures)
{
    auto images = ThreeImages();
    tree_->SetImages(images.get());
    AddFavorites();
    Drain();
    images.reset();
    // The tree doesn't own the list, so it must learn of the list's end and let go of its pointer;
    // the later drawing would otherwise reach a destroyed object.
    EXPECT_EQ(tree_->Images(), nullptr);
    EXPECT_FALSE(IconOf(root_));
    Drain();
}

TEST_F(TreeViewTest, ExpansionAndSelectionSurviveTheNextFill)
{
    AddFavorites();
    Drain();
    root_->Expand();
    folder_->Expand();
    // A selection inside would open the folders above it by itself.
    tree_->SetSelected(root_);
    tree_->Items().Add("more");
    EXPECT_FALSE(View().get_model());
    // The view has no model now and so no selection of its own; the answer comes from what the
    // tree remembers across the fill.
    EXPECT_EQ(tree_->Selected(), root_);
    Drain();
    EXPECT_TRUE(RowExpanded(root_));
    EXPECT_TRUE(RowExpanded(folder_));
    EXPECT_EQ(tree_->Selected(), root_);
    EXPECT_TRUE(View().get_selection()->is_selected(Row(root_)));
}

TEST_F(TreeViewTest, ASelectionMadeWhileFillingIsShownAfterwards)
{
    AddFavorites();
    // No row exists yet, so this selection is only noted, and it has to be applied once the rows
    // are back.
    tree_->SetSelected(page_);
    EXPECT_EQ(tree_->Selected(), page_);
    Drain();
    EXPECT_EQ(tree_->Selected(), page_);
    EXPECT_TRUE(View().get_selection()->is_selected(Row(page_)));
    // Selecting a node inside a collapsed folder opens the folders above it.
    tree_->SetSelected(inner_);
    EXPECT_TRUE(RowExpanded(folder_));
    EXPECT_TRUE(folder_->Expanded());
    EXPECT_EQ(tree_->Selected(), inner_);
    tree_->SetSelected(nullptr);
    EXPECT_EQ(tree_->Selected(), nullptr);
}

TEST_F(TreeViewTest, AFolderRemembersBeingExpandedWhileItsParentIsClosed)
{
    AddFavorites();
    Drain();
    folder_->Expand();
    EXPECT_TRUE(folder_->Expanded());
    // GTK can't open a row below a closed one, so the folder's wish lives in its node until the
    // root opens.
    EXPECT_FALSE(RowExpanded(root_));
    root_->Expand();
    EXPECT_TRUE(RowExpanded(folder_));
    root_->Collapse();
    root_->Expand();
    // Collapsing a row makes GTK forget which rows below it were open; the tree has to open them
    // again from its nodes.
    EXPECT_TRUE(RowExpanded(folder_));
    // A node without children never counts as expanded.
    page_->Expand();
    EXPECT_FALSE(page_->Expanded());
}

TEST_F(TreeViewTest, ClearRemovesEveryNodeAndRow)
{
    AddFavorites();
    Drain();
    tree_->SetSelected(page_);
    tree_->Items().Clear();
    EXPECT_EQ(tree_->Items().TopCount(), 0);
    EXPECT_EQ(tree_->Items().Count(), 0);
    EXPECT_EQ(tree_->Selected(), nullptr);
    Drain();
    EXPECT_EQ(View().get_model()->children().size(), 0u);

    // Cleared in the middle of a fill, with a selection pending.
    AddFavorites();
    tree_->SetSelected(page_);
    // The pending selection names a node that is being destroyed. It must be dropped too, or the
    // re-attach in Drain would look for a dead node.
    tree_->Items().Clear();
    TTreeNode* fresh = tree_->Items().Add("fresh");
    Drain();
    ASSERT_EQ(View().get_model()->children().size(), 1u);
    EXPECT_EQ(RowNode(*View().get_model()->children().begin()), fresh);
    EXPECT_EQ(tree_->Selected(), nullptr);
}

// The texts of the rows below `node`'s row (the top-level rows for null),
// as the view shows them.
std::string RowTexts(Gtk::TreeView& view, const Gtk::TreeModel::Children& rows)
{
    std::string texts;
    for (const auto& row : rows) {
        Glib::ustring text;
        row.get_value(0, text);
        // raw() joins the bytes without any conversion to the locale. Texts are parted by one
        // space, so a text with a space in it looks like two rows.
        texts += (texts.empty() ? "" : " ") + text.raw();
    }
    return texts;
}

TEST_F(TreeViewTest, InsertAndDeleteChangeOnlyTheirRowsWhileShown)
{
    AddFavorites();
    Drain();
    // Selecting inner opens Links and the root above it, which is why both count as expanded
    // further down.
    tree_->SetSelected(inner_);
    root_->Expand();
    auto model = View().get_model();

    TTreeNode* between = tree_->Items().Insert(root_, 1, "between");
    TTreeNode* top = tree_->Items().Insert(nullptr, 0, "top");
    // "between" has no children, so position 5 is past the end and the node simply becomes the
    // last one.
    tree_->Items().Insert(between, 5, "below");
    tree_->Items().Delete(page_);
    // Never detached: the view kept its rows, their expansion and the selection.
    EXPECT_EQ(View().get_model(), model);
    EXPECT_EQ(RowTexts(View(), model->children()), "top お気に入り");
    EXPECT_EQ(RowTexts(View(), Row(root_)->children()), "Links between");
    EXPECT_EQ(RowTexts(View(), Row(between)->children()), "below");
    EXPECT_EQ(RowNode(*Row(top)), top);
    EXPECT_TRUE(RowExpanded(root_));
    EXPECT_TRUE(RowExpanded(folder_));
    EXPECT_EQ(tree_->Selected(), inner_);
    // Four favorites and three insertions less one deletion make 6. Deleting Links below takes
    // inner along, which leaves 4.
    EXPECT_EQ(tree_->Items().Count(), 6);

    // A folder goes with the rows below it.
    tree_->Items().Delete(folder_);
    EXPECT_EQ(RowTexts(View(), Row(root_)->children()), "between");
    EXPECT_EQ(tree_->Items().Count(), 4);
}

TEST_F(TreeViewTest, InsertAndDeleteWhileFillingShowOnceFilled)
{
    AddFavorites();
    tree_->SetSelected(inner_);
    tree_->Items().Insert(root_, 0, "first");
    tree_->Items().AddChild(root_, "appended");
    // The root's children are first, Links, a and appended at this point, so position 3 puts the
    // new node between a and appended.
    tree_->Items().Insert(root_, 3, "third");
    tree_->Items().Insert(folder_, 1, "after inner");
    tree_->Items().Delete(inner_);
    // The selected node was deleted during the fill, so the selection must end at once and not
    // come back with the rows.
    EXPECT_EQ(tree_->Selected(), nullptr);
    Drain();
    EXPECT_EQ(RowTexts(View(), Row(root_)->children()), "first Links a third appended");
    // One row whose text has a space, not two rows.
    EXPECT_EQ(RowTexts(View(), Row(folder_)->children()), "after inner");
    EXPECT_EQ(tree_->Selected(), nullptr);
}

struct DoubleClickCase {
    const char* node;
    bool toggles;
};

// gtest finds this by name and prints the node's name for a case instead of its raw bytes.
void PrintTo(const DoubleClickCase& c, std::ostream* os) { *os << c.node; }

class TreeViewDoubleClick : public TreeViewTest, public testing::WithParamInterface<DoubleClickCase> {};

TEST_P(TreeViewDoubleClick, TogglesAFolderThenRaisesOnDblClickWithTheNodeSelected)
{
    AddFavorites();
    Drain();
    root_->Expand();
    // Opening the root moves and adds rows; the event's position is only right once they have been
    // laid out.
    WaitForDraw();
    TTreeNode* node = Named(GetParam().node);
    std::vector<std::pair<TTreeNode*, bool>> seen;  // selection and expansion at each OnDblClick
    TShiftState downShift = 0;
    tree_->OnMouseDown = [&](TObject*, TMouseButton, TShiftState shift, int, int) { downShift = shift; };
    tree_->OnDblClick = [&](TObject* sender) {
        EXPECT_EQ(sender, tree_.get());
        // Noted inside the handler, because the order matters: the folder must already be toggled
        // and the node selected when the program hears of the double click.
        seen.emplace_back(tree_->Selected(), node->Expanded());
    };
    const bool before = node->Expanded();

    DoubleClick(node);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, node);
    // Links starts closed and must be open in the handler, the root starts open and must be
    // closed, and the page "a" stays unexpanded.
    EXPECT_EQ(seen[0].second, GetParam().toggles ? !before : before);
    EXPECT_EQ(RowExpanded(node), seen[0].second);
    EXPECT_EQ(downShift, ssLeft | ssDouble);

    DoubleClick(node);
    ASSERT_EQ(seen.size(), 2u);
    // A second double click undoes the first, so a toggle that ran twice or not at all would show
    // up in one of the two rounds.
    EXPECT_EQ(seen[1].second, before);
    EXPECT_EQ(RowExpanded(node), before);
}

// The generator uses the node names as test names, which gtest limits to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TreeViewDoubleClick,
                         testing::Values(DoubleClickCase{"Links", true}, DoubleClickCase{"root", true},
                                         DoubleClickCase{"a", false}),
                         [](const auto& info) { return std::string(info.param.node); });

TEST_F(TreeViewTest, EnterAndDeleteReachOnKeyDownWithTheirVirtualKeys)
{
    AddFavorites();
    Drain();
    std::vector<std::pair<unsigned short, TShiftState>> keys;
    tree_->OnKeyDown = [&](TObject* sender, unsigned short& key, TShiftState shift) {
        EXPECT_EQ(sender, tree_.get());
        keys.emplace_back(key, shift);
    };
    PressKey(GDK_KEY_Return);
    PressKey(GDK_KEY_KP_Enter);
    PressKey(GDK_KEY_Delete, GDK_SHIFT_MASK);
    // 13 is the virtual key code of Enter, for the main key and the keypad's alike, and 46 that of
    // Delete.
    const std::vector<std::pair<unsigned short, TShiftState>> expected = {{13, 0}, {13, 0}, {46, ssShift}};
    EXPECT_EQ(keys, expected);
}

// The in-place edit box GTK shows over a row, if any.
Gtk::Entry* EditBox(Gtk::TreeView& view)
{
    // GTK places the entry among the view's children only while an edit is going on, so null means
    // no edit is open.
    for (Gtk::Widget* child : view.get_children())
        if (auto* entry = dynamic_cast<Gtk::Entry*>(child)) return entry;
    return nullptr;
}

TEST_F(TreeViewTest, F2EditsTheSelectedNodesTextInPlace)
{
    AddFavorites();
    Drain();
    tree_->SetSelected(page_);
    PressKey(GDK_KEY_F2);
    Gtk::Entry* box = EditBox(View());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->get_text(), "a");
    box->set_text("renamed");
    // Activating the entry is what Enter does in it: the edit ends and its text is taken over.
    box->activate();
    Drain();
    EXPECT_EQ(page_->Text(), "renamed");
    EXPECT_EQ(RowText(*Row(page_)), "renamed");
    // Renaming changes the text alone; the address the node carries must survive it.
    EXPECT_EQ(page_->Data(), "http://example.com/");
    EXPECT_EQ(EditBox(View()), nullptr);
}

TEST_F(TreeViewTest, ClicksReachTheProgramAndTheTreeSelectsButNeverEdits)
{
    AddFavorites();
    Drain();
    WaitForDraw();
    struct Down {
        TMouseButton button;
        TShiftState shift;
        int x, y;
    };
    std::vector<Down> downs;
    tree_->OnMouseDown = [&](TObject*, TMouseButton button, TShiftState shift, int x, int y) {
        downs.push_back({button, shift, x, y});
    };
    const TPoint at = Click(root_);
    EXPECT_EQ(tree_->Selected(), root_);
    // A second click on the selected node would start an edit in GTK.
    Click(root_);
    PressKey(GDK_KEY_Return);
    EXPECT_EQ(EditBox(View()), nullptr);
    // The two clicks give two events and the key gives none. They lie ten seconds apart in event
    // time, so neither counts as double, and the shift state is ssLeft alone.
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].button, TMouseButton::mbLeft);
    EXPECT_EQ(downs[0].shift, ssLeft);
    // Without headers the rows start at the control's top left corner.
    EXPECT_EQ(downs[0].x, at.X);
    EXPECT_EQ(downs[0].y, at.Y);
}

TEST_F(TreeViewTest, AKeyHandlerThatClearsTheKeyKeepsItFromTheTree)
{
    AddFavorites();
    Drain();
    root_->Expand();
    tree_->SetSelected(root_);
    // The key is passed by reference, and 0 means that the program has dealt with it: the tree
    // then must neither move its selection nor start an edit.
    tree_->OnKeyDown = [](TObject*, unsigned short& key, TShiftState) { key = 0; };
    PressKey(GDK_KEY_Down);
    PressKey(GDK_KEY_F2);
    EXPECT_EQ(tree_->Selected(), root_);
    EXPECT_EQ(EditBox(View()), nullptr);
    tree_->OnKeyDown = nullptr;
    PressKey(GDK_KEY_Down);
    // The control for the checks above: without the handler the same key moves on to the next
    // visible row, so the key events do work.
    EXPECT_EQ(tree_->Selected(), folder_);
}

TEST_F(TreeViewTest, IndentIsThePixelsBetweenALevelAndTheNext)
{
    AddFavorites();
    Drain();
    root_->Expand();
    // The expander buttons change how GTK indents rows, so the distance has to come out as 30 with
    // them and without.
    for (bool buttons : {false, true}) {
        tree_->SetShowButtons(buttons);
        tree_->SetIndent(30);
        WaitForDraw();
        EXPECT_EQ(CellArea(folder_).get_x() - CellArea(root_).get_x(), 30) << "buttons " << buttons;
    }
}

TEST_F(TreeViewTest, TheFontSizeSetsTheRowHeight)
{
    AddFavorites();
    Drain();
    const int small = CellArea(root_).get_height();
    TFont font;
    // A negative Height is the height of the characters in pixels, so a row must be at least 40
    // high.
    font.Height = -40;
    font.Bold = true;
    tree_->SetFont(font);
    WaitForDraw();
    EXPECT_GE(CellArea(root_).get_height(), 40);
    EXPECT_GT(CellArea(root_).get_height(), small);
}

// The view as drawn, read back pixel by pixel.
TColor DrawnPixel(Gtk::Widget& widget, int x, int y)
{
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, widget.get_allocated_width(),
                                               widget.get_allocated_height());
    auto cr = Cairo::Context::create(surface);
    gtk_widget_draw(widget.gobj(), cr->cobj());
    // Cairo may hold back drawing; the pixels can be read directly only after a flush.
    surface->flush();
    // Each pixel takes four bytes, and a line may be padded, hence the stride. RGB24 is a 32-bit
    // number in the machine's byte order, which puts blue first on a little-endian one, so red is
    // at p[2].
    const unsigned char* p = surface->get_data() + y * surface->get_stride() + x * 4;
    return RGBColor(p[2], p[1], p[0]);
}

TEST_F(TreeViewTest, PaintsItsBackgroundColourAndKeepsTheSelectionVisible)
{
    AddFavorites();
    Drain();
    tree_->SetColor(RGBColor(10, 20, 30));
    tree_->SetSelected(root_);
    WaitForDraw();
    const Gdk::Rectangle row = CellArea(root_);
    // With only the collapsed root shown, the bottom right corner lies below all rows, where the
    // tree's own colour must appear. The next pixel is at the right end of the selected row, where
    // the selection must cover that colour.
    EXPECT_EQ(DrawnPixel(View(), View().get_allocated_width() - 2, View().get_allocated_height() - 2),
              RGBColor(10, 20, 30));
    EXPECT_NE(DrawnPixel(View(), View().get_allocated_width() - 2, row.get_y() + row.get_height() / 2),
              RGBColor(10, 20, 30));
}

TEST_F(TreeViewTest, DestroyingAFullTreeIsSafe)
{
    AddFavorites();
    Drain();
    root_->Expand();
    tree_->SetSelected(inner_);
    tree_.reset();
    // Runs whatever the main loop still holds after the tree is gone; a callback left behind would
    // touch a destroyed tree here.
    Drain();

    // Destroyed before the view took the rows back.
    tree_ = std::make_unique<TTreeView>(nullptr);
    AddFavorites();
    // The fill's re-attach is still waiting in the main loop, so destroying the tree has to cancel
    // it before the next Drain.
    tree_.reset();
    Drain();
}

}  // namespace
