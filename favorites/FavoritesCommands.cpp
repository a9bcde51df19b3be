// The favorites side panel and the favorites commands of the main window:
// opening a page from the tree, adding the current page, organising, showing
// and hiding the panel and the favorites window, the Internet options, and
// the favorites' pages that the address box completes from.
#include "app/MAIN.h"
#include "controls/CompletionList.h"
#include "favorites/BookMark.h"
#include "browsing/CHILDWIN.h"
#include "platform/Application.h"
#include "platform/InternetOptions.h"
#include "platform/ShellUIHelper.h"

namespace {
constexpr int kPageImage = 2;
constexpr const char* kOrganizeHint = "削除などは \"お気に入りの整理\" からお願いします。。";
constexpr const char* kNoPageForBookmarklet =
    "ブックマークレットは表示中のウェブページで実行されます。ウェブページを開いてから選んでください。";

// A view whose page can be added: there is one, and it shows more than a
// blank page.
bool CanAdd(TIEWindow* view) { return view && view->WebBrowser1.LocationURL() != "about:blank"; }
}  // namespace

namespace {
void AddPages(const TTreeNode& node, std::vector<TCompletionRow>& pages)
{
    // A bookmarklet runs in a page; it is no page to go to.
    if (node.ImageIndex() == kPageImage && node.Data() && !node.Data()->empty() &&
        !TWebBrowser::IsBookmarklet(*node.Data()))
        pages.push_back({node.Text(), *node.Data(), "", true});
    for (const auto& child : node.Children()) AddPages(*child, pages);
}
}  // namespace

std::vector<TCompletionRow> TMainForm::FavoritePages() const
{
    std::vector<TCompletionRow> pages;
    for (int i = 0; i < TreeView1->Items().TopCount(); ++i) AddPages(*TreeView1->Items().Top(i), pages);
    return pages;
}

void TMainForm::BindFavoritesHandlers()
{
    using namespace std::placeholders;
    TreeView1->OnDblClick = [this](TObject* s) { TreeView1DblClick(s); };
    TreeView1->OnKeyDown = std::bind(&TMainForm::TreeView1KeyDown, this, _1, _2, _3);
    BookmarkButton->OnMouseDown = std::bind(&TMainForm::BookmarkButtonMouseDown, this, _1, _2, _3, _4, _5);
    BookmarkButton->OnMouseEnter = [this](TObject* s) { BookmarkButtonMouseEnter(s); };
    BookmarkButton->OnMouseLeave = [this](TObject* s) { BookmarkButtonMouseLeave(s); };
    BookmarkButton->OnMouseUp = std::bind(&TMainForm::BookmarkButtonMouseUp, this, _1, _2, _3, _4, _5);
    Image1->OnMouseDown = std::bind(&TMainForm::Image1MouseDown, this, _1, _2, _3, _4, _5);
    Image1->OnMouseUp = std::bind(&TMainForm::Image1MouseUp, this, _1, _2, _3, _4, _5);
    N26->OnClick = [this](TObject* s) { N26Click(s); };
    N27->OnClick = [this](TObject* s) { N27Click(s); };
    N29->OnClick = [this](TObject* s) { N29Click(s); };
    D1->OnClick = [this](TObject* s) { D1Click(s); };
    N3->OnClick = [this](TObject* s) { N3Click(s); };
}

bool TMainForm::OpenSelectedFavorite(const TTreeView* tree)
{
    const TTreeNode* node = tree->Selected();
    if (!node || node->ImageIndex() != kPageImage) return false;
    const std::string url = node->Data() ? *node->Data() : std::string();
    if (url.empty()) return false;
    // A bookmarklet works on the page the user sees, never on one of the
    // program's own.
    if (TWebBrowser::IsBookmarklet(url)) {
        TIEWindow* view = ActiveView();
        if (view && view->WebBrowser1.RunBookmarklet(url)) return true;
        Application().MessageBox(kNoPageForBookmarklet, Application().Title);
        return false;
    }
    Addressbar->SetText(url);
    CreateMDIChild(url);
    return true;
}

void TMainForm::HintOrganizeOnDelete(const TTreeView* tree)
{
    // The trees are only views: deleting is done in the organise dialog.
    if (tree->Selected()) Application().MessageBox(kOrganizeHint, Application().Title);
}

void TMainForm::TreeView1DblClick(TObject*) { OpenSelectedFavorite(TreeView1); }

void TMainForm::TreeView1KeyDown(TObject*, unsigned short& Key, TShiftState)
{
    if (Key == VK_RETURN)
        OpenSelectedFavorite(TreeView1);
    else if (Key == VK_DELETE)
        HintOrganizeOnDelete(TreeView1);
}

void TMainForm::AddToFavorites(TIEWindow* view)
{
    TShellUIHelper shell;
    const std::string title = view->WebBrowser1.LocationName();
    const std::string url = view->WebBrowser1.LocationURL();
    // An error ends the command here: the trees and the flag stay as they
    // are.
    shell.AddFavorite(url, title);
    FavoritesChanged = true;
    RefreshFavorites();
}

void TMainForm::N26Click(TObject*)
{
    if (TIEWindow* view = ActiveView(); CanAdd(view)) AddToFavorites(view);
}

void TMainForm::BookmarkButtonMouseDown(TObject*, TMouseButton, TShiftState Shift, int, int)
{
    BookmarkButton->ShowHighlight();
    if (!(Shift & ssLeft)) return;
    if (TIEWindow* view = ActiveView(); CanAdd(view)) RunDialogOfButton(*BookmarkButton, [&] { AddToFavorites(view); });
}

void TMainForm::BookmarkButtonMouseEnter(TObject*) { BookmarkButton->ShowHighlight(); }
void TMainForm::BookmarkButtonMouseLeave(TObject*) { BookmarkButton->ShowNormal(); }
void TMainForm::BookmarkButtonMouseUp(TObject*, TMouseButton, TShiftState, int, int) { BookmarkButton->ShowNormal(); }

void TMainForm::N27Click(TObject*)
{
    TShellUIHelper().ShowBrowserUI("OrganizeFavorites");
    // The watch would see the changes too, a moment later.
    RefreshFavorites();
}

void TMainForm::N29Click(TObject*)
{
    const bool show = !Panel2->Visible();
    Splitter1->SetVisible(show);
    Panel2->SetVisible(show);
    N29->SetChecked(Panel2->Visible());
}

void TMainForm::Image1MouseDown(TObject*, TMouseButton, TShiftState, int, int)
{
    Image1->Invalidate();
    Image1->LoadFromFile(ThemeDir + "/Bookmark/close2.bmp");
}

void TMainForm::Image1MouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    Splitter1->SetVisible(false);
    Panel2->SetVisible(false);
    N29->SetChecked(false);
    Image1->Invalidate();
    Image1->LoadFromFile(ThemeDir + "/Bookmark/close1.bmp");
}

void TMainForm::D1Click(TObject*)
{
    const bool show = !D1->Checked();
    D1->SetChecked(show);
    // A main window on its own, without the program's other windows, only
    // changes the mark.
    if (!BookmarkDlg) return;
    if (show)
        BookmarkDlg->Show();
    else
        BookmarkDlg->Close();
}

void TMainForm::N3Click(TObject*) { ShowInternetOptions(); }
