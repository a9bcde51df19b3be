#include "favorites/BookMark.h"

#include <functional>

#include "controls/HitZones.h"
#include "favorites/FavoritesHost.h"
#include "platform/vcl/Application.h"

namespace {
using namespace hitzones;

// Tahoma's part is played by DejaVu Sans; Japanese text falls back to a
// font that has it.
constexpr const char* kTextFont = "DejaVu Sans";
// "ＭＳ Ｐゴシック" as the desktop has it.
constexpr const char* kCloseFont = "IPAPGothic";
// Point sizes at the screen's 96 dots per inch, as pixel heights.
constexpr int k8Point = -11;
constexpr int k12Point = -16;
constexpr int kCornerEllipse = 15;

TFont Font(const char* name, int height, bool bold)
{
    TFont f;
    f.Name = name;
    f.Height = height;
    f.Bold = bold;
    f.Color = clWhite;
    return f;
}

// The zones of each part of the window. X and Y are the pointer's place in
// the part; W and H what each table is written against (see the handlers).
// The cursor zones differ from the drag zones on purpose.

// The window's own surface: W and H are the window's.
constexpr CommandZone kFormDrag[] = {
    {{L(0), L(5), L(0), L(10)}, kTopLeft},
    {{R(-10), R(0), L(0), L(10)}, kTopRight},
    {Cols(R(-10), R(0)), kRight},
    {Cols(L(0), L(5)), kLeft},
    {Rows(L(0), L(5)), kTop},
    {Rows(R(-5), R(0)), kBottom},
    {kAnywhere, kMove},
};
constexpr CursorZone kFormCursors[] = {
    {{L(0), L(5), L(0), L(5)}, crSizeNWSE},
    {{R(-20), R(0), L(0), L(5)}, crSizeNESW},
    {Cols(R(-10), R(0)), crSizeWE},
    {Cols(L(0), L(5)), crSizeWE},
    {Rows(L(0), L(5)), crSizeNS},
    {Rows(R(-5), R(0)), crSizeNS},
};

// The title strip: W and H are the window's; its vertical cursor band at
// the window's last 10 rows has no drag.
constexpr CommandZone kPanel1Drag[] = {
    {{L(0), L(5), L(0), L(10)}, kTopLeft},
    {{R(-10), R(0), L(0), L(10)}, kTopRight},
    {Cols(R(-10), R(0)), kRight},
    {Cols(L(0), L(5)), kLeft},
    {Rows(L(0), L(10)), kTop},
    {kAnywhere, kMove},
};
constexpr CursorZone kPanel1Cursors[] = {
    {{L(0), L(5), L(0), L(10)}, crSizeNWSE},
    {{R(-20), R(0), L(0), L(10)}, crSizeNESW},
    {Cols(R(-10), R(0)), crSizeWE},
    {Cols(L(0), L(5)), crSizeWE},
    {Rows(L(0), L(10)), crSizeNS},
    {Rows(R(-10), R(0)), crSizeNS},
};

// "×": W is the label's width. Elsewhere nothing is sent, so that releasing
// the button there still counts as a click.
constexpr CommandZone kLabel1Drag[] = {
    {{R(-5), R(0), L(0), L(5)}, kTopRight},
    {Cols(R(-5), R(0)), kRight},
    {Rows(L(0), L(5)), kTop},
};
constexpr CursorZone kLabel1Cursors[] = {
    {{R(-5), R(0), L(0), L(5)}, crSizeNESW},
    {Cols(R(-5), R(0)), crSizeWE},
    {Rows(L(0), L(5)), crSizeNS},
    {kAnywhere, crDefault},
};

// The tree: W is the window's. Anywhere inside it a drag moves the window.
constexpr CommandZone kTreeDrag[] = {
    {Cols(R(-5), R(0)), kRight},
    {Cols(L(0), L(5)), kLeft},
    {kAnywhere, kMove},
};
constexpr CursorZone kTreeCursors[] = {
    {Cols(R(-10), R(0)), crSizeWE},
    {Cols(L(0), L(5)), crSizeWE},
    {kAnywhere, crDefault},
};

// The bottom strip: W is the window's width, H the strip's height. The
// bottom-left corner shows the top-right diagonal, the bottom-right the
// top-left one.
constexpr CommandZone kPanel2Drag[] = {
    {{L(0), L(5), R(-10), R(0)}, kBottomLeft},
    {{R(-10), R(0), R(-10), R(0)}, kBottomRight},
    {Cols(R(-10), R(0)), kRight},
    {Cols(L(0), L(5)), kLeft},
    {Rows(R(-10), R(0)), kBottom},
    {kAnywhere, kMove},
};
constexpr CursorZone kPanel2Cursors[] = {
    {{L(0), L(5), R(-10), R(0)}, crSizeNESW},
    {{R(-20), R(0), R(-10), R(0)}, crSizeNWSE},
    {Cols(R(-10), R(0)), crSizeWE},
    {Cols(L(0), L(5)), crSizeWE},
    {Rows(R(-5), R(0)), crSizeNS},
};

// What every part does with a move: with the left button held the window
// manager takes over as the drag table says; then the cursor follows the
// cursor table, left as it is where no row holds the pointer.
template <std::size_t N, std::size_t M>
void ZoneMouseMove(TForm& form, TControl* part, const CommandZone (&drag)[N], const CursorZone (&cursors)[M],
                   TShiftState Shift, int X, int Y, int W, int H)
{
    if (Shift & ssLeft) {
        ReleaseCapture();
        if (const CommandZone* row = FirstMatch(drag, X, Y, W, H)) form.SendSysCommand(row->command, X, Y);
    } else {
        ResetCursor(part);
    }
    if (const CursorZone* row = FirstMatch(cursors, X, Y, W, H)) part->SetCursor(row->cursor);
}
}  // namespace

TBookmarkDlg::TBookmarkDlg(TComponent* owner, IFavoritesHost& favorites) : TForm(owner), favorites_(favorites)
{
    SetCaption("ダイアログ");
    SetBorderStyle(TBorderStyle::bsNone);
    SetColor(clBlack);
    TransparentColor = true;
    TransparentColorValue = clPurple;
    Window().set_skip_taskbar_hint(true);
    // A tool window of the main window: without a taskbar entry of its own,
    // it must never go behind it.
    Window().set_type_hint(Gdk::WINDOW_TYPE_HINT_UTILITY);
    if (TForm* main = Application().MainForm) Window().set_transient_for(main->Window());
    SetVisible(false);
    SetBounds(0, 0, 271, 317);
    PlaceCentred();
    // Hidden and see-through: the first show starts transparent too.
    SetAlphaBlendValue(0);
    BuildLayout();
    FormCreate(this);
}

TBookmarkDlg::~TBookmarkDlg() = default;

void TBookmarkDlg::BuildLayout()
{
    Panel1 = Create<TPanel>(this);
    Panel1->SetName("Panel1");
    Panel1->SetBounds(0, 0, 271, 24);
    Panel1->SetColor(clBlack);
    Panel1->Caption = "お気に入り";
    Panel1->Font = Font(kTextFont, k8Point, true);
    Panel1->SetAlign(TAlign::alTop);
    Panel1->SetParent(this);

    Label1 = Create<TLabel>(this);
    Label1->SetName("Label1");
    Label1->SetBounds(251, 0, 20, 24);
    Label1->SetFont(Font(kCloseFont, k12Point, true));
    Label1->CenterVertically = true;
    Label1->SetCaption("×");
    Label1->Widget().set_tooltip_text("閉じる");
    Label1->SetAlign(TAlign::alRight);
    Label1->SetParent(Panel1);

    Panel2 = Create<TPanel>(this);
    Panel2->SetName("Panel2");
    Panel2->SetBounds(0, 295, 271, 22);
    Panel2->SetColor(clBlack);
    Panel2->SetAlign(TAlign::alBottom);
    Panel2->SetParent(this);

    TreeView1 = Create<TTreeView>(this);
    TreeView1->SetName("TreeView1");
    TreeView1->SetBounds(0, 24, 271, 271);
    TreeView1->SetColor(clBlack);
    TreeView1->SetFont(Font(kTextFont, k8Point, false));
    TreeView1->SetIndent(19);
    TreeView1->SetShowLines(false);
    TreeView1->SetShowButtons(true);
    TreeView1->SetAlign(TAlign::alClient);
    TreeView1->SetParent(this);

    Timer1 = Create<TTimer>(this);
    Timer1->SetName("Timer1");
    Timer1->Interval = 100;
    FadeTimer = Create<TFadeIn>(this, *this, 0, kShownAlpha);
    FadeTimer->SetName("FadeTimer");

    using namespace std::placeholders;
    OnShow = [this](TObject* s) { FormShow(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    OnMouseMove = std::bind(&TBookmarkDlg::FormMouseMove, this, _1, _2, _3, _4);
    // Hidden, the window fades in afresh at its next show.
    OnClose = [this](TObject*, TCloseAction&) {
        Timer1->SetEnabled(false);
        FadeTimer->SetEnabled(false);
    };
    Panel1->OnMouseMove = std::bind(&TBookmarkDlg::Panel1MouseMove, this, _1, _2, _3, _4);
    Panel2->OnMouseMove = std::bind(&TBookmarkDlg::Panel2MouseMove, this, _1, _2, _3, _4);
    Label1->OnClick = [this](TObject* s) { Label1Click(s); };
    Label1->OnMouseMove = std::bind(&TBookmarkDlg::Label1MouseMove, this, _1, _2, _3, _4);
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
    TreeView1->OnDblClick = [this](TObject* s) { TreeView1DblClick(s); };
    TreeView1->OnKeyDown = std::bind(&TBookmarkDlg::TreeView1KeyDown, this, _1, _2, _3);
    TreeView1->OnMouseMove = std::bind(&TBookmarkDlg::TreeView1MouseMove, this, _1, _2, _3, _4);
}

void TBookmarkDlg::SetRoundRegion()
{
    SetWindowRgn(CreateRoundRectRgn(0, 0, Width(), Height(), kCornerEllipse, kCornerEllipse));
}

void TBookmarkDlg::ReadFavorites() { favorites_.UpdateFavoritesTree(TreeView1); }

void TBookmarkDlg::FormCreate(TObject*)
{
    SetRoundRegion();
    ReadFavorites();
}

void TBookmarkDlg::FormResize(TObject*) { SetRoundRegion(); }

void TBookmarkDlg::FormShow(TObject*)
{
    // The tree follows the folder as it changes; after an add it is read
    // once more all the same. It keeps its open folders and its selection.
    if (favorites_.TakeFavoritesChanged()) ReadFavorites();
    SetAlphaBlendValue(0);
    FadeTimer->SetEnabled(false);
    Timer1->SetEnabled(true);
}

// The fade-in starts 100 ms after showing.
void TBookmarkDlg::Timer1Timer(TObject*)
{
    Timer1->SetEnabled(false);
    FadeTimer->Start();
}

void TBookmarkDlg::OpenSelected()
{
    if (favorites_.OpenSelectedFavorite(TreeView1)) favorites_.FavoritesWindowLeft();
}

void TBookmarkDlg::TreeView1DblClick(TObject*) { OpenSelected(); }

void TBookmarkDlg::TreeView1KeyDown(TObject*, unsigned short& Key, TShiftState)
{
    if (Key == VK_RETURN)
        OpenSelected();
    else if (Key == VK_DELETE)
        favorites_.HintOrganizeOnDelete(TreeView1);
}

void TBookmarkDlg::Label1Click(TObject*)
{
    favorites_.FavoritesWindowLeft();
    Close();
}

void TBookmarkDlg::FormMouseMove(TObject*, TShiftState Shift, int X, int Y)
{
    ZoneMouseMove(*this, this, kFormDrag, kFormCursors, Shift, X, Y, Width(), Height());
}

void TBookmarkDlg::Panel1MouseMove(TObject*, TShiftState Shift, int X, int Y)
{
    ZoneMouseMove(*this, Panel1, kPanel1Drag, kPanel1Cursors, Shift, X, Y, Width(), Height());
}

void TBookmarkDlg::Label1MouseMove(TObject*, TShiftState Shift, int X, int Y)
{
    ResetCursor(Panel1);
    ZoneMouseMove(*this, Label1, kLabel1Drag, kLabel1Cursors, Shift, X, Y, Label1->Width(), Label1->Height());
}

void TBookmarkDlg::TreeView1MouseMove(TObject*, TShiftState Shift, int X, int Y)
{
    ZoneMouseMove(*this, TreeView1, kTreeDrag, kTreeCursors, Shift, X, Y, Width(), Height());
}

void TBookmarkDlg::Panel2MouseMove(TObject*, TShiftState Shift, int X, int Y)
{
    ZoneMouseMove(*this, Panel2, kPanel2Drag, kPanel2Cursors, Shift, X, Y, Width(), Panel2->Height());
}
