/*
 * Builds the box label by label in code and wires its mouse and click events to small handlers.
 * The constructor lays out the hidden window and then lets FormCreate pass the first page to the
 * openTab callback, so that callback must already work while the box is being constructed. Each
 * show resets the box to transparent and starts Timer1, whose first tick hands over to FadeTimer.
 * The link and the icon both end in OpenMakerSite, and the three mouse-move handlers in DragMove.
 */
#include "about/about.h"

#include <functional>

#include "about/MakerSite.h"


namespace {
// "ＭＳ Ｐゴシック" as the desktop has it.
constexpr const char* kFontName = "IPAPGothic";
// Point sizes at the screen's 96 dots per inch, as pixel heights.
constexpr int k9Point = -12;
// 12 points at 96 dots per inch are 12 * 96 / 72 = 16 pixels; 9 points give 12.
constexpr int k12Point = -16;

TFont Font(int height, TColor color, bool bold = false, bool underline = false)
{
    TFont f;
    f.Name = kFontName;
    f.Height = height;
    f.Color = color;
    f.Bold = bold;
    f.Underline = underline;
    return f;
}
}  // namespace

TAboutBox::TAboutBox(TComponent* owner, TOpenTab openTab, std::string firstPage)
    : TForm(owner), openTab_(std::move(openTab)), firstPage_(std::move(firstPage))
{
    SetCaption("バージョン情報");
    SetBorderStyle(TBorderStyle::bsNone);
    SetColor(clWhite);
    Window().set_skip_taskbar_hint(true);
    SetVisible(false);
    SetBounds(0, 0, 217, 102);
    PlaceCentred();
    // Hidden and see-through: the first show starts transparent too.
    SetAlphaBlendValue(0);
    OnShow = [this](TObject* s) { FormShow(s); };
    OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { FormMouseMove(s, sh, x, y); };
    // The box can be closed during the 100 ms wait or halfway through the fade, so both timers are
    // stopped here; otherwise they would go on working on a closed box.
    OnClose = [this](TObject*, TCloseAction&) {
        Timer1->SetEnabled(false);
        FadeTimer->SetEnabled(false);
    };
    BuildLayout();
    // Runs last, because it calls out through openTab_: by then every control and handler of the
    // box is in place.
    FormCreate(this);
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::BuildLayout()
{
    // One row per label. `field` points to the member that receives the label, so the loop below
    // both creates the control and fills in the pointer the other methods use.
    struct LabelSpec {
        TLabel** field;
        const char* name;
        int left, top, width, height;
        std::string caption;
        TFont font;
    };
    const LabelSpec labels[] = {
        {&ProductName, "ProductName", 90, 12, 51, 16, kAppTitle, Font(k12Point, clGray, true)},
        // Not std::string(literal) + ...: GCC 12 reports that one as out of
        // bounds from inside the string's append, wrongly, at -O2.
        {&Version, "Version", 74, 34, 90, 12, "バージョン " + std::string(kAppVersion), Font(k9Point, clGray, true)},
        {&Copyright, "Copyright", 64, 52, 120, 12, kCopyright, Font(k9Point, clGray)},
        {&Comments, "Comments", 39, 70, 145, 12, kMakerSiteURL, Font(k9Point, clBlue, false, true)},
        {&Label1, "Label1", 200, 3, 12, 12, "×", Font(k9Point, clBlack)},
    };
    for (const LabelSpec& spec : labels) {
        TLabel* label = Create<TLabel>(this);
        label->SetName(spec.name);
        label->SetFont(spec.font);
        label->SetBounds(spec.left, spec.top, spec.width, spec.height);
        label->SetCaption(spec.caption);
        label->SetParent(this);
        *spec.field = label;
    }
    Comments->SetCursor(crHandPoint);

    VornixIcon = Create<TImage>(this);
    VornixIcon->SetName("VornixIcon");
    VornixIcon->SetBounds(15, 14, 32, 32);
    VornixIcon->Center = true;
    VornixIcon->Stretch = true;
    VornixIcon->SetCursor(crHandPoint);
    VornixIcon->SetParent(this);
    TBitmap icon;
    icon.LoadFromResourceName(kAboutIcon);
    VornixIcon->SetPicture(icon);

    Timer1 = Create<TTimer>(this);
    Timer1->SetName("Timer1");
    Timer1->Interval = 100;
    FadeTimer = Create<TFadeIn>(this, *this, 5, 255);
    FadeTimer->SetName("FadeTimer");

    using namespace std::placeholders;
    VornixIcon->OnClick = [this](TObject* s) { VornixIconClick(s); };
    ProductName->OnMouseMove = std::bind(&TAboutBox::ProductNameMouseMove, this, _1, _2, _3, _4);
    Version->OnMouseMove = std::bind(&TAboutBox::VersionMouseMove, this, _1, _2, _3, _4);
    Comments->OnClick = [this](TObject* s) { CommentsClick(s); };
    Label1->OnClick = [this](TObject* s) { Label1Click(s); };
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
}

void TAboutBox::FormCreate(TObject*)
{
    if (!firstPage_.empty()) openTab_(firstPage_);
}

void TAboutBox::FormShow(TObject*)
{
    // Centred at each show, since a drag may have moved the box during an earlier one.
    PlaceCentred();
    SetAlphaBlendValue(0);
    // A fade still running would raise the blend value just set to 0 before the 100 ms are over.
    FadeTimer->SetEnabled(false);
    Timer1->SetEnabled(true);
}

// The fade-in starts 100 ms after showing.
void TAboutBox::Timer1Timer(TObject*)
{
    // The timer repeats until it is switched off; left on, it would start the fade again every 100
    // ms.
    Timer1->SetEnabled(false);
    FadeTimer->Start();
}

void TAboutBox::DragMove(TShiftState Shift, int X, int Y)
{
    if (!(Shift & ssLeft)) return;
    // In Windows the low four bits of a system command are free for a hit-test code: SC_MOVE is
    // 0xF010, and adding 2, the code for a caption, gives 0xF012, a move that follows the mouse at
    // once.
    SendSysCommand(SC_MOVE + 2, X, Y);
}

void TAboutBox::FormMouseMove(TObject*, TShiftState Shift, int X, int Y) { DragMove(Shift, X, Y); }
void TAboutBox::ProductNameMouseMove(TObject*, TShiftState Shift, int X, int Y) { DragMove(Shift, X, Y); }
void TAboutBox::VersionMouseMove(TObject*, TShiftState Shift, int X, int Y) { DragMove(Shift, X, Y); }

void TAboutBox::OpenMakerSite()
{
    // The address is read back from the label, so the text on screen is also the target: a changed
    // caption changes what the link and the icon open.
    openTab_(Comments->Caption());
    Close();
}

void TAboutBox::CommentsClick(TObject*) { OpenMakerSite(); }
void TAboutBox::VornixIconClick(TObject*) { OpenMakerSite(); }
void TAboutBox::Label1Click(TObject*) { Close(); }
