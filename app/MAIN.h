#pragma once
// The main window: a borderless frame drawn from the current theme, holding
// the toolbar, tab strip, favorites panel, view area and footer, and every
// piece of state the rest of the program shares.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Settings.h"
#include "browsing/TabList.h"
#include "browsing/TabSession.h"
#include "browsing/ViewHost.h"
#include "controls/TabBar.h"
#include "controls/TextBar.h"
#include "controls/ToolBar.h"
#include "controls/ToolBarItem.h"
#include "platform/Edit.h"
#include "platform/FavoritesFolderWatch.h"
#include "platform/Form.h"
#include "platform/Image.h"
#include "platform/ImageList.h"
#include "platform/Keyboard.h"
#include "platform/Label.h"
#include "platform/Menus.h"
#include "platform/Splitter.h"
#include "platform/Timer.h"
#include "platform/TreeView.h"

class TTab;
class TIEWindow;
class TViewContainer;
class TAddressCompletion;
class THistoryWindow;
struct TCompletionRow;

class TMainForm : public TForm, public IViewHost {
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
    // The encoding submenu: 自動選択, then the encodings a page can be shown in.
    TMenuItem* E1;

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
    bool CanGoBack = false;
    bool CanGoForward = false;
    bool FavoritesChanged = false;
    bool FrameSizing = false;
    TColor TabTextColor = 0;
    TColor TabBgTextColor = 0;
    // The open tabs and views, and the only code that opens and closes
    // them; TabList, ViewList and TabCount read its fields.
    TTabList Tabs{*this, *this};
    const std::vector<TTab*>& TabList = Tabs.Tabs();
    const std::vector<TIEWindow*>& ViewList = Tabs.Views();
    const int& TabCount = Tabs.Count();
    // The open tabs kept between runs, while the program's start keeps
    // them; its last write comes with the close.
    std::unique_ptr<TTabSession> Session;
    TTabBar* TabStrip = nullptr;
    TToolBar* ToolBarPanel = nullptr;
    std::string ThemeDir;
    bool ThemeMenuFilled = false;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Timer1Timer(TObject* Sender);

    // The window's place and the favorites panel's width, as the last run
    // left them in setting.ini: taken before the window first shows, and
    // written back at close with the theme.
    void RestoreWindowPlace();
    TWindowSetting WindowPlace() const;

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

    // Theme switching: the command menu lists the theme folders on its
    // first opening; choosing one redraws the window in it.
    void PopupMenu2Popup(TObject* Sender);
    void ThemeClick(TObject* Sender);
    // The encoding menu: shows the active tab's encoding (and 自動選択 while
    // the tab has no choice of the user's) checked; a choice goes to the
    // active tab's page alone.
    void ShowEncodingChecks();
    void EncodingClick(TObject* Sender);
    // Switches every bitmap and colour, the open tabs and start pages
    // included, to the theme folder `dir` ("resources/<name>"). A switch
    // that fails tells the user and puts the previous theme back whole.
    void ApplyTheme(const std::string& dir);
    // Places the controls that follow the window's width and height.
    void ApplyWidthLayout();
    // Where the title starts so that it sits in the middle of the toolbar.
    int CenteredTitleLeft() const;

    // Fills TreeView1 with the Favorites folder.
    void LoadFavorites();
    // Adds the root "お気に入り" to `tree` with the Favorites folder below it;
    // null when the user's shell folders are not set up.
    TTreeNode* AddFavoritesRoot(TTreeView* tree);
    // Appends the entries of the folder at `path` below `parent`, in the
    // order the folder lists them, recursing into sub-folders.
    void ScanFavoritesFolder(TTreeNode* parent, const std::string& path);
    // Brings `tree` up to date with the Favorites folder, read afresh: an
    // empty tree is filled as AddFavoritesRoot fills it; a filled one
    // changes only where the folder has changed, and keeps its expanded
    // folders, its selection and its scroll place.
    void UpdateFavoritesTree(TTreeView* tree);
    // Reads the Favorites folder once and brings every view of it up to
    // date: the side panel's tree, the favorites window's and the start
    // pages' lists. Runs after every add, and a moment after any change to
    // the folder or its location (FavoritesWatch).
    void RefreshFavorites();
    // Every reading of the whole Favorites folder names what to watch.
    std::unique_ptr<TFavoritesFolderWatch> FavoritesWatch;
    // The open start pages show the side panel's Favorites as they are now.
    void ShowFavoritesInStartPages();

    // The tab list's operations for the window's commands.
    TIEWindow* CreateMDIChild(const std::string& URL) { return Tabs.CreateMDIChild(URL); }
    int GetTabCount() const { return Tabs.GetTabCount(); }
    void CloseOtherTabs(int KeepIndex) { Tabs.CloseOtherTabs(KeepIndex); }
    // The view the user works in, or null.
    TIEWindow* ActiveView() const { return Tabs.ActiveView(); }

    // What the views and tabs show in the window.
    void ShowAddress(const std::string& url) override;
    // What the address box shows for the page at `url`.
    static std::string AddressShown(const std::string& url);
    void ShowStatus(const std::string& text) override;
    void SetCanGoBack(bool can) override { CanGoBack = can; }
    void SetCanGoForward(bool can) override { CanGoForward = can; }
    void ShowPageTitle(const std::string& text, TTitlePlacement placement) override;
    void RedrawPageTitle() override;
    void ShowNoPage() override;
    std::string TabThemeDir() const override { return ThemeDir; }
    TColor TabTitleColor(bool selected) const override { return selected ? TabTextColor : TabBgTextColor; }

    // The frame: moving and resizing by the toolbar, the side bars and the
    // footer, the caption buttons and the system commands.
    void ToolBarMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void ToolBarMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Panel4MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Image5MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Image6MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Image7MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Label3MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void MaximizeButtonMouseDown(TObject* Sender);
    void FormCanResize(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize);
    void FormResize(TObject* Sender);
    void WMSyscommand(unsigned command, bool& Handled);

    // Message routing.
    void AppMessages(GdkEvent* Msg, bool& Handled);
    void AppActiveMessages(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClick(TObject* Sender);
    // Hands activation to another top-level window, of this program or any.
    void SetForeWnd(Gtk::Window& target);
    void SetForeWnd(TWindowHandle target);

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
    // The address box with its text selected, ready to be typed over.
    void FocusAddressbar();

    // Navigation controls.
    void BackButtonMouseEnter(TObject* Sender);
    void BackButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void BackButtonMouseLeave(TObject* Sender);
    void ForwardButtonMouseEnter(TObject* Sender);
    void ForwardButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ForwardButtonMouseLeave(TObject* Sender);
    void RenewButtonMouseEnter(TObject* Sender);
    void RenewButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void RenewButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void RenewButtonMouseLeave(TObject* Sender);
    void HomeButtonMouseEnter(TObject* Sender);
    void HomeButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void HomeButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void HomeButtonMouseLeave(TObject* Sender);
    void AddressbarKeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift);
    void SearchBarKeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift);
    void N20Click(TObject* Sender);
    // Shows the about box.
    void N24Click(TObject* Sender);

    // Asks the shell to add the view's page to the favorites, then reloads
    // the side panel's tree.
    void AddToFavorites(TIEWindow* view) override;

    // The favorites panel and commands.
    void TreeView1DblClick(TObject* Sender);
    void TreeView1KeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift);
    void N26Click(TObject* Sender);
    void BookmarkButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void BookmarkButtonMouseEnter(TObject* Sender);
    void BookmarkButtonMouseLeave(TObject* Sender);
    void BookmarkButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void N27Click(TObject* Sender);
    void N29Click(TObject* Sender);
    void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Image1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void D1Click(TObject* Sender);
    void N3Click(TObject* Sender);
    // The history: completion in the address box, and the history window.
    std::unique_ptr<TAddressCompletion> AddressCompletion;
    THistoryWindow* HistoryWindow = nullptr;  // made when first shown
    void H1Click(TObject* Sender);
    // The pages of the side panel's favorites tree, in its order.
    std::vector<TCompletionRow> FavoritePages() const;

    // Opens the page selected in a favorites tree in a new tab, its URL in
    // the address box; false, opening nothing, for no selection, the root,
    // a folder or a page without a URL.
    bool OpenSelectedFavorite(const TTreeView* tree);
    // Delete on a favorites tree with a node selected: tells the user that
    // deleting is done in the organise dialog, and deletes nothing.
    void HintOrganizeOnDelete(const TTreeView* tree);

private:
    void BuildLayout();
    void BuildMenu();
    void BuildEncodingMenu();
    TToolBarItem* MakeItem(int left, int top, int width, int height, const std::string& file);
    TTextBar* MakeTextBar(int left, int top, int width, int height, const std::string& file);
    // Shows a start-up failure in the error box and goes on with the next step.
    void Report(const std::function<void()>& step);
    // Runs a command of `button`'s press that opens a modal dialog. The
    // button's release and the pointer's leaving go to the dialog, so the
    // button is put back to normal once the dialog has closed, whatever the
    // command ran into.
    static void RunDialogOfButton(TToolBarItem& button, const std::function<void()>& command);
    void MatchEditColors();
    void BindNavigationHandlers();
    void BindFavoritesHandlers();
    void BindHistoryHandlers();
    void BindFrameHandlers();
    // The toolbar and Panel4 share their rules.
    void TopAreaMouseMove(TControl* area, TShiftState Shift, int X, int Y);
    // A side bar: with the left button held it resizes by its edge.
    void SideBarMouseMove(TShiftState Shift, unsigned command, int X, int Y);
    // Releases the capture and has the window manager run a move or resize.
    void StartFrameCommand(unsigned command, bool sizing, int X, int Y);
    // The pointer crossed the frame without the left button.
    void PointerOverFrame();
    void BindApplicationHooks();
    // Activates the tab `step` places from the active one, round the ends.
    void SwitchTab(int step);
    // The window key offered to the page, while the page has not answered
    // (alive as long as the question to the page); and the last key whose
    // command ran without the page's answer, should the page hand it back.
    std::weak_ptr<TKeyPress> offeredKey_;
    TKeyPress overdueKey_;

    // Theme switching.
    struct ThemeState;
    void AddThemeItem(const std::string& name);
    // The self-drawn controls with the file each takes on a switch, in the
    // order a switch gives them.
    std::vector<std::pair<TImgDrawPanel*, const char*>> SwitchedPanels() const;
    ThemeState SaveTheme();
    void RestoreTheme(const ThemeState& state);
};

extern TMainForm* MainForm;

// The program's title, the application's and the main window's.
inline constexpr const char* kAppTitle = "Vornix";
