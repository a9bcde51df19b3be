/*
 * Assembles the borderless main window and connects its parts. The constructor makes the controls
 * and the menu, then FormCreate loads the favorites and the theme, adds the toolbar, binds events
 * to Navigation, Favorites and Frame, restores the saved place and attaches the tabs. Later steps
 * use pointers set by earlier ones, so their order matters. Address, title and status reach the
 * window through the Show methods. Closing asks the pages first, then asks about downloads, and
 * writes the settings last; the destructor cuts shared callbacks before the controls go.
 */
#include "app/MAIN.h"

#include "about/MakerSite.h"
#include "about/about.h"
#include "app/Settings.h"
#include "app/StartPage.h"
#include "app/ThemeColors.h"
#include "browsing/AddressCompletion.h"
#include "browsing/CHILDWIN.h"
#include "browsing/WriteTrouble.h"
#include "controls/ThemeFiles.h"
#include "platform/base/Error.h"
#include "platform/base/Iri.h"
#include "platform/base/StartTrace.h"
#include "platform/base/Text.h"
#include "platform/store/FileWatch.h"
#include "platform/store/SitePermissions.h"
#include "platform/vcl/Accessible.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ViewContainer.h"
#include "platform/vcl/WindowLock.h"
#include "platform/web/SiteIcons.h"
#include "platform/web/WebBrowserDownload.h"

// Set at the start of the constructor, so that code run while the window is being built can
// already reach it. The destructor clears it only if it still points to the window being
// destroyed.
TMainForm* MainForm = nullptr;

namespace {
constexpr const char* kQuitWithDownloads = "ダウンロード中のファイルがあります。終了しますか?";
constexpr const char* kNotSecure = "保護されていない通信";

TFont Bold(TColor color)
{
    TFont f;
    f.Bold = true;
    f.Color = color;
    return f;
}
}  // namespace

TMainForm::TMainForm(TComponent* owner) : TForm(owner)
{
    MainForm = this;
    SetCaption(kAppTitle);
    SetBorderStyle(TBorderStyle::bsNone);
    SetColor(clBlack);
    TransparentColor = true;
    // As in VCL, pixels of this colour are see-through, so nothing that should be visible may be
    // painted in fuchsia.
    TransparentColorValue = clFuchsia;
    // A default TWindowSetting supplies the built-in size. It holds until RestoreWindowPlace sets
    // the saved bounds, so positions that BuildLayout works out from Width() and Height() are
    // provisional, and LayOut sets them again.
    const TRect first = TWindowSetting{}.Bounds;
    SetBounds(first.Left, first.Top, first.Width(), first.Height());
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnClick = [this](TObject* s) { FormClick(s); };
    BuildLayout();
    BuildMenu();
    // Needs both calls above: it puts the toolbar on Panel4 and gives it PopupMenu2.
    FormCreate(this);
    using namespace std::placeholders;
    // Set after FormCreate, so size changes raised while the window is being built do not reach
    // Frame through these handlers.
    OnCanResize = std::bind(&TFrame::FormCanResize, &Frame, _1, _2, _3, _4);
    OnResize = std::bind(&TFrame::FormResize, &Frame, _1);
    OnSysCommand = std::bind(&TFrame::WMSyscommand, &Frame, _1, _2);
}

TMainForm::~TMainForm()
{
    // The tabs going now are no change to write.
    Session.reset();
    // From here down to the completion, everything shared that could still call into this window
    // is cut off. This must come before DestroyComponents, or a late status text or icon would
    // arrive at controls that are gone.
    TSiteIcons::Shared().Unlisten(this);
    StartPageIcons.disconnect();
    Application().OnMessage = nullptr;
    Application().OnActivate = nullptr;
    Application().OnEndSession = nullptr;
    TWebBrowserDownload::OnStatusTextChange = nullptr;
    WriteTrouble().OnStatus = nullptr;
    TWebBrowserDownload::OnStarted = nullptr;
    // It holds on to the address box.
    Navigation.SetCompletion(nullptr);
    AddressCompletion.reset();
    ClientArea->Forget();
    // The controls are destroyed here rather than left to the base class, whose destructor runs
    // only after this class's own members have gone: the handlers on the controls point to Frame,
    // Navigation and Favorites.
    DestroyComponents();
    if (MainForm == this) MainForm = nullptr;
}

// The aligned controls divide up the window: Panel4 and Panel1 at the top, Image7 at the bottom,
// Image5, Panel2 and Splitter1 from the left, Image6 at the right, and ClientArea in what remains.
// Label2, Label3 and the two edit boxes have no alignment; they are placed by hand here and again
// in LayOut.
void TMainForm::BuildLayout()
{
    using namespace std::placeholders;
    Panel4 = Create<TPanel>(this);
    Panel4->SetName("Panel4");
    Panel4->SetHeight(75);
    Panel4->SetColor(clBlack);
    Panel4->SetAlign(TAlign::alTop);
    Panel4->SetParent(this);
    Panel4->OnMouseMove = std::bind(&TFrame::Panel4MouseMove, &Frame, _1, _2, _3, _4);

    Panel1 = Create<TPanel>(this);
    Panel1->SetName("Panel1");
    Panel1->SetHeight(20);
    Panel1->SetAlign(TAlign::alTop);
    Panel1->SetParent(this);

    Image7 = Create<TImage>(this);
    Image7->SetName("Image7");
    Image7->SetHeight(25);
    Image7->Stretch = true;
    Image7->SetAlign(TAlign::alBottom);
    Image7->SetParent(this);
    Image7->OnMouseMove = std::bind(&TFrame::Image7MouseMove, &Frame, _1, _2, _3, _4);

    Image5 = Create<TImage>(this);
    Image5->SetName("Image5");
    Image5->SetWidth(2);
    Image5->Stretch = true;
    Image5->SetCursor(crSizeWE);
    Image5->SetAlign(TAlign::alLeft);
    Image5->SetParent(this);
    Image5->OnMouseMove = std::bind(&TFrame::Image5MouseMove, &Frame, _1, _2, _3, _4);

    Panel2 = Create<TPanel>(this);
    Panel2->SetName("Panel2");
    Panel2->SetWidth(TWindowSetting{}.PanelWidth);
    Panel2->SetAlign(TAlign::alLeft);
    Panel2->SetParent(this);

    Panel3 = Create<TPanel>(this);
    Panel3->SetName("Panel3");
    Panel3->SetHeight(18);
    Panel3->SetColor(clActiveCaption);
    Panel3->SetAlign(TAlign::alTop);
    Panel3->SetParent(Panel2);

    Label1 = Create<TLabel>(this);
    Label1->SetName("Label1");
    Label1->SetBounds(6, 2, 56, 13);
    Label1->SetFont(Bold(clGray));
    Label1->CenterVertically = true;
    Label1->SetCaption("お気に入り");
    Label1->SetParent(Panel3);

    Image1 = Create<TImage>(this);
    Image1->SetName("Image1");
    Image1->SetBounds(0, 0, 16, 18);
    Image1->Center = true;
    Image1->Transparent = true;
    Image1->SetAlign(TAlign::alRight);
    Image1->SetParent(Panel3);

    TreeView1 = Create<TTreeView>(this);
    TreeView1->SetName("TreeView1");
    TreeView1->SetFont(Bold(clGray));
    TreeView1->SetIndent(19);
    TreeView1->SetShowButtons(false);
    TreeView1->SetShowLines(false);
    TreeView1->SetAlign(TAlign::alClient);
    TreeView1->SetParent(Panel2);

    // Has the same alignment as Panel2 and is made after it, so it lies along the panel's edge and
    // a drag changes the panel's width.
    Splitter1 = Create<TSplitter>(this);
    Splitter1->SetName("Splitter1");
    Splitter1->SetWidth(1);
    Splitter1->SetAlign(TAlign::alLeft);
    Splitter1->SetParent(this);

    Image6 = Create<TImage>(this);
    Image6->SetName("Image6");
    Image6->SetWidth(2);
    Image6->Stretch = true;
    Image6->SetCursor(crSizeWE);
    Image6->SetAlign(TAlign::alRight);
    Image6->SetParent(this);
    Image6->OnMouseMove = std::bind(&TFrame::Image6MouseMove, &Frame, _1, _2, _3, _4);

    ClientArea = Create<TViewContainer>(this);
    ClientArea->SetName("ClientArea");
    ClientArea->SetAlign(TAlign::alClient);
    ClientArea->SetParent(this);

    Label2 = Create<TLabel>(this);
    Label2->SetName("Label2");
    TFont status;
    status.Color = clGray;
    Label2->SetFont(status);
    // The status comes from the pages: an "&" in a link is no mnemonic.
    Label2->ShowAccelChar = false;
    Label2->AutoSize = true;
    Label2->MaxWidth = 500;
    Label2->SetBounds(10, Height() - 22, 0, 13);
    Label2->SetParent(this);

    Label3 = Create<TLabel>(this);
    Label3->SetName("Label3");
    Label3->SetFont(Bold(clGray));
    Label3->ShowAccelChar = false;  // the page's title
    Label3->MinWidth = 200;
    Label3->SetBounds(0, 4, 300, 13);
    Label3->SetParent(this);
    Label3->OnMouseMove = std::bind(&TFrame::Label3MouseMove, &Frame, _1, _2, _3, _4);

    TFont editFont;
    Addressbar = Create<TEdit>(this);
    Addressbar->SetName("Addressbar");
    Addressbar->SetFont(editFont);
    // The 425 here, like the 123 for the search box and the 22 for the status label, appears again
    // in LayOut; a change to one has to be made in both places.
    Addressbar->SetBounds(248, 33, Width() - 425, 14);
    Addressbar->SetParent(this);
    Addressbar->SelectOnFocus = true;

    SearchBar = Create<TEdit>(this);
    SearchBar->SetName("SearchBar");
    SearchBar->SetFont(editFont);
    SearchBar->SetBounds(Width() - 123, 32, 80, 16);
    SearchBar->SetParent(this);
    Addressbar->OnKeyDown = std::bind(&TNavigation::AddressbarKeyDown, &Navigation, _1, _2, _3);
    // It shows addresses as people read them; a copy is the address itself.
    Addressbar->CopiedAs = UriOfIri;
    SearchBar->OnKeyDown = std::bind(&TNavigation::SearchBarKeyDown, &Navigation, _1, _2, _3);

    ImageList1 = Create<TImageList>(this, 16, 16);
    ImageList1->SetName("ImageList1");
    TreeView1->SetImages(ImageList1);

    Timer1 = Create<TTimer>(this);
    Timer1->SetName("Timer1");
    Timer1->Interval = 200;
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
}

void TMainForm::BuildMenu()
{
    PopupMenu2 = Create<TPopupMenu>(this);
    PopupMenu2->SetName("PopupMenu2");
    struct Item {
        TMenuItem** field;
        const char* name;
        TMenuItem** parent;  // null: the menu itself
        const char* caption;
    };
    // A parent must stand above its children, because the loop reads *it.parent while it adds the
    // child: the row of F2 fills in F2 before N20 asks for it. Items appear on screen in the order
    // of the rows.
    const Item items[] = {
        {&F2, "F2", nullptr, "ファイル(&F)"},
        {&N20, "N20", &F2, "新規タブを開く(&N)"},
        {&N21, "N21", &F2, "-"},
        {&X1, "X1", &F2, "終了(&X)"},
        {&N25, "N25", nullptr, "お気に入り(&B)"},
        {&N26, "N26", &N25, "お気に入りの追加(&A)"},
        {&N27, "N27", &N25, "お気に入りの整理(&E)"},
        {&I1, "I1", &N25, "お気に入りのインポート(&I)..."},
        {&E2, "E2", &N25, "お気に入りのエクスポート(&X)..."},
        {&N28, "N28", &N25, "-"},
        {&N29, "N29", &N25, "お気に入りパネルを表示(&S)"},
        {&D1, "D1", &N25, "お気に入りウィンドウの表示(&D)"},
        {&H1, "H1", nullptr, "履歴(&H)"},
        {&J1, "J1", nullptr, "ダウンロード(&D)"},
        {&E1, "E1", nullptr, "エンコード(&E)"},
        {&N17, "N17", nullptr, "テーマ(&T)"},
        {&N2, "N2", nullptr, "設定(&S)"},
        {&N3, "N3", &N2, "インターネットオプション(&O)"},
        {&N1, "N1", nullptr, "-"},
        {&N24, "N24", nullptr, "バージョン情報(&A)..."},
    };
    for (const Item& it : items) {
        TMenuItem* item = Create<TMenuItem>(this, it.caption);
        item->SetName(it.name);
        *it.field = item;
        if (it.parent)
            (*it.parent)->Add(item);
        else
            PopupMenu2->Add(item);
    }
    // These two add to E1 and N2, which the loop has just created. The content blocking items
    // therefore follow N3 in the settings submenu.
    BuildEncodingMenu();
    BuildContentBlockingMenu();
    // The theme list is filled when the menu first opens; until then the
    // submenu is there, empty.
    N17->Widget();
    PopupMenu2->OnPopup = [this](TObject* s) { PopupMenu2Popup(s); };
    N20->OnClick = [this](TObject* s) { Navigation.N20Click(s); };
    N24->OnClick = [this](TObject* s) { N24Click(s); };
    // Quit is the close button's close: settings are written on the way.
    X1->OnClick = [this](TObject*) { Close(); };
    N29->SetChecked(true);
    D1->SetCheckable(true);
    // As in VCL, the text before the bar is the short hint and the text after it the long one.
    N24->Hint = "バージョン情報|プログラムの情報，バージョン番号，および著作権を表示します";
}

// Runs one step and shows an Exception's message instead of passing it on, so a theme picture that
// cannot be read does not stop the steps after it. Other exception types still get through, and
// whatever the step had done before it threw stays done.
void TMainForm::Report(const std::function<void()>& step)
{
    try {
        step();
    } catch (const Exception& e) {
        Application().ShowException(e.Message());
    }
}

// ToolBarPanel owns and holds the item, so it must exist before the first call. The item is
// returned even when its picture fails to load; callers can bind handlers to it without a check.
TToolBarItem* TMainForm::MakeItem(int left, int top, int width, int height, const std::string& file)
{
    auto* item = Create<TToolBarItem>(ToolBarPanel);
    item->SetBounds(left, top, width, height);
    item->SetParent(ToolBarPanel);
    Report([&] { item->SetImageFile(ThemeDir + file); });
    return item;
}

TTextBar* TMainForm::MakeTextBar(int left, int top, int width, int height, const std::string& file)
{
    auto* bar = Create<TTextBar>(ToolBarPanel);
    bar->SetBounds(left, top, width, height);
    bar->SetParent(ToolBarPanel);
    Report([&] { bar->SetImageFile(ThemeDir + file); });
    return bar;
}

void TMainForm::FormCreate(TObject*)
{
    // Every page learns its permissions from the user's answers per site.
    TWebBrowser::PermissionAnswer = [](const std::string& origin, const std::string& permission) {
        return SitePermissions().Answer(origin, permission);
    };
    // Sorts the origins that have a kept answer about notifications: those with true go into the
    // first list, those with false into the second. An origin with no such answer appears in
    // neither.
    TWebBrowser::NotificationAnswers = [] {
        std::pair<std::vector<std::string>, std::vector<std::string>> answers;
        for (const auto& [origin, kept] : SitePermissions().All())
            if (const auto it = kept.find(PermissionName::Notifications); it != kept.end())
                (it->second ? answers.first : answers.second).push_back(origin);
        return answers;
    };
    Favorites.SetControls({TreeView1, Panel2, Splitter1, Image1, N29, D1, Addressbar});
    Favorites.OnTreeChanged = [this] { ShowFavoritesInStartPages(); };
    // Comes after SetControls and OnTreeChanged, so that loading finds its controls, and a tree
    // change it raises finds its handler.
    Favorites.LoadFavorites();
    TraceStartStep("favorites-read");

    // File names are joined straight onto ThemeDir throughout, with no separator added in between.
    ThemeDir = ThemeFolder(ReadThemeSetting());
    try {
        CheckThemeFolder(ThemeDir);
    } catch (const Exception& e) {
        // Told once; the bundled theme stands in for a theme that is gone.
        Application().ShowException(e.Message());
        // Settled before the first picture is loaded, so all the pictures below come from the same
        // folder. The default folder is not checked in its turn; a picture that fails to load from
        // it is reported on its own.
        ThemeDir = ThemeFolder(kDefaultTheme);
    }

    ToolBarPanel = Create<TToolBar>(Panel4, Label3);
    ToolBarPanel->SetAlign(TAlign::alClient);
    ToolBarPanel->SetParent(Panel4);
    Report([&] { ToolBarPanel->SetImageFile(ThemeDir + ThemeFile::ToolBar); });
    ToolBarPanel->SetPopupMenu(PopupMenu2);

    BackButton = MakeItem(30, 22, 34, 34, ThemeFile::BackButton);
    ForwardButton = MakeItem(84, 22, 34, 34, ThemeFile::ForwardButton);
    BookmarkButton = MakeItem(132, 28, 24, 24, ThemeFile::BookmarkButton);
    RenewButton = MakeItem(162, 28, 24, 24, ThemeFile::RenewButton);
    HomeButton = MakeItem(192, 28, 24, 24, ThemeFile::HomeButton);
    AddressBack = MakeTextBar(235, 29, 130, 21, ThemeFile::AddressBar);
    // The left positions of the search field and its icon are provisional too: LayOut moves them
    // according to the window's width, and has Frame place the caption buttons. The buttons on the
    // left keep the positions given here.
    SearchBack = MakeTextBar(680, 29, 121, 21, ThemeFile::SearchBar);
    SearchIcon = MakeItem(683, 31, 19, 15, ThemeFile::SearchBarIcon);
    MinimizeButton = MakeItem(672, 8, 18, 7, ThemeFile::CaptionButton);
    MaximizeButton = MakeItem(712, 8, 18, 7, ThemeFile::CaptionButton);
    CloseButton = MakeItem(744, 8, 18, 7, ThemeFile::CaptionButton);
    // What a screen reader calls the drawn controls that act, and the boxes.
    const std::pair<TControl*, const char*> buttonNames[] = {
        {BackButton, "戻る"},       {ForwardButton, "進む"},  {BookmarkButton, "お気に入りに追加"},
        {RenewButton, "更新"},      {HomeButton, "ホーム"},   {MinimizeButton, "最小化"},
        {MaximizeButton, "最大化"}, {CloseButton, "閉じる"}, {Image1, "お気に入りを閉じる"},
    };
    for (const auto& [control, name] : buttonNames) SetAccessible(*control, TAccessibleRole::PushButton, name);
    SetAccessibleName(*Addressbar, "アドレス");
    SetAccessibleName(*SearchBar, "検索");
    // The bind methods dereference the buttons made above, so they cannot run any earlier.
    BindNavigationHandlers();
    BindFavoritesHandlers();
    BindHistoryHandlers();
    BindDownloadHandlers();
    BindFrameHandlers();
    FollowOptions();

    Report([&] { LoadThemeColors(ThemeDir); });

    Frame.FrameSizing = false;
    Navigation.CanGoBack = false;
    Navigation.CanGoForward = false;

    Report([&] { Image5->LoadFromFile(ThemeDir + ThemeFile::SideBar); });
    Report([&] { Image6->LoadFromFile(ThemeDir + ThemeFile::SideBar); });
    Report([&] { Image7->LoadFromFile(ThemeDir + ThemeFile::FootBar); });
    Report([&] { Image1->LoadFromFile(ThemeDir + ThemeFile::PanelClose); });

    // The window has no menu bar, and every control draws double-buffered
    // on this platform.

    Label2->SetLeft(10);
    // The order counts: LayOut works from the width that RestoreWindowPlace has just set, and
    // MatchEditColors samples the drawn fields once they have their new widths.
    RestoreWindowPlace();
    LayOut();
    MatchEditColors();
    ShowSiteIcons();

    BindApplicationHooks();

    Report([&] { BookmarkBitmap.LoadFromFile(ThemeDir + ThemeFile::FavoritesRoot); });
    Report([&] { FolderBitmap.LoadFromFile(ThemeDir + ThemeFile::FavoritesFolder); });
    Report([&] { PageBitmap.LoadFromFile(ThemeDir + ThemeFile::FavoritesPage); });

    TabStrip = Create<TTabBar>(Panel1);
    TabStrip->SetAlign(TAlign::alClient);
    TabStrip->SetParent(Panel1);
    Report([&] { TabStrip->SetImageFile(ThemeDir + ThemeFile::TabBar); });
    TabStrip->OnNewTab = [this](TObject* s) { Navigation.N20Click(s); };

    // Added in this order, the root, folder and page pictures get the indexes 0, 1 and 2. Tree
    // nodes name their pictures by index, so another order would swap the icons.
    for (TBitmap* bitmap : {&BookmarkBitmap, &FolderBitmap, &PageBitmap}) {
        Report([&] { ImageList1->Add(*bitmap); });
        *bitmap = TBitmap();
    }

    // Drops whatever the start-up steps did to the flag; changes count from here on.
    Favorites.FavoritesChanged = false;
    ThemeMenuFilled = false;

    // Takes the strip made just above and the ClientArea made by BuildLayout, so it has to follow
    // both.
    Tabs.Attach(*TabStrip, *ClientArea);
    TraceStartStep("theme-decoded");
}

void TMainForm::BindNavigationHandlers()
{
    using namespace std::placeholders;
    // The list goes by position, and the four buttons share one type: two of them swapped would
    // still compile, and Navigation would then act on the wrong button.
    Navigation.SetControls({BackButton, ForwardButton, RenewButton, HomeButton, Addressbar, SearchBar});
    // Binds a pair of hover handlers to a button. The button keeps a plain pointer to Navigation,
    // which therefore has to outlive it; the destructor sees to that by destroying the controls
    // first.
    const auto bind = [this](TToolBarItem* button, void (TNavigation::*enter)(TObject*),
                             void (TNavigation::*leave)(TObject*)) {
        button->OnMouseEnter = std::bind(enter, &Navigation, _1);
        button->OnMouseLeave = std::bind(leave, &Navigation, _1);
    };
    bind(BackButton, &TNavigation::BackButtonMouseEnter, &TNavigation::BackButtonMouseLeave);
    bind(ForwardButton, &TNavigation::ForwardButtonMouseEnter, &TNavigation::ForwardButtonMouseLeave);
    bind(RenewButton, &TNavigation::RenewButtonMouseEnter, &TNavigation::RenewButtonMouseLeave);
    bind(HomeButton, &TNavigation::HomeButtonMouseEnter, &TNavigation::HomeButtonMouseLeave);
    BackButton->OnMouseDown = std::bind(&TNavigation::BackButtonMouseDown, &Navigation, _1, _2, _3, _4, _5);
    ForwardButton->OnMouseDown = std::bind(&TNavigation::ForwardButtonMouseDown, &Navigation, _1, _2, _3, _4, _5);
    RenewButton->OnMouseDown = std::bind(&TNavigation::RenewButtonMouseDown, &Navigation, _1, _2, _3, _4, _5);
    RenewButton->OnMouseUp = std::bind(&TNavigation::RenewButtonMouseUp, &Navigation, _1, _2, _3, _4, _5);
    HomeButton->OnMouseDown = std::bind(&TNavigation::HomeButtonMouseDown, &Navigation, _1, _2, _3, _4, _5);
    HomeButton->OnMouseUp = std::bind(&TNavigation::HomeButtonMouseUp, &Navigation, _1, _2, _3, _4, _5);
}

void TMainForm::BindFavoritesHandlers()
{
    using namespace std::placeholders;
    TreeView1->OnDblClick = std::bind(&TFavoritesPanel::TreeView1DblClick, &Favorites, _1);
    TreeView1->OnKeyDown = std::bind(&TFavoritesPanel::TreeView1KeyDown, &Favorites, _1, _2, _3);
    BookmarkButton->OnMouseDown = std::bind(&TFavoritesPanel::BookmarkButtonMouseDown, &Favorites, _1, _2, _3, _4, _5);
    BookmarkButton->OnMouseEnter = std::bind(&TFavoritesPanel::BookmarkButtonMouseEnter, &Favorites, _1);
    BookmarkButton->OnMouseLeave = std::bind(&TFavoritesPanel::BookmarkButtonMouseLeave, &Favorites, _1);
    BookmarkButton->OnMouseUp = std::bind(&TFavoritesPanel::BookmarkButtonMouseUp, &Favorites, _1, _2, _3, _4, _5);
    Image1->OnMouseDown = std::bind(&TFavoritesPanel::Image1MouseDown, &Favorites, _1, _2, _3, _4, _5);
    Image1->OnMouseUp = std::bind(&TFavoritesPanel::Image1MouseUp, &Favorites, _1, _2, _3, _4, _5);
    // Pairs menu items with methods of the favorites panel. N3 is among them although it sits in
    // the settings submenu: Favorites handles the Internet options as well.
    const std::pair<TMenuItem*, void (TFavoritesPanel::*)(TObject*)> commands[] = {
        {N26, &TFavoritesPanel::N26Click}, {N27, &TFavoritesPanel::N27Click},
        {I1, &TFavoritesPanel::ImportClick}, {E2, &TFavoritesPanel::ExportClick}, {N29, &TFavoritesPanel::N29Click},
        {D1, &TFavoritesPanel::D1Click},   {N3, &TFavoritesPanel::N3Click},
    };
    for (const auto& [item, handler] : commands) item->OnClick = std::bind(handler, &Favorites, _1);
}

void TMainForm::BindFrameHandlers()
{
    using namespace std::placeholders;
    Frame.SetCaptionButtons(MinimizeButton, MaximizeButton, CloseButton);
    ToolBarPanel->OnMouseMove = std::bind(&TFrame::ToolBarMouseMove, &Frame, _1, _2, _3, _4);
    ToolBarPanel->OnMouseDown = std::bind(&TFrame::ToolBarMouseDown, &Frame, _1, _2, _3, _4, _5);
    // The three buttons share one enter and one leave handler, which can tell them apart by the
    // sender passed as _1. Presses go to a handler of their own for each button.
    for (TToolBarItem* button : {MinimizeButton, MaximizeButton, CloseButton}) {
        button->OnMouseEnter = std::bind(&TFrame::CaptionButtonMouseEnter, &Frame, _1);
        button->OnMouseLeave = std::bind(&TFrame::CaptionButtonMouseLeave, &Frame, _1);
    }
    MinimizeButton->OnMouseDown = std::bind(&TFrame::MinimizeButtonMouseDown, &Frame, _1, _2, _3, _4, _5);
    MinimizeButton->OnMouseUp = std::bind(&TFrame::MinimizeButtonMouseUp, &Frame, _1, _2, _3, _4, _5);
    MaximizeButton->OnMouseDown = std::bind(&TFrame::MaximizeButtonMouseDown, &Frame, _1, _2, _3, _4, _5);
    CloseButton->OnMouseDown = std::bind(&TFrame::CloseButtonMouseDown, &Frame, _1, _2, _3, _4, _5);
}

// Freezes the drawing of the active page and starts Timer1, whose tick after about 200 ms lifts
// the lock even if nobody calls UnlockView. After an earlier UnlockView the tick merely unlocks
// once more. Without an active tab nothing is locked and no timer starts.
void TMainForm::LockView()
{
    TIEWindow* view = ActiveView();
    if (!view) return;
    LockWindowUpdate(view->WebBrowser1.Widget());
    Timer1->SetEnabled(true);
}

void TMainForm::UnlockView() { UnlockWindowUpdate(); }

// Places what has no alignment of its own. In a window 800 wide the address field is 400 wide and
// runs from 235 to 635, with the edit box inside it from 248 to 623; the search field starts at
// 650, its icon at 655 and its edit box at 677.
void TMainForm::LayOut()
{
    const int W = Width(), H = Height();
    Addressbar->SetWidth(W - 425);
    AddressBack->SetWidth(W - 400);
    SearchBar->SetLeft(W - 123);
    SearchBack->SetLeft(W - 150);
    SearchIcon->SetLeft(W - 145);
    Frame.PlaceCaptionButtons();
    Label2->SetTop(H - 22);
    Label3->SetLeft(CenteredTitleLeft());
}

// Up to a length of 50 the title starts half that many pixels left of the middle; beyond that,
// half the label's width counts. In a window 800 wide, a length of 20 gives 400 - 10 = 390, while
// a longer title in a label 300 wide gives 400 - 150 = 250.
int TMainForm::CenteredTitleLeft() const
{
    const int n = AnsiLength(Label3->Caption());
    if (n <= 50) return Width() / 2 - n / 2;
    return Width() / 2 - Label3->Width() / 2;
}

std::string TMainForm::AddressShown(const std::string& url) const
{
    // The start page's address is the program's own: its box is left empty
    // for the address the user types.
    return IsStartPage(url) ? std::string() : IriForDisplay(url);
}

void TMainForm::ShowAddress(const std::string& url)
{
    // No address of a page that is nowhere yet (the start page, a blank
    // tab, a view still without a page) takes what the user is typing: the
    // box has the focus from the tab's first frame on, before its page
    // arrives.
    const bool nowhere = AddressShown(url).empty() || url == "about:blank";
    // All three conditions must hold for the typed text to stay. A page with a real address
    // replaces it even in the middle of typing, and so does an empty address once the box has lost
    // the focus or its text is unmodified.
    if (nowhere && Addressbar->Modified() && Addressbar->Entry().has_focus()) return;
    Addressbar->SetText(AddressShown(url));
}

void TMainForm::ShowStatus(const std::string& text) { Label2->SetCaption(text); }

void TMainForm::ShowNotSecure(bool notSecure)
{
    // In the box itself, where the user looks before typing a password; the
    // theme's drawing around it stays.
    Gtk::Entry& box = Addressbar->Entry();
    if (!notSecure) {
        box.unset_icon(Gtk::ENTRY_ICON_PRIMARY);
        return;
    }
    box.set_icon_from_icon_name("dialog-warning-symbolic", Gtk::ENTRY_ICON_PRIMARY);
    box.set_icon_tooltip_text(kNotSecure, Gtk::ENTRY_ICON_PRIMARY);
}

void TMainForm::ShowPageTitle(const std::string& text, TTitlePlacement placement)
{
    Label3->SetCaption(text);
    // A changed short title is placed by its whole byte count, unlike the
    // centring on activation.
    const int n = AnsiLength(text);
    // With a width of 800 and a length of 20, a change puts the title at 400 - 20 = 380, where
    // CenteredTitleLeft would give 390.
    if (placement == TTitlePlacement::Change && n <= 50)
        Label3->SetLeft(Width() / 2 - n);
    else
        Label3->SetLeft(CenteredTitleLeft());
    RedrawPageTitle();
}

// The toolbar paints the title itself and takes the text and position from Label3, so both must be
// set before this is called.
void TMainForm::RedrawPageTitle()
{
    ToolBarPanel->Invalidate();
    ToolBarPanel->DrawTitle(Label3->Caption(), Label3->Left());
}

void TMainForm::ShowNoPage()
{
    Navigation.CanGoBack = false;
    Navigation.CanGoForward = false;
    // Set directly rather than through ShowAddress, which could keep text the user is typing.
    Addressbar->SetText("");
    ShowNotSecure(false);
    Label3->SetCaption("");
    Label2->SetCaption("");
}

void TMainForm::MatchEditColors()
{
    // The edit boxes take the colour of the drawn field they lie on, with
    // text that stays readable on it.
    for (auto [edit, back] : {std::pair{Addressbar, AddressBack}, std::pair{SearchBar, SearchBack}}) {
        // Painted first, so that the pixel read next comes from the field at its present size and
        // in its present theme. If painting fails, the message is shown and the colour is taken
        // from whatever the canvas holds.
        Report([&] { back->Repaint(); });
        // The middle of the field stands for the whole of it: for the search field, 121 by 21,
        // that is the pixel at (60, 10).
        const TColor c = back->Canvas().Pixel(back->Width() / 2, back->Height() / 2);
        const TEditColors colors = EditColorsOn(c);
        edit->SetColors(c, colors.text);
        edit->SetSelectionColors(colors.selection, colors.selectionText);
    }
}

void TMainForm::RestoreWindowPlace()
{
    const TWindowSetting saved = ReadWindowSetting();
    const TRect b = OntoScreen(saved.Bounds);
    SetBounds(b.Left, b.Top, b.Width(), b.Height());
    // The panel keeps a width the splitter could have given it.
    const int min = Splitter1->MinSize, max = Width() - Splitter1->MinSize;
    // Measured against the window width set just above. With a MinSize of 30, say, and a window
    // 800 wide, widths from 30 to 770 are kept; 0 or 900 is replaced by the default width, not
    // moved to the nearest limit.
    const bool fits = min <= saved.PanelWidth && saved.PanelWidth <= max;
    Panel2->SetWidth(fits ? saved.PanelWidth : TWindowSetting{}.PanelWidth);
    // Shown maximised at once; the bounds above are those it restores to.
    if (saved.Maximized) Maximize();
}

// The counterpart of RestoreWindowPlace. It takes the restored bounds instead of the present ones,
// so a window closed while maximised still remembers the size it goes back to.
TWindowSetting TMainForm::WindowPlace() const
{
    TWindowSetting place;
    place.Bounds = RestoredBounds();
    place.Maximized = ShownMaximized();
    place.PanelWidth = Panel2->Width();
    return place;
}

void TMainForm::FormClose(TObject*, TCloseAction& Action)
{
    // A page that asks before it is left is asked first, unless the session
    // ends; the window closes once every such page has agreed.
    if (pagesAsked_ != PagesAsked::Agreed && !Application().EndingSession() && Tabs.AnyPageMayAsk()) {
        // The answers arrive later through the callback, so this close is called off for now. A
        // further close while the pages are still being asked stops at the next line and does not
        // ask them twice.
        Action = TCloseAction::caNone;
        if (pagesAsked_ == PagesAsked::Asking) return;
        pagesAsked_ = PagesAsked::Asking;
        // On agreement, Close enters FormClose again, and the Agreed state carries it past this
        // block. The state then returns to No, so if the user keeps the window open because of a
        // download, the next close asks the pages afresh.
        Tabs.AskToCloseAll([this](bool close) {
            pagesAsked_ = close ? PagesAsked::Agreed : PagesAsked::No;
            if (close) Close();
            pagesAsked_ = PagesAsked::No;
        });
        return;
    }
    // Quitting ends the downloads on their way: only when the user says so,
    // unless the session ends, which waits for no answer.
    if (TWebBrowserDownload::Running() > 0) {
        if (!Application().EndingSession() && !Application().Confirm(kQuitWithDownloads, Application().Title)) {
            Action = TCloseAction::caNone;
            return;
        }
        // Reached when the user has agreed or the session is ending. No later step sets caNone, so
        // downloads are not cancelled for a window that then stays open.
        TWebBrowserDownload::CancelAll();
    }
    try {
        // The theme's name comes from ThemeDir, the folder in use. If FormCreate had to fall back
        // to the default theme and no other was chosen since, the default is what gets written.
        WriteSettings(ThemeName(ThemeDir), WindowPlace());
    } catch (const Exception& e) {
        // The window still closes; the old file stays whole.
        Application().ShowException(e.Message());
    }
    // The tabs last, marked as closed cleanly.
    if (Session) Report([&] { Session->WriteClean(); });
}

void TMainForm::N24Click(TObject*)
{
    if (AboutBox) AboutBox->ShowModal();
}

void TMainForm::Timer1Timer(TObject*)
{
    UnlockWindowUpdate();
    // One tick is enough for each lock; the timer rests until LockView starts it again.
    Timer1->SetEnabled(false);
}
