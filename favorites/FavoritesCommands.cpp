// The favorites side panel and the favorites commands of the main window:
// opening a page from the tree, adding the current page, organising, showing
// and hiding the panel and the favorites window, the Internet options, and
// the favorites' pages that the address box completes from.
#include <gtkmm/filechooserdialog.h>

#include "browsing/CHILDWIN.h"
#include "browsing/TabList.h"
#include "controls/CompletionList.h"
#include "controls/ThemeFiles.h"
#include "controls/ToolBarItem.h"
#include "favorites/BookMark.h"
#include "favorites/BookmarkTransfer.h"
#include "favorites/FavoritesPanel.h"
#include "platform/store/InternetOptions.h"
#include "platform/store/ShellUIHelper.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Image.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/Splitter.h"
#include "platform/vcl/TreeView.h"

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

std::vector<TCompletionRow> TFavoritesPanel::FavoritePages() const
{
    std::vector<TCompletionRow> pages;
    for (int i = 0; i < c_.tree->Items().TopCount(); ++i) AddPages(*c_.tree->Items().Top(i), pages);
    return pages;
}

TFavoritesPanel::TFavoritesPanel(TTabList& tabs, const std::string& themeDir, std::string optionsProgram)
    : tabs_(tabs), themeDir_(themeDir), optionsProgram_(std::move(optionsProgram))
{
}

void TFavoritesPanel::SetControls(const Controls& controls) { c_ = controls; }

bool TFavoritesPanel::OpenSelectedFavorite(const TTreeView* tree)
{
    const TTreeNode* node = tree->Selected();
    if (!node || node->ImageIndex() != kPageImage) return false;
    const std::string url = node->Data() ? *node->Data() : std::string();
    if (url.empty()) return false;
    // A bookmarklet works on the page the user sees, never on one of the
    // program's own.
    if (TWebBrowser::IsBookmarklet(url)) {
        TIEWindow* view = tabs_.ActiveView();
        if (view && view->WebBrowser1.RunBookmarklet(url)) return true;
        Application().MessageBox(kNoPageForBookmarklet, Application().Title);
        return false;
    }
    c_.address->SetText(url);
    tabs_.CreateMDIChild(url);
    return true;
}

void TFavoritesPanel::HintOrganizeOnDelete(const TTreeView* tree)
{
    // The trees are only views: deleting is done in the organise dialog.
    if (tree->Selected()) Application().MessageBox(kOrganizeHint, Application().Title);
}

void TFavoritesPanel::TreeView1DblClick(TObject*) { OpenSelectedFavorite(c_.tree); }

void TFavoritesPanel::TreeView1KeyDown(TObject*, unsigned short& Key, TShiftState)
{
    if (Key == VK_RETURN)
        OpenSelectedFavorite(c_.tree);
    else if (Key == VK_DELETE)
        HintOrganizeOnDelete(c_.tree);
}

void TFavoritesPanel::AddToFavorites(TIEWindow* view)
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

void TFavoritesPanel::N26Click(TObject*)
{
    if (TIEWindow* view = tabs_.ActiveView(); CanAdd(view)) AddToFavorites(view);
}

namespace {
TToolBarItem* Button(TObject* Sender) { return static_cast<TToolBarItem*>(Sender); }
}  // namespace

void TFavoritesPanel::BookmarkButtonMouseDown(TObject* Sender, TMouseButton, TShiftState Shift, int, int)
{
    Button(Sender)->ShowHighlight();
    if (!(Shift & ssLeft)) return;
    if (TIEWindow* view = tabs_.ActiveView(); CanAdd(view))
        Button(Sender)->RunDialogOfPress([&] { AddToFavorites(view); });
}

void TFavoritesPanel::BookmarkButtonMouseEnter(TObject* Sender) { Button(Sender)->ShowHighlight(); }
void TFavoritesPanel::BookmarkButtonMouseLeave(TObject* Sender) { Button(Sender)->ShowNormal(); }
void TFavoritesPanel::BookmarkButtonMouseUp(TObject* Sender, TMouseButton, TShiftState, int, int)
{
    Button(Sender)->ShowNormal();
}

void TFavoritesPanel::N27Click(TObject*)
{
    TShellUIHelper().ShowBrowserUI("OrganizeFavorites");
    // The watch would see the changes too, a moment later.
    RefreshFavorites();
}

namespace {

std::string ChooseBookmarkFile(bool save)
{
    if (TFavoritesPanel::ChooseFileSink) return TFavoritesPanel::ChooseFileSink(save);
    Gtk::FileChooserDialog dialog(save ? "お気に入りのエクスポート" : "お気に入りのインポート",
                                  save ? Gtk::FILE_CHOOSER_ACTION_SAVE : Gtk::FILE_CHOOSER_ACTION_OPEN);
    dialog.add_button("キャンセル", Gtk::RESPONSE_CANCEL);
    dialog.add_button(save ? "保存" : "開く", Gtk::RESPONSE_ACCEPT);
    dialog.set_default_response(Gtk::RESPONSE_ACCEPT);
    if (save) {
        dialog.set_current_name("bookmarks.html");
        dialog.set_do_overwrite_confirmation(true);
    }
    auto html = Gtk::FileFilter::create();
    html->set_name("ブックマーク ファイル (*.html, *.htm)");
    html->add_pattern("*.html");
    html->add_pattern("*.htm");
    html->add_pattern("*.HTML");
    html->add_pattern("*.HTM");
    dialog.add_filter(html);
    auto all = Gtk::FileFilter::create();
    all->set_name("すべてのファイル");
    all->add_pattern("*");
    dialog.add_filter(all);
    return dialog.run() == Gtk::RESPONSE_ACCEPT ? dialog.get_filename() : std::string();
}

}  // namespace

void TFavoritesPanel::ImportClick(TObject*)
{
    const std::string file = ChooseBookmarkFile(false);
    if (file.empty()) return;
    const std::string told = ImportBookmarks(file);
    // The watch would see the new entries too, a moment later.
    RefreshFavorites();
    Application().MessageBox(told, Application().Title);
}

void TFavoritesPanel::ExportClick(TObject*)
{
    const std::string file = ChooseBookmarkFile(true);
    if (!file.empty()) Application().MessageBox(ExportBookmarks(file), Application().Title);
}

void TFavoritesPanel::N29Click(TObject*)
{
    const bool show = !c_.panel->Visible();
    c_.splitter->SetVisible(show);
    c_.panel->SetVisible(show);
    c_.showPanel->SetChecked(c_.panel->Visible());
}

void TFavoritesPanel::Image1MouseDown(TObject*, TMouseButton, TShiftState, int, int)
{
    c_.close->Invalidate();
    c_.close->LoadFromFile(themeDir_ + ThemeFile::PanelClosePressed);
}

void TFavoritesPanel::Image1MouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    c_.splitter->SetVisible(false);
    c_.panel->SetVisible(false);
    c_.showPanel->SetChecked(false);
    c_.close->Invalidate();
    c_.close->LoadFromFile(themeDir_ + ThemeFile::PanelClose);
}

void TFavoritesPanel::D1Click(TObject*)
{
    const bool show = !c_.showWindow->Checked();
    c_.showWindow->SetChecked(show);
    // A main window on its own, without the program's other windows, only
    // changes the mark.
    if (!BookmarkDlg) return;
    if (show)
        BookmarkDlg->Show();
    else
        BookmarkDlg->Close();
}

bool TFavoritesPanel::TakeFavoritesChanged() { return std::exchange(FavoritesChanged, false); }

void TFavoritesPanel::FavoritesWindowLeft() { c_.showWindow->SetChecked(false); }

void TFavoritesPanel::N3Click(TObject*) { ShowInternetOptions(optionsProgram_); }
