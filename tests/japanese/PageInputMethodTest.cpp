// Pages and the address box under the input methods our users run: IBus
// and fcitx5 through their GTK modules and through XIM, and XIM alone,
// typed through real X keys under the Japanese locale.
#include <gtest/gtest.h>

#include "support/HttpServer.h"
#include "support/JapaneseInputFixture.h"
#include "support/RealInput.h"
#include "support/Screen.h"
#include "support/WaitUntil.h"

using namespace test;

namespace {

constexpr TColor kFormColor = RGBColor(0x20, 0x50, 0xC0), kSentColor = RGBColor(0x20, 0xA0, 0x40);

// How many pixels of the page's area show `color`, of all of them.
double Share(TIEWindow& view, TColor color)
{
    const auto colors = ScreenColors(view, {0, 0, view.Width(), view.Height()});
    const auto found = colors.find(color);
    return found == colors.end() ? 0.0 : static_cast<double>(found->second) / (view.Width() * view.Height());
}

// The page is on the screen in its colour (its field and text aside).
bool Shows(TIEWindow& view, TColor color)
{
    return WaitUntil([&] { return Share(view, color) > 0.9; }, kPageTimeout);
}

class PageInputMethod : public JapaneseInput {
protected:
    HttpServer server{{
        {"/form", HttpResponse::Html("<meta charset=utf-8><title>form</title><style>html, body { margin: 0; height: "
                                     "100%; background: #2050C0 } input { font-size: 18px; width: 200px }</style>"
                                     "<form action=/sent><input id=f name=q autofocus></form>")},
        {"/sent", HttpResponse::Html("<title>sent</title><style>html, body { margin: 0; height: 100%; background: "
                                     "#20A040 }</style>")},
    }};
};

// A page whose field has the focus is drawn, also while the user composes
// in it, and so is the page its form brings.
TEST_P(PageInputMethod, APageWithAFocusedFieldIsDrawnAndTakesJapanese)
{
    OpenForm(true);
    TIEWindow* view = NewTab(server.Url("/form"));
    ASSERT_TRUE(WaitPage(view, server.Url("/form"), "form"));
    ASSERT_TRUE(WaitScript(view, "document.activeElement.id", "f"));
    EXPECT_TRUE(Shows(*view, kFormColor)) << Share(*view, kFormColor);
    ClickAt(*view, 100, 10);
    ASSERT_TRUE(WaitUntil([&] { return gtk_widget_has_focus(GTK_WIDGET(view->WebBrowser1.Application())); },
                          kPageTimeout));
    if (ime->Composes()) {
        StartComposing();
        EXPECT_TRUE(Shows(*view, kFormColor)) << "while composing";
        PressKeys("Return");
    } else {
        Compose("");
    }
    EXPECT_TRUE(WaitScript(view, "document.getElementById('f').value", Composed()));
    // The Enter that committed sent nothing; this one sends the form.
    EXPECT_EQ(server.Hits("/sent"), 0);
    PressKeys("Return");
    EXPECT_TRUE(WaitUntil([&] { return server.Hits("/sent") == 1; }, kPageTimeout));
    EXPECT_TRUE(Shows(*view, kSentColor)) << Share(*view, kSentColor);
}

// The keys the method hands back to the address box (all it does not
// compose with) edit the address.
TEST_P(PageInputMethod, TheAddressBoxGetsTheKeysTheMethodLeaves)
{
    OpenForm(true);
    TIEWindow* view = NewTab(server.Url("/sent"));
    ASSERT_TRUE(WaitPage(view, server.Url("/sent"), "sent"));
    ClickAt(*view, 100, 10);
    PressKeys("ctrl+l");
    Gtk::Entry& box = form->Addressbar->Entry();
    ASSERT_TRUE(WaitUntil([&] { return box.has_focus(); }, kPageTimeout));
    const std::string address = box.get_text();
    int start = 0, end = 0;
    ASSERT_TRUE(box.get_selection_bounds(start, end));
    const struct {
        const char* keys;
        std::string text;
        int caret;
    } steps[] = {
        {"End", address, static_cast<int>(address.size())},
        {"BackSpace", address.substr(0, address.size() - 1), static_cast<int>(address.size()) - 1},
        {"Home", address.substr(0, address.size() - 1), 0},
        {"Delete", address.substr(1, address.size() - 2), 0},
        {"Right Right", address.substr(1, address.size() - 2), 2},
        {"Left", address.substr(1, address.size() - 2), 1},
    };
    for (const auto& step : steps) {
        PressKeys(step.keys);
        EXPECT_TRUE(WaitUntil([&] { return box.get_text() == step.text && box.get_position() == step.caret &&
                                           !box.get_selection_bounds(start, end); }, 3000))
            << step.keys << ": " << box.get_text() << " caret " << box.get_position();
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, PageInputMethod, testing::ValuesIn(kInputMethodPaths), InputMethodPathNamer());

}  // namespace
