#pragma once
// The drop-down list under the address box: a borderless pop-up window of
// rows, each a page's title and address (a favorite marked with a star),
// drawn in the colours of the edit box it belongs to. It never takes the
// focus, so typing goes on in the box; it lies under the field it is
// shown for, or above it where the screen has no room below, and never
// reaches past the screen's edges.
#include <functional>
#include <string>
#include <vector>

#include <gtkmm/drawingarea.h>
#include <gtkmm/window.h>

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Control.h"
#include "platform/vcl/SiteIcon.h"

struct TCompletionRow {
    std::string title;
    std::string url;       // what the row opens
    std::string shownUrl;  // the address as the user reads it
    bool favorite = false;
};

class TCompletionList {
public:
    TCompletionList();
    ~TCompletionList();
    TCompletionList(const TCompletionList&) = delete;
    TCompletionList& operator=(const TCompletionList&) = delete;

    // Shows `rows` under `field`, with the row `chosen` (-1: none)
    // highlighted.
    void Show(TControl& field, std::vector<TCompletionRow> rows, int chosen);
    void Hide();
    bool Visible() const { return window_.get_visible(); }
    const std::vector<TCompletionRow>& Rows() const { return rows_; }
    int Chosen() const { return chosen_; }
    void SetChosen(int chosen);
    // Whether `field` lies elsewhere on the screen than when the list was
    // shown under it.
    bool FieldMoved(TControl& field) const;

    // The colours and font: those of the edit box.
    void SetColors(TColor background, TColor text, TColor selection, TColor selectionText);
    void SetFont(const TFont& font);

    // With `find`, each row shows the icon `find` gives for its address
    // left of its text (a blank where it gives none); without, none. A
    // paint calls it, so it only reads what has come; RedrawIcons shows
    // what came since.
    void SetIcons(std::function<SiteIcon(const std::string& url)> find);
    void RedrawIcons();

    // Row `row` was clicked.
    std::function<void(int row)> OnClick;

    // Where row `i` lies in the window.
    TRect RowRect(int i) const;
    int RowHeight() const;
    Gtk::Window& Window() { return window_; }
    // The drawing of the rows.
    Gtk::Widget& Area() { return area_; }

private:
    bool Draw(const Cairo::RefPtr<Cairo::Context>& cr);
    int RowAt(double y) const;
    // Where `field` lies on the screen, and the work area of its monitor.
    void FindField(TControl& field);
    Gdk::Rectangle FieldRect(TControl& field) const;
    // Places the window for the rows' height at the field.
    void Place();

    Gtk::Window window_{Gtk::WINDOW_POPUP};
    Gtk::DrawingArea area_;
    std::vector<TCompletionRow> rows_;
    int chosen_ = -1;
    int hot_ = -1;  // the row under the pointer
    Gdk::Rectangle field_{0, 0, 0, 0}, workArea_{0, 0, 0, 0}, placed_{0, 0, 0, 0};
    TColor background_ = clWindow, text_ = clWindowText, selection_ = 0xD77800, selectionText_ = clWhite;
    TFont font_;
    std::function<SiteIcon(const std::string& url)> findIcon_;
};
