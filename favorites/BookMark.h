#pragma once
// The favorites window: a small black, semi-transparent, borderless window
// with rounded corners that shows its own copy of the favorites tree apart
// from the main window, and stays above the main window as its tool window.
// Created hidden at start-up; shown and hidden from the main window's menu,
// it fades in, follows the Favorites folder as it changes, moves when
// dragged almost anywhere, resizes through its own edge zones, opens a page
// in a new tab on double-click or Enter (and stays open), and hides with
// its "×".
//
//   name        on screen                                     built in
//   Panel1      the title row, "お気に入り"                    BuildLayout
//   Label1      the "×" at its right, which hides the window   BuildLayout
//   TreeView1   the favorites tree                            BuildLayout
//   Panel2      the row at the bottom                         BuildLayout
//   Timer1      starts the fade-in a moment after a show      BuildLayout
//   FadeTimer   steps the fade-in                             BuildLayout
#include "platform/vcl/FadeIn.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/TreeView.h"

class IFavoritesHost;

class TBookmarkDlg : public TForm {
public:
    // Builds the window, hidden, over the favorites it shows, then runs
    // FormCreate.
    TBookmarkDlg(TComponent* owner, IFavoritesHost& favorites);
    ~TBookmarkDlg() override;

    TPanel* Panel1;
    TLabel* Label1;
    TTreeView* TreeView1;
    TPanel* Panel2;
    TTimer* Timer1;
    // Steps the fade-in once Timer1 has started it: 0, 10, ..., 200.
    TFadeIn* FadeTimer;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Panel1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Panel2MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Label1Click(TObject* Sender);
    void Label1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Timer1Timer(TObject* Sender);
    void TreeView1DblClick(TObject* Sender);
    void TreeView1KeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift);
    void TreeView1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);

    // Fills the window's tree with the Favorites folder under its own root,
    // or brings it up to date.
    void ReadFavorites();

    // The opacity when fully shown.
    static constexpr int kShownAlpha = 200;

private:
    void BuildLayout();
    // The rounded window region for the window's present size.
    void SetRoundRegion();
    // Opens the tree's selected page; the window stays, its command is
    // unchecked.
    void OpenSelected();
    IFavoritesHost& favorites_;
};
