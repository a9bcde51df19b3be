#pragma once
// The main window: a borderless frame drawn from the current theme, holding
// the toolbar, tab strip, favorites panel, view area and footer. It makes
// every control and binds each control's events to the one that handles
// them: the frame (controls/), the navigation controls (browsing/) and the
// favorites (favorites/) are objects of their own, which reach the window
// only through the host interfaces it implements here. Each group of its
// own handlers below names the file that defines it.
//
// The window's parts keep the names its design gives them:
//
//   name           on screen                                      built in
//   Panel4         the toolbar's band at the top, 75 px            BuildLayout
//   ToolBarPanel   the toolbar drawn in it (ToolBar.bmp)           FormCreate
//   BackButton ... CloseButton, AddressBack, SearchBack, SearchIcon
//                  the toolbar's buttons and the boxes' backs      FormCreate
//   Label3         the page's title on the toolbar                 BuildLayout
//   Addressbar     the address box                                 BuildLayout
//   SearchBar      the web-search box                              BuildLayout
//   Panel1         the tab strip's band, 20 px                     BuildLayout
//   TabStrip       the tab strip drawn in it (TabBar.bmp)          FormCreate
//   Panel2         the favorites panel, at the left                BuildLayout
//   Panel3         its title row                                   BuildLayout
//   Label1         "お気に入り" in that row                         BuildLayout
//   Image1         the panel's close button                        BuildLayout
//   TreeView1      the panel's favorites tree                      BuildLayout
//   ImageList1     that tree's icons (root, folder, page)          BuildLayout, filled from the theme
//   Splitter1      between the panel and the pages                 BuildLayout
//   ClientArea     where the pages are shown                       BuildLayout
//   Image5, Image6 the 2 px side bars, left and right              BuildLayout
//   Image7         the footer, 25 px                               BuildLayout
//   Label2         the status line in the footer                   BuildLayout
//   Timer1         ends the view's drawing lock (LockView)         BuildLayout
//   PopupMenu2     the command menu (right click on the toolbar)   BuildMenu, with its items:
//     F2 ファイル: N20 新規タブを開く, N21 -, X1 終了
//     N25 お気に入り: N26 追加, N27 整理, N28 -, N29 パネルを表示, D1 ウィンドウの表示
//     H1 履歴, E1 エンコード (BuildEncodingMenu), N17 テーマ (filled when the
//     menu first opens), N2 設定: N3 インターネットオプション, N1 -,
//     N24 バージョン情報
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ProgramNames.h"
#include "app/Settings.h"
#include "browsing/History.h"
#include "browsing/Navigation.h"
#include "browsing/TabList.h"
#include "browsing/TabSession.h"
#include "browsing/ViewHost.h"
#include "controls/Frame.h"
#include "controls/TabBar.h"
#include "controls/TextBar.h"
#include "controls/ToolBar.h"
#include "controls/ToolBarItem.h"
#include "favorites/FavoritesPanel.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Image.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Splitter.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/TreeView.h"
#include "platform/web/NetworkProxy.h"

class TTab;
class TIEWindow;
class TViewContainer;
class TAboutBox;
class TAddressCompletion;
class THistoryWindow;
class TFileWatch;
class TDownloadsWindow;

class TMainForm : public TForm, public IViewHost, public IFrameHost {
public:
    // Builds the window's own controls, then runs FormCreate.
    explicit TMainForm(TComponent* owner);
    ~TMainForm() override;

    // Controls of the window's layout.
    TPanel* Panel4;
    TPanel* Panel1;
    TImage* Image7;
    TImage* Image5;
    TPanel* Panel2;
    TPanel* Panel3;
    TLabel* Label1;
    TImage* Image1;
    TTreeView* TreeView1;
    TSplitter* Splitter1;
    TImage* Image6;
    TViewContainer* ClientArea;  // where the views live
    TLabel* Label2;
    TLabel* Label3;
    TEdit* Addressbar;
    TEdit* SearchBar;
    TImageList* ImageList1;
    TTimer* Timer1;
    TPopupMenu* PopupMenu2;
    TMenuItem *F2, *N20, *N21, *X1, *N25, *N26, *N27, *N28, *N29, *D1, *H1, *N17, *N2, *N3, *N1, *N24;
    // ダウンロード(&D): the downloads window.
    TMenuItem* J1;
    // お気に入りのインポート... and お気に入りのエクスポート...
    TMenuItem *I1, *E2;
    // The encoding submenu: 自動選択, then the encodings a page can be shown in.
    TMenuItem* E1;
    // Content blocking, on or off, and off for the active page's site.
    TMenuItem *A1, *N30;

    // Scratch bitmaps, used only while ImageList1 is filled.
    TBitmap BookmarkBitmap, FolderBitmap, PageBitmap;
    // Scratch for the colour value being converted.
    std::string ColorText;

    TToolBarItem* BackButton = nullptr;
    TToolBarItem* ForwardButton = nullptr;
    TToolBarItem* BookmarkButton = nullptr;
    TToolBarItem* RenewButton = nullptr;
    TToolBarItem* HomeButton = nullptr;
    TTextBar* AddressBack = nullptr;
    TTextBar* SearchBack = nullptr;
    TToolBarItem* SearchIcon = nullptr;
    TToolBarItem* MinimizeButton = nullptr;
    TToolBarItem* MaximizeButton = nullptr;
    TToolBarItem* CloseButton = nullptr;
    TTabBar* TabStrip = nullptr;
    TToolBar* ToolBarPanel = nullptr;
    std::string ThemeDir;
    bool ThemeMenuFilled = false;
    TColor TabTextColor = 0;
    TColor TabBgTextColor = 0;
    // The theme's "[Icons] Show": whether sites' icons show.
    bool ShowsSiteIcons = true;

    // The open tabs and views, and the only code that opens and closes
    // them; TabList, ViewList and TabCount read its fields.
    TTabList Tabs{*this, *this};
    const std::vector<TTab*>& TabList = Tabs.Tabs();
    const std::vector<TIEWindow*>& ViewList = Tabs.Views();
    const int& TabCount = Tabs.Count();
    // The about box, once the program's start has made it (N24 shows it);
    // the program destroys it and clears this.
    TAboutBox* AboutBox = nullptr;
    // The open tabs kept between runs, while the program's start keeps
    // them; its last write comes with the close.
    std::unique_ptr<TTabSession> Session;

    // The user's history (HistoryFile()), opened when first needed: the views
    // record their pages in it, the address box completes from it, the
    // history window shows it.
    THistory History{HistoryFile()};
    THistory& PageHistory() override { return History; }

    // The handlers of the window's parts, by the object that owns them.
    // The frame: moving and resizing by the toolbar, the side bars and the
    // footer, the caption buttons, the window's sizing and system commands
    // (controls/Frame.cpp).
    TFrame Frame{*this, this};
    // Back, forward, refresh, home, the address and search boxes and the
    // new-tab command (browsing/Navigation.cpp).
    TNavigation Navigation{Tabs, *this};
    // The favorites panel's tree and the favorites commands
    // (favorites/FavoritesCommands.cpp, favorites/FavoritesLoader.cpp).
    TFavoritesPanel Favorites{Tabs, ThemeDir, kOptionsProgram};

    // ---- app/MAIN.cpp ----
    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Timer1Timer(TObject* Sender);
    // Shows the about box.
    void N24Click(TObject* Sender);

    // The window's place and the favorites panel's width, as the last run
    // left them in setting.ini: taken before the window first shows, and
    // written back at close with the theme.
    void RestoreWindowPlace();
    TWindowSetting WindowPlace() const;
    // Where the title starts so that it sits in the middle of the toolbar.
    int CenteredTitleLeft() const;

    // The tab list's operations for the window's commands.
    TIEWindow* CreateMDIChild(const std::string& URL) { return Tabs.CreateMDIChild(URL); }
    int GetTabCount() const { return Tabs.GetTabCount(); }
    void CloseOtherTabs(int KeepIndex) { Tabs.CloseOtherTabs(KeepIndex); }
    // The view the user works in, or null.
    TIEWindow* ActiveView() const { return Tabs.ActiveView(); }

    // What the views and tabs show in the window.
    void ShowAddress(const std::string& url) override;
    std::string AddressShown(const std::string& url) const override;
    void ShowStatus(const std::string& text) override;
    void ShowNotSecure(bool notSecure) override;
    void SetCanGoBack(bool can) override { Navigation.CanGoBack = can; }
    void SetCanGoForward(bool can) override { Navigation.CanGoForward = can; }
    void ShowPageTitle(const std::string& text, TTitlePlacement placement) override;
    void RedrawPageTitle() override;
    void ShowNoPage() override;
    std::string TabThemeDir() const override { return ThemeDir; }
    TColor TabTitleColor(bool selected) const override { return selected ? TabTextColor : TabBgTextColor; }
    bool TabShowsSiteIcon() const override { return ShowsSiteIcons; }
    TColor LoadingMarkColor() const override;
    // Shows sites' icons in the lists of pages, or none, as the theme says.
    void ShowSiteIcons();
    // The start pages take the icons that came, a moment after they came.
    sigc::connection StartPageIcons;
    void AddToFavorites(TIEWindow* view) override { Favorites.AddToFavorites(view); }

    // What the frame asks of the window.
    int FrameWidth() const override { return Width(); }
    int FrameHeight() const override { return Height(); }
    void FrameCommand(unsigned command, int X, int Y) override { SendSysCommand(command, X, Y); }
    // Holds the active view's page, and has Timer1 release it.
    void LockView() override;
    void UnlockView() override;
    // Places the controls that follow the window's width and height.
    void LayOut() override;

    // ---- app/HistoryCommands.cpp ----
    // The history: completion in the address box, from the favorites and
    // the history, and the history window.
    std::unique_ptr<TAddressCompletion> AddressCompletion;
    THistoryWindow* HistoryWindow = nullptr;  // made when first shown
    void H1Click(TObject* Sender);

    // ---- app/DownloadCommands.cpp ----
    // The downloads window, and what starting a download shows (the
    // window, or a short notice, as the Internet options say).
    TDownloadsWindow* DownloadsWindow = nullptr;  // made when first shown
    void J1Click(TObject* Sender);
    void ShowDownloads();
    void DownloadStarted(int id);

    // ---- app/OptionsFollow.cpp ----
    // What the Internet options set reaches the running window at once: the
    // options write the registry, which the window watches.
    std::unique_ptr<TFileWatch> OptionsWatch;
    // The proxy the shared web context was last given; the engine's own
    // default (the desktop's settings) before.
    TNetworkProxy AppliedProxy;
    // Takes every followed setting as the registry has it now.
    void ApplyOptions();

    // ---- app/ThemeColors.cpp ----
    // Reads "<dir>/theme.ini" and applies its six colours.
    void LoadThemeColors(const std::string& dir);
    // Each colour key of "theme.ini", in reading order, with the colour it
    // sets.
    struct ThemeColorTarget {
        const char* key;
        std::function<TColor()> get;
        std::function<void(TColor)> set;
    };
    std::vector<ThemeColorTarget> ThemeColorTargets();

    // ---- app/ThemeSwitch.cpp ----
    // The command menu lists the theme folders on its first opening;
    // choosing one redraws the window in it.
    void PopupMenu2Popup(TObject* Sender);
    void ThemeClick(TObject* Sender);
    // Switches every bitmap and colour, the open tabs and start pages
    // included, to the theme folder `dir` ("resources/<name>"). A switch
    // that fails tells the user and puts the previous theme back whole.
    void ApplyTheme(const std::string& dir);

    // ---- app/EncodingMenu.cpp ----
    // The encoding menu: shows the active tab's encoding (and 自動選択 while
    // the tab has no choice of the user's) checked; a choice goes to the
    // active tab's page alone.
    void ShowEncodingChecks();
    void EncodingClick(TObject* Sender);

    // ---- app/ContentBlockingMenu.cpp ----
    // 広告をブロック is checked while blocking is on; このサイトではブロックしない
    // while the active page's site is one it is off on, and usable only on
    // a web page (or our own page in place of one) while blocking is on.
    // Either choice reloads the active page.
    void ShowContentBlockingChecks();
    void A1Click(TObject* Sender);
    void N30Click(TObject* Sender);

    // ---- app/StartPage.cpp ----
    // The open start pages show the side panel's Favorites as they are now.
    void ShowFavoritesInStartPages();

    // ---- app/MessageRouting.cpp ----
    void AppMessages(GdkEvent* Msg, bool& Handled);
    void AppActiveMessages(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClick(TObject* Sender);
    // Hands activation to another top-level window of this program.
    void SetForeWnd(Gtk::Window& target);

    // The window's keys, wherever its focus is; a page has the first say
    // over the keys pressed in it.
    struct KeyCommand {
        TShortcut key;
        void (TMainForm::*run)();
    };
    static const std::vector<KeyCommand>& KeyCommands();
    // The command of `event`'s key, or null.
    static const KeyCommand* KeyCommandOf(const GdkEventKey& event);
    // Runs the command of `event`'s key, unless the input method of the
    // focus (which may be null) takes the key; false when no command has it.
    bool RunKeyCommand(GdkEventKey* event, GtkWidget* focus);
    // Runs the active page's command of a key pressed outside the page
    // (reload, back, forward, find, zoom, print), under the same rule;
    // false when the key is no page command or there is no page. The edit
    // boxes keep their editing keys, and Esc, which no page command takes.
    bool RunPageCommand(GdkEventKey* event, GtkWidget* focus);
    // A window key pressed in the page: offered to the page first, for a
    // short time only; run at once while the page does not answer.
    bool OfferKeyToPage(GdkEventKey* event, GtkWidget* focus);
    // A key the page left, rising to the view area.
    bool PageLeftKey(GdkEventKey* event);
    void NewTabByKey();
    void CloseActiveTab();
    void ReopenClosedTab();
    void NextTab();
    void PreviousTab();
    void AddFavoriteByKey();
    void ShowHistoryByKey();
    void ToggleFavoritesPanel();
    // The command menu, below the toolbar's left end, for the keyboard.
    void ShowCommandMenu();
    // The address box with its text selected, ready to be typed over.
    void FocusAddressbar();

private:
    // app/MAIN.cpp
    // Where a close of the window stands with the pages that ask first.
    enum class PagesAsked { No, Asking, Agreed };
    PagesAsked pagesAsked_ = PagesAsked::No;
    void BuildLayout();
    void BuildMenu();
    TToolBarItem* MakeItem(int left, int top, int width, int height, const std::string& file);
    TTextBar* MakeTextBar(int left, int top, int width, int height, const std::string& file);
    // Shows a start-up failure in the error box and goes on with the next step.
    void Report(const std::function<void()>& step);
    void MatchEditColors();
    void BindNavigationHandlers();
    void BindFavoritesHandlers();
    void BindFrameHandlers();

    // app/HistoryCommands.cpp
    void BindHistoryHandlers();

    // app/EncodingMenu.cpp
    void BuildEncodingMenu();

    // app/ContentBlockingMenu.cpp
    void BuildContentBlockingMenu();

    // app/OptionsFollow.cpp
    void FollowOptions();

    // app/DownloadCommands.cpp
    void BindDownloadHandlers();

    // app/MessageRouting.cpp
    void BindApplicationHooks();
    // Activates the tab `step` places from the active one, round the ends.
    void SwitchTab(int step);
    // The window key offered to the page, while the page has not answered
    // (alive as long as the question to the page); and the last key whose
    // command ran without the page's answer, should the page hand it back.
    std::weak_ptr<TKeyPress> offeredKey_;
    void (TMainForm::*offeredRun_)() = nullptr;  // the offered key's command
    TKeyPress overdueKey_;

    // app/ThemeSwitch.cpp
    struct ThemeState;
    void AddThemeItem(const std::string& name);
    // The self-drawn controls with the file each takes on a switch, in the
    // order a switch gives them.
    std::vector<std::pair<TImgDrawPanel*, const char*>> SwitchedPanels() const;
    ThemeState SaveTheme();
    void RestoreTheme(const ThemeState& state);
};

extern TMainForm* MainForm;
