/*
 * Draws one tab and answers the mouse and the menu on it. Painting goes from the back forward: the
 * theme's background, then the icon or loading mark with the title, then, under the pointer, the
 * close mark. Selected chooses the background, title colour and close frames, and follows the last
 * of PaintSelected and PaintUnselected. Closing and reopening tabs is left to the tab list, theme
 * and colours to the host. Drawing copes with a View not set yet; Select and the menu need one.
 */
#include "browsing/Tab.h"

#include "browsing/CHILDWIN.h"
#include "browsing/TabList.h"
#include "browsing/ViewHost.h"
#include "controls/ThemeFiles.h"
#include "platform/vcl/Accessible.h"
#include "platform/vcl/WindowLock.h"

namespace {
// The area starts left of the close mark at 88 and runs to the tab's right edge, so a click at 86
// closes too.
constexpr int kCloseAreaStart = 85;  // x beyond this closes the tab
constexpr int kCloseGlyphX = 88, kCloseGlyphY = 8, kCloseGlyphSize = 6;
// Frames of the close mark in "/tab_close.bmp".
constexpr int kHoverSelected = 0, kPressedSelected = 6, kHoverUnselected = 12, kPressedUnselected = 18;
constexpr int kDefaultPanelHeight = 41;
constexpr int kTitleLeft = 5, kTitleTop = 5;
// The site's icon, or the loading mark, left of the title.
constexpr int kIconLeft = 5, kIconTop = 2, kIconGap = 3;
constexpr int kRingWidth = 2, kRingInset = 2;

// Each item's Tag, not its place in the menu: separators count as places, so kReopenClosed is 3
// but its item stands at 5.
enum TabCommand { kCloseThis = 0, kCloseOthers = 1, kAddToFavorites = 2, kReopenClosed = 3 };
// The menu's items that are not always enabled.
constexpr int kAddToFavoritesItem = 3, kReopenClosedItem = 5;
}  // namespace

TTab::TTab(TComponent* owner, TTabList& tabs, IViewHost& host) : TImgDrawPanel(owner), tabs_(tabs), host_(host)
{
    SetHeight(kDefaultPanelHeight);
    OnMouseEnter = [this](TObject* s) { TabMouseEnter(s); };
    OnMouseLeave = [this](TObject* s) { TabMouseLeave(s); };
    OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { TabMouseDown(s, b, sh, x, y); };
    OnClick = [this](TObject* s) { TabClick(s); };

    TabMenu = Create<TPopupMenu>(this);
    struct Item {
        const char* caption;
        const char* name;
        int tag;
        bool command;
    };
    // TabMenuPopup finds items by their place here: moving a row may mean changing
    // kAddToFavoritesItem and kReopenClosedItem too.
    const Item items[] = {
        {"このタブを閉じる(&C)", "TabClose", kCloseThis, true},
        {"このタブ以外を閉じる(&N)", "NotMyTabClose", kCloseOthers, true},
        {"-", "", 0, false},
        {"お気に入りに追加(&A)", "AddBookmarkTab", kAddToFavorites, true},
        {"-", "", 0, false},
        {"閉じたタブを開き直す(&R)", "ReopenClosedTab", kReopenClosed, true},
    };
    for (const Item& it : items) {
        TMenuItem* item = Create<TMenuItem>(this, it.caption);
        if (*it.name) item->SetName(it.name);
        item->Tag = it.tag;
        if (it.command) item->OnClick = [this](TObject* s) { TabMenuClick(s); };
        TabMenu->Add(item);
    }
    TabMenu->OnPopup = [this](TObject* s) { TabMenuPopup(s); };
    SetPopupMenu(TabMenu);

    // The close mark acts on its own: a screen reader lists it as the
    // tab's button.
    auto* closeMark = Create<TAccessibleArea>(this);
    closeMark->SetBounds(kCloseGlyphX, kCloseGlyphY, kCloseGlyphSize, kCloseGlyphSize);
    closeMark->SetParent(this);
    SetAccessible(*closeMark, TAccessibleRole::PushButton, "タブを閉じる");

    // The tab list gives the other tabs the unselected look.
    Selected = true;
}

std::string TTab::ThemeDir() const { return host_.TabThemeDir(); }


// Columns 0 and 18 of the bitmap become the tab's edges and column 1 is stretched between them: in
// a tab 100 wide it fills x 1 to 98. The whole canvas is covered, so a title or close mark drawn
// before is gone and must be drawn again.
void TTab::PaintFrom(const TBitmap& bitmap)
{
    const int W = Width(), H = Height();
    Canvas().SetSize(W, H);
    Canvas().CopyRect(TRect{0, 0, 1, H}, bitmap, TRect{0, 0, 1, H});
    Canvas().CopyRect(TRect{1, 0, W - 1, H}, bitmap, TRect{1, 0, 2, 19});
    Canvas().CopyRect(TRect{W - 1, 0, W, H}, bitmap, TRect{18, 0, 19, H});
    Flush();
}

void TTab::PaintSelected()
{
    PaintFrom(LoadImage());
    Selected = true;
}

void TTab::PaintUnselected()
{
    TBitmap bitmap;
    bitmap.LoadFromFile(ThemeDir() + ThemeFile::TabUnselected);
    PaintFrom(bitmap);
    Selected = false;
}

void TTab::PaintBackground()
{
    if (Selected)
        PaintSelected();
    else
        PaintUnselected();
}

void TTab::ApplyTextColor()
{
    Canvas().Font.Color = host_.TabTitleColor(Selected);
}

void TTab::DrawTitle(const std::string& text, int right)
{
    ApplyTextColor();
    // The tab may cut the title short; its tooltip and its accessible name
    // give it whole.
    SetHint(text);
    SetAccessible(*this, TAccessibleRole::PageTab, text);
    // A page title is text, never a mnemonic; an icon before it takes
    // its room.
    const int left = DrawSiteIcon() ? kIconLeft + kSiteIconSize + kIconGap : kTitleLeft;
    Canvas().DrawText(text, TRect{left, kTitleTop, right, 50}, true, false);
    Flush();
}

// Returns whether the room left of the title is taken. The loading mark goes before the icon,
// which is not shown until the page has loaded.
bool TTab::DrawSiteIcon()
{
    if (!View || !host_.TabShowsSiteIcon()) return false;
    const TRect box{kIconLeft, kIconTop, kIconLeft + kSiteIconSize, kIconTop + kSiteIconSize};
    if (View->WebBrowser1.Busy()) {
        Canvas().DrawBusyRing(TRect{box.Left + kRingInset, box.Top + kRingInset, box.Right - kRingInset,
                                    box.Bottom - kRingInset},
                              kRingWidth, host_.LoadingMarkColor());
        return true;
    }
    const SiteIcon& icon = View->WebBrowser1.Icon();
    if (!icon) return false;
    Canvas().DrawPicture(box, icon);
    return true;
}

void TTab::ShowTitle() { DrawTitle(TabTitle, 100); }

void TTab::SetTitle(const std::string& text)
{
    TabTitle = text;
    DrawTitle(TabTitle, 98);
}

// Ends the title at 80, clear of the close mark at 88.
void TTab::SetTitleNarrow(const std::string& text)
{
    TabTitle = text;
    DrawTitle(TabTitle, 80);
}

// Draws no close mark: that is how the mark goes when TabMouseLeave repaints.
void TTab::Paint()
{
    PaintBackground();
    SetTitle(TabTitle);
}

// The frames stand side by side, each six pixels wide, and frameX is the left edge of one:
// kPressedSelected takes columns 6 to 11.
void TTab::DrawCloseFrame(int frameX)
{
    TBitmap glyph;
    glyph.LoadFromFile(ThemeDir() + ThemeFile::TabClose);
    Canvas().CopyRect(TRect{kCloseGlyphX, kCloseGlyphY, kCloseGlyphX + kCloseGlyphSize, kCloseGlyphY + kCloseGlyphSize},
                      glyph, TRect{frameX, 0, frameX + kCloseGlyphSize, kCloseGlyphSize});
    Flush();
}

void TTab::TabMouseEnter(TObject*)
{
    // The background first, to wipe the longer title before the short one is drawn.
    PaintBackground();
    SetTitleNarrow(TabTitle);
    DrawCloseFrame(Selected ? kHoverSelected : kHoverUnselected);
}

void TTab::TabMouseDown(TObject*, TMouseButton Button, TShiftState, int, int)
{
    // The middle button closes at the press. Otherwise the press only shows the mark pressed;
    // TabClick closes when the click is complete.
    if (Button == TMouseButton::mbMiddle) {
        CloseTab();
        return;
    }
    if (PointerPos().X > kCloseAreaStart) DrawCloseFrame(Selected ? kPressedSelected : kPressedUnselected);
}

void TTab::TabMouseLeave(TObject*)
{
    Repaint();
}

void TTab::TabClick(TObject*)
{
    if (PointerPos().X > kCloseAreaStart) {
        CloseTab();
        return;
    }
    Select();
}

void TTab::Select()
{
    // The page changes in one step, and draws again whatever its
    // activation runs into.
    LockWindowUpdate(View->Widget());
    // An error must not leave the window locked. It is passed on, and PaintLooks is not reached,
    // so the tabs' looks change only once the page has come to the front.
    try {
        View->BringToFront();
    } catch (...) {
        UnlockWindowUpdate();
        throw;
    }
    UnlockWindowUpdate();
    tabs_.PaintLooks(*this);
}

void TTab::CloseTab()
{
    tabs_.AskToCloseTab(*this);
}

void TTab::TabMenuClick(TObject* Sender)
{
    switch (static_cast<TMenuItem*>(Sender)->Tag) {
    case kCloseThis: CloseTab(); break;
    case kCloseOthers: tabs_.CloseOtherTabs(View->TabIndex); break;
    case kAddToFavorites: AddPageToFavorites(); break;
    case kReopenClosed: tabs_.ReopenClosedTab(); break;
    default: break;
    }
}

// Runs each time the menu opens, as the page and the list of closed tabs may change in between.
void TTab::TabMenuPopup(TObject*)
{
    // A blank page, or none yet, has nothing to add.
    const std::string url = View->WebBrowser1.LocationURL();
    TabMenu->Items()[kAddToFavoritesItem]->SetEnabled(!url.empty() && url != "about:blank");
    TabMenu->Items()[kReopenClosedItem]->SetEnabled(tabs_.CanReopenClosedTab());
}

void TTab::AddPageToFavorites()
{
    host_.AddToFavorites(View);
}
