// A page title is text: an "&" in it is drawn, on the toolbar and on the
// tab, and marks no mnemonic; a right-to-left one keeps to its room.
#include <gtest/gtest.h>

#include "controls/ToolBar.h"
#include "platform/vcl/Bitmap.h"
#include "support/BrowsingFixture.h"
#include "support/HttpServer.h"
#include "support/WaitUntil.h"

using namespace test;

namespace {

class TitleText : public BrowsingTest {};

// The first pixel in `rect` where the canvases differ, or "" when none does.
std::string FirstDifference(TCanvas& drawn, TCanvas& expected, const TRect& rect)
{
    for (int y = rect.Top; y < rect.Bottom; ++y)
        for (int x = rect.Left; x < rect.Right; ++x)
            if (drawn.Pixel(x, y) != expected.Pixel(x, y))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return "";
}

TEST_F(TitleText, AnAmpersandInAPageTitleIsDrawnOnTheToolbarAndTheTab)
{
    HttpServer server({{"/qa", HttpResponse::Html("<title>Q&amp;A</title>")}});
    OpenForm(true);
    TIEWindow* view = NewTab(server.Url("/qa"));
    ASSERT_TRUE(WaitPage(view, server.Url("/qa"), "Q&A"));
    Pump(50);
    // What the title must look like, drawn independently: "&&" is the
    // mnemonic drawing's literal "&".
    const std::string literal = "Q&&A";

    TToolBar& bar = *form->ToolBarPanel;
    ASSERT_EQ(form->Label3->Caption(), "Q&A");
    bar.Repaint();
    TCanvas toolbar;
    toolbar.SetSize(bar.Width(), bar.Height());
    TBitmap picture;
    picture.LoadFromFile(bar.ImageFile());
    toolbar.StretchDraw(bar.ClientRect(), picture);
    toolbar.Font.Color = form->Label3->Font().Color;
    const int x = form->Label3->Left();
    toolbar.DrawText(literal, TRect{x, 3, x + 400, 21}, true);
    EXPECT_EQ(FirstDifference(bar.Canvas(), toolbar, TRect{x, 0, x + 400, 21}), "");

    TTab& tab = *TabOf(view);
    PointAt(*form->TabStrip, 800, 10);
    tab.Repaint();
    TCanvas expected;
    expected.SetSize(tab.Width(), tab.Height());
    expected.FillRect(tab.ClientRect(), kSelectedLook.fill);
    expected.Font = tab.Canvas().Font;
    expected.DrawText(literal, TRect{5, 5, 98, 50}, true);
    EXPECT_EQ(FirstDifference(tab.Canvas(), expected, TRect{5, 5, 98, tab.Height()}), "");
    // And the comparison sees a difference in the drawn title.
    TCanvas mnemonic;
    mnemonic.SetSize(tab.Width(), tab.Height());
    mnemonic.FillRect(tab.ClientRect(), kSelectedLook.fill);
    mnemonic.Font = tab.Canvas().Font;
    mnemonic.DrawText("Q&A", TRect{5, 5, 98, 50}, true);
    EXPECT_NE(FirstDifference(tab.Canvas(), mnemonic, TRect{5, 5, 98, tab.Height()}), "");
}

// An Arabic or Hebrew title starts where a left-to-right one does: nothing
// of it is drawn beyond its own width, over the caption buttons.
TEST_F(TitleText, ARightToLeftTitleKeepsToItsRoom)
{
    const struct {
        const char* language;
        std::string title;
    } cases[] = {{"Arabic", "مرحبا بالعالم"}, {"Hebrew", "שלום עולם"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        HttpServer server({{"/rtl", HttpResponse::Html("<meta charset=utf-8><title>" + c.title + "</title>")}});
        OpenForm(true);
        TIEWindow* view = NewTab(server.Url("/rtl"));
        ASSERT_TRUE(WaitPage(view, server.Url("/rtl"), c.title));
        Pump(50);
        TToolBar& bar = *form->ToolBarPanel;
        bar.Repaint();
        TCanvas background;
        background.SetSize(bar.Width(), bar.Height());
        TBitmap picture;
        picture.LoadFromFile(bar.ImageFile());
        background.StretchDraw(bar.ClientRect(), picture);
        const int x = form->Label3->Left();
        const int width = background.TextWidth(c.title, false);
        const int end = form->MinimizeButton->Left() + 60;
        // The title's own pixels, then only the toolbar up to the buttons.
        EXPECT_NE(FirstDifference(bar.Canvas(), background, TRect{x, 0, x + width + 2, 21}), "");
        EXPECT_EQ(FirstDifference(bar.Canvas(), background, TRect{x + width + 2, 0, end, 21}), "");
        Close();
    }
}

}  // namespace
