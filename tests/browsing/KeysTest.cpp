// The window's keys as a user presses them: tabs, the address box and Esc,
// from a page and from the address box; a page keeps the keys it takes and
// the input method keeps its own; the address box selects its text when it
// gets the focus and shows the selection and the caret on every theme.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "support/HttpServer.h"
#include "support/PageInputFixture.h"
#include "support/RealInput.h"
#include "support/Screen.h"

using namespace test;

namespace {

class Keys : public PageInput {
protected:
    // The open tabs in strip order, each by the order Open() opened it in
    // ("n" for one opened otherwise), "a" marking the active one: "0 1a n".
    std::string State()
    {
        std::string state;
        for (TIEWindow* view : Views()) {
            const auto it = std::find(opened.begin(), opened.end(), view);
            state += (state.empty() ? "" : " ") +
                     (it == opened.end() ? std::string("n") : std::to_string(it - opened.begin())) +
                     (view == form->ActiveView() ? "a" : "");
        }
        return state;
    }
    TIEWindow* Open(const std::string& url, const std::string& title)
    {
        TIEWindow* view = NewTab(url);
        EXPECT_TRUE(WaitPage(view, url, title));
        opened.push_back(view);
        return view;
    }
    // Clicks into the active page and waits until it has the focus.
    void FocusPage()
    {
        TIEWindow* view = form->ActiveView();
        ClickAt(*view, 300, 200);
        EXPECT_TRUE(WaitUntil([&] { return gtk_widget_has_focus(GTK_WIDGET(view->WebBrowser1.Application())); },
                              kPageTimeout));
    }
    bool AddressSelected()
    {
        Gtk::Entry& entry = form->Addressbar->Entry();
        int start = 0, end = 0;
        return entry.has_focus() && entry.get_selection_bounds(start, end) && start == 0 &&
               end == static_cast<int>(entry.get_text_length());
    }

    std::vector<TIEWindow*> opened;
};

// Every window key, pressed in a page that leaves it and in the address box.
TEST_F(Keys, WindowKeysWorkFromThePageAndFromTheAddressBox)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({{"/page", HttpResponse::Html("<title>page</title><body style='height:100%'>text")}});
    const struct {
        const char* keys;
        std::string state;
        bool addressFocused;
    } steps[] = {
        {"ctrl+Tab", "0a 1 2", false},        // round from the last tab to the first
        {"ctrl+Page_Down", "0 1a 2", false},
        {"ctrl+shift+Tab", "0a 1 2", false},
        {"ctrl+Page_Up", "0 1 2a", false},    // round from the first to the last
        {"ctrl+w", "0a 1", false},            // the tab active before it takes over
        {"ctrl+t", "0 1 na", true},
        {"ctrl+l", "0 1 na", true},
        {"F6", "0 1 na", true},
    };
    for (const bool inPage : {true, false}) {
        SCOPED_TRACE(inPage ? "in the page" : "in the address box");
        Close();
        opened.clear();
        OpenForm(true);
        for (int i = 0; i < 3; ++i) Open(server.Url("/page"), "page");
        for (const auto& step : steps) {
            SCOPED_TRACE(step.keys);
            if (inPage)
                FocusPage();
            else
                FocusBox(*form->Addressbar);
            PressKeys(step.keys);
            EXPECT_TRUE(WaitUntil([&] { return State() == step.state; }, kPageTimeout)) << State();
            // A closed view's memory may hold the next one opened.
            const std::vector<TIEWindow*> views = Views();
            for (TIEWindow*& view : opened)
                if (std::find(views.begin(), views.end(), view) == views.end()) view = nullptr;
            if (step.addressFocused)
                EXPECT_TRUE(WaitUntil([&] { return AddressSelected(); }, kPageTimeout)) << form->Addressbar->Text();
        }
    }
}

// A page that handles a window key keeps it: no command runs.
TEST_F(Keys, APageKeepsTheKeysItTakes)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({{"/page", HttpResponse::Html(
        "<title>page</title><body style='height:100%'><script>"
        "addEventListener('keydown', e => { if (e.key == 'Control' || e.key == 'Shift') return;"
        " e.preventDefault(); document.title = 'kept ' + e.key })</script>")}});
    OpenForm(true);
    Open(server.Url("/page"), "page");
    TIEWindow* view = Open(server.Url("/page"), "page");
    const struct {
        const char* keys;
        const char* seen;
    } keys[] = {
        {"ctrl+l", "kept l"}, {"F6", "kept F6"}, {"ctrl+t", "kept t"}, {"ctrl+w", "kept w"},
        {"ctrl+Page_Up", "kept PageUp"},
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(key.keys);
        FocusPage();
        PressKeys(key.keys);
        EXPECT_TRUE(WaitUntil([&] { return view->Caption() == key.seen; }, kPageTimeout)) << view->Caption();
        Pump(200);
        EXPECT_EQ(State(), "0 1a");
        EXPECT_FALSE(form->Addressbar->Entry().has_focus());
        view->SetCaption("");
    }
}

TEST_F(Keys, EscInTheAddressBoxPutsThePagesAddressBackUnlessTheInputMethodTakesIt)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({{"/page", HttpResponse::Html("<title>page</title>")}});
    OpenForm(true);
    Open(server.Url("/page"), "page");
    TEdit& box = *form->Addressbar;
    FocusBox(box);
    TypeText("typed");
    EXPECT_EQ(box.Text(), "typed");
    // Composing a character (U+0030 here): a window key, and Esc, are the
    // input method's, whatever it makes of them.
    for (const char* key : {"ctrl+t", "Escape"}) {
        SCOPED_TRACE(key);
        PressKeys("ctrl+shift+u");
        TypeText("30");
        PressKeys(key);
        Pump(200);
        EXPECT_EQ(box.Text().substr(0, 5), "typed");
        EXPECT_EQ(form->TabCount, 1);
        EXPECT_TRUE(box.Entry().has_focus());
    }
    PressKeys("Escape");
    EXPECT_TRUE(WaitUntil([&] { return box.Text() == server.Url("/page"); }, kPageTimeout)) << box.Text();
    EXPECT_TRUE(AddressSelected());
}

TEST_F(Keys, TheAddressBoxSelectsItsTextWhenItGetsTheFocus)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({{"/page", HttpResponse::Html("<title>page</title><body style='height:100%'>text")}});
    OpenForm(true);
    Open(server.Url("/page"), "page");
    TEdit& box = *form->Addressbar;
    const struct {
        const char* way;
        std::function<void()> focus;
    } ways[] = {
        {"click", [&] { ClickAt(box, 30, box.Height() / 2); }},
        {"ctrl+l", [] { PressKeys("ctrl+l"); }},
        {"F6", [] { PressKeys("F6"); }},
        {"shift+Tab from the search box",
         [&] {
             FocusBox(*form->SearchBar);
             PressKeys("shift+Tab");
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        box.SetText(server.Url("/page"));
        box.SelectAll();  // left from an earlier focus
        FocusPage();
        way.focus();
        EXPECT_TRUE(WaitUntil([&] { return AddressSelected(); }, kPageTimeout)) << box.Text();
        TypeText("x");
        EXPECT_TRUE(WaitUntil([&] { return box.Text() == "x"; }, kPageTimeout)) << box.Text();
    }
    // Once the box has the focus, a click places the caret.
    box.SetText(server.Url("/page"));
    FocusPage();
    ClickAt(box, 30, box.Height() / 2);
    ASSERT_TRUE(WaitUntil([&] { return AddressSelected(); }, kPageTimeout));
    WaitOutDoubleClick();
    ClickAt(box, 30, box.Height() / 2);
    int start = 0, end = 0;
    EXPECT_TRUE(WaitUntil([&] { return !box.Entry().get_selection_bounds(start, end); }, kPageTimeout));
    EXPECT_GT(box.Entry().get_position(), 0);
    EXPECT_LT(box.Entry().get_position(), static_cast<int>(box.Entry().get_text_length()));
}

// The colour that fills most of `area` of `control` on the screen.
TColor MostOf(TControl& control, const TRect& area, int* share = nullptr)
{
    const std::map<TColor, int> colors = ScreenColors(control, area);
    const auto most = std::max_element(colors.begin(), colors.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    if (share) *share = most == colors.end() ? 0 : most->second * 100 / (area.Width() * area.Height());
    return most == colors.end() ? 0 : most->first;
}

// The colours of every theme the program ships: selected text stands out
// from the box, and the caret shows in an empty box.
TEST_F(Keys, SelectedTextAndTheCaretShowOnEveryBundledTheme)
{
    REQUIRE_WINDOW_MANAGER(wm);
    for (const char* theme : {"default", "Daylight", "Sakura"}) {
        SCOPED_TRACE(theme);
        Close();
        InstallBundledTheme(theme, "default");
        OpenForm(true);
        NewBlankTab();
        for (TEdit* box : {form->Addressbar, form->SearchBar}) {
            SCOPED_TRACE(box->Name());
            const TRect text{2, 0, 40, box->Height()};
            box->SetText("............");
            box->Entry().select_region(0, 0);
            FocusPage();
            int share = 0;
            ASSERT_TRUE(WaitUntil([&] { return Pump(10), MostOf(*box, text, &share) == box->Color(); }, 2000));
            FocusBox(*box);
            PressKeys("ctrl+a");
            EXPECT_TRUE(WaitUntil(
                [&] {
                    Pump(10);
                    const TColor most = MostOf(*box, text, &share);
                    return share >= 60 && ColorDistance(most, box->Color()) >= 120;
                },
                2000))
                << "the selection does not stand out: " << std::hex << MostOf(*box, text, &share) << " " << std::dec
                << share << "% on " << std::hex << box->Color();
            // Nothing but the caret is drawn in an empty box; it blinks.
            box->SetText("");
            const TRect all{0, 0, box->Width(), box->Height()};
            EXPECT_TRUE(WaitUntil(
                [&] {
                    Pump(10);
                    for (const auto& [color, count] : ScreenColors(*box, all))
                        if (count >= box->Height() / 2 && ColorDistance(color, box->Color()) >= 120) return true;
                    return false;
                },
                3000))
                << "no caret";
        }
    }
}

}  // namespace
