// Theme switching at run time: the command menu's theme list and the switch
// of every skin bitmap and colour, the open tabs and start pages included.
#include "app/MAIN.h"
#include "app/StartPage.h"
#include "browsing/AddressCompletion.h"
#include "browsing/CHILDWIN.h"
#include "browsing/HistoryWindow.h"
#include "browsing/Tab.h"
#include "controls/ThemeFiles.h"
#include "favorites/BookMark.h"
#include "platform/base/Error.h"
#include "platform/store/DirSearch.h"
#include "platform/vcl/Application.h"
#include "platform/web/SiteIcons.h"

// Everything a switch changes, as it was before: what puts the previous
// theme back when a switch fails part way.
struct TMainForm::ThemeState {
    std::string themeDir;
    std::vector<TColor> colors;  // in the order of ThemeColorTargets
    bool showsSiteIcons = true;
    std::vector<std::pair<TImage*, TBitmap>> pictures;
    std::vector<TBitmap> favoritesImages;
    std::vector<std::pair<TImgDrawPanel*, std::string>> panelFiles;
    struct Tab {
        TTab* tab;
        std::string imageFile;
    };
    std::vector<Tab> tabs;
};

void TMainForm::PopupMenu2Popup(TObject*)
{
    ShowEncodingChecks();
    ShowContentBlockingChecks();
    if (ThemeMenuFilled) return;
    // Set first: a folder that cannot be listed stops the listing for the
    // rest of the run.
    ThemeMenuFilled = true;
    TDirSearch search;
    TSearchRec rec;
    if (!search.First(ThemeFolder("*.*"), faDirectory, rec)) return;
    do {
        const bool folder = (rec.Attr & faDirectory) && !(rec.Attr & (faHidden | faSysFile));
        if (folder && rec.Name != "." && rec.Name != "..") AddThemeItem(rec.Name);
    } while (search.Next(rec));
}

void TMainForm::AddThemeItem(const std::string& name)
{
    // The folder's name is the item's name among the window's components,
    // so it must be an identifier no other component has; the platform's
    // naming refuses it otherwise.
    TMenuItem* item = Create<TMenuItem>(this, name);
    try {
        item->SetName(name);
    } catch (const Exception&) {
        DestroyComponent(item);
        throw;
    }
    item->OnClick = [this](TObject* s) { ThemeClick(s); };
    N17->Add(item);
}

void TMainForm::ThemeClick(TObject* Sender)
{
    ApplyTheme(ThemeFolder(static_cast<TComponent*>(Sender)->Name()));
}

std::vector<std::pair<TImgDrawPanel*, const char*>> TMainForm::SwitchedPanels() const
{
    return {
        {ToolBarPanel, ThemeFile::ToolBarOnSwitch},
        {BackButton, ThemeFile::BackButton},
        {ForwardButton, ThemeFile::ForwardButton},
        {BookmarkButton, ThemeFile::BookmarkButton},
        {RenewButton, ThemeFile::RenewButton},
        {HomeButton, ThemeFile::HomeButton},
        {AddressBack, ThemeFile::AddressBar},
        {SearchBack, ThemeFile::SearchBar},
        {SearchIcon, ThemeFile::SearchBarIcon},
        {MinimizeButton, ThemeFile::CaptionButton},
        {MaximizeButton, ThemeFile::CaptionButton},
        {CloseButton, ThemeFile::CaptionButton},
        {TabStrip, ThemeFile::TabBar},
    };
}

void TMainForm::ApplyTheme(const std::string& dir)
{
    const ThemeState before = SaveTheme();
    try {
        LoadThemeColors(dir);
        ThemeDir = dir;

        for (TImage* image : {Image1, Image5, Image6, Image7}) image->Invalidate();
        Image5->LoadFromFile(dir + ThemeFile::SideBar);
        Image6->LoadFromFile(dir + ThemeFile::SideBar);
        Image7->LoadFromFile(dir + ThemeFile::FootBar);
        Image1->LoadFromFile(dir + ThemeFile::PanelClose);

        BookmarkBitmap.LoadFromFile(dir + ThemeFile::FavoritesRoot);
        FolderBitmap.LoadFromFile(dir + ThemeFile::FavoritesFolder);
        PageBitmap.LoadFromFile(dir + ThemeFile::FavoritesPage);
        ImageList1->Clear();
        for (TBitmap* bitmap : {&BookmarkBitmap, &FolderBitmap, &PageBitmap}) {
            ImageList1->Add(*bitmap);
            *bitmap = TBitmap();
        }

        for (const auto& [panel, file] : SwitchedPanels()) panel->SetImageFile(dir + file);

        for (int i = 0; i < TabCount; ++i) {
            TTab* tab = TabList[i];
            tab->SetImageFile(dir + ThemeFile::Tab);
            tab->PaintBackground();
            tab->ShowTitle();
        }

        ToolBarPanel->DrawTitle(Label3->Caption(), Label3->Left());
        MatchEditColors();
        ShowSiteIcons();
    } catch (const Exception& e) {
        // Our choice: a broken theme never leaves a half-drawn window, nor
        // a name that the settings file would keep.
        Application().ShowException(e.Message());
        RestoreTheme(before);
        return;
    }
    // The start page is made in the theme's colours at each load.
    for (int i = 0; i < TabCount; ++i)
        if (IsStartPage(ViewList[i]->WebBrowser1.LocationURL())) ViewList[i]->WebBrowser1.Refresh();
}

TColor TMainForm::LoadingMarkColor() const { return Label3->Font().Color; }

void TMainForm::ShowSiteIcons()
{
    TTreeView::SiteIconFinder find;
    if (ShowsSiteIcons) find = [](const std::string& url) { return TSiteIcons::Shared().Find(url); };
    TSiteIcons::Shared().Unlisten(this);
    if (ShowsSiteIcons)
        TSiteIcons::Shared().Listen(this, [this](const std::string&) {
            TreeView1->RedrawSiteIcons();
            if (Favorites.BookmarkDlg) Favorites.BookmarkDlg->TreeView1->RedrawSiteIcons();
            if (AddressCompletion) AddressCompletion->List().RedrawIcons();
            if (HistoryWindow) HistoryWindow->RedrawIcons();
            if (!StartPageIcons.connected())
                StartPageIcons = Glib::signal_timeout().connect([this] {
                    ShowFavoritesInStartPages();
                    return false;
                }, 300);
        });
    TreeView1->SetSiteIcons(find);
    if (Favorites.BookmarkDlg) Favorites.BookmarkDlg->TreeView1->SetSiteIcons(find);
    if (AddressCompletion) AddressCompletion->List().SetIcons(find);
    if (HistoryWindow) HistoryWindow->SetIcons(find);
}

TMainForm::ThemeState TMainForm::SaveTheme()
{
    ThemeState state;
    state.themeDir = ThemeDir;
    state.showsSiteIcons = ShowsSiteIcons;
    for (const ThemeColorTarget& target : ThemeColorTargets())
        state.colors.push_back(target.get());
    for (TImage* image : {Image1, Image5, Image6, Image7}) state.pictures.emplace_back(image, image->Picture());
    for (int i = 0; i < ImageList1->Count(); ++i) {
        TBitmap cell;
        cell.Assign(ImageList1->Get(i));
        state.favoritesImages.push_back(cell);
    }
    for (const auto& [panel, file] : SwitchedPanels()) state.panelFiles.emplace_back(panel, panel->ImageFile());
    for (int i = 0; i < TabCount; ++i)
        state.tabs.push_back({TabList[i], TabList[i]->ImageFile()});
    return state;
}

void TMainForm::RestoreTheme(const ThemeState& state)
{
    ThemeDir = state.themeDir;
    const std::vector<ThemeColorTarget> targets = ThemeColorTargets();
    for (size_t i = 0; i < targets.size(); ++i) targets[i].set(state.colors[i]);
    ShowsSiteIcons = state.showsSiteIcons;
    ShowSiteIcons();
    for (const auto& [image, picture] : state.pictures) image->SetPicture(picture);
    for (TBitmap* bitmap : {&BookmarkBitmap, &FolderBitmap, &PageBitmap}) *bitmap = TBitmap();
    ImageList1->Clear();
    for (const TBitmap& cell : state.favoritesImages) ImageList1->Add(cell);

    // Only what the switch reached is drawn again, from the files it
    // showed before (a repaint draws the toolbar's title too); a file of
    // the old theme that has gone since is told.
    for (const auto& [panel, file] : state.panelFiles)
        if (panel->ImageFile() != file) Report([&] { panel->SetImageFile(file); });
    for (const ThemeState::Tab& saved : state.tabs) {
        TTab* tab = saved.tab;
        // It asks the window's ThemeDir, which is the old one again.
        if (tab->ImageFile() == saved.imageFile) continue;
        tab->SetImageFile(saved.imageFile);
        Report([&] {
            tab->PaintBackground();
            tab->ShowTitle();
        });
    }
}
