#pragma once
// A tab on the tab strip: drawn from the theme's tab bitmaps, it shows its
// page's title (whole in its tooltip), activates its view when clicked,
// closes it through the close mark at its right end or a middle click, and
// carries its own menu.
#include <string>

#include "controls/ImgDrawPanel.h"
#include "platform/vcl/Menus.h"

class IViewHost;
class TIEWindow;
class TTabList;

class TTab : public TImgDrawPanel {
public:
    // Made by the tab list, on the tab strip `owner`.
    TTab(TComponent* owner, TTabList& tabs, IViewHost& host);

    std::string TabTitle;
    TIEWindow* View = nullptr;
    bool Selected = true;
    TPopupMenu* TabMenu;

    void BindView(TIEWindow* view) { View = view; }
    // The folder of the theme the tab is drawn in: the window's.
    std::string ThemeDir() const;

    void PaintSelected();
    void PaintUnselected();
    void PaintBackground();
    void ShowTitle();
    void SetTitle(const std::string& text);
    void SetTitleNarrow(const std::string& text);
    void ApplyTextColor();
    void CloseTab();
    void AddPageToFavorites();

    void TabMouseEnter(TObject* Sender);
    void TabMouseLeave(TObject* Sender);
    void TabMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void TabClick(TObject* Sender);
    // Brings the tab's view to the front and paints every tab as selected
    // or not.
    void Select();
    void TabMenuClick(TObject* Sender);
    void TabMenuPopup(TObject* Sender);

protected:
    void Paint() override;

private:
    TTabList& tabs_;
    IViewHost& host_;
    void PaintFrom(const TBitmap& bitmap);
    void DrawTitle(const std::string& text, int right);
    // The site's icon, or the loading mark while the page loads, where the
    // theme shows them; false when it drew neither.
    bool DrawSiteIcon();
    void DrawCloseFrame(int frameX);
};
