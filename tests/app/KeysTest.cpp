// The window's keys as a user presses them: tabs, the address box and Esc,
// from a page and from the address box; a page keeps the keys it takes and
// the input method keeps its own; the address box selects its text when it
// gets the focus and shows the selection and the caret on every theme.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "browsing/HistoryWindow.h"
#include "support/Dialogs.h"
#include "support/Fixtures.h"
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
            if (step.addressFocused) {
                EXPECT_TRUE(WaitUntil([&] { return AddressSelected(); }, kPageTimeout)) << form->Addressbar->Text();
            }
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
        {"ctrl+Page_Up", "kept PageUp"}, {"ctrl+d", "kept d"}, {"ctrl+h", "kept h"}, {"ctrl+shift+b", "kept B"},
        {"F10", "kept F10"},
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(key.keys);
        FocusPage();
        PressKeys(key.keys);
        EXPECT_TRUE(WaitUntil([&] { return view->Caption() == key.seen; }, kPageTimeout)) << view->Caption();
        Pump(200);
        EXPECT_EQ(State(), "0 1a");
        EXPECT_FALSE(form->Addressbar->Entry().has_focus());
        EXPECT_TRUE(form->Panel2->Visible());
        EXPECT_EQ(form->HistoryWindow, nullptr);
        EXPECT_FALSE(form->PopupMenu2->Widget().get_visible());
        view->SetCaption("");
    }
}

// The command menu opens from the keyboard below the toolbar wherever the
// focus is but in a page or an edit box, which keep their own menu keys;
// its mnemonics work, and the favorites and history commands have keys.
TEST_F(Keys, CommandKeysOpenTheMenuAndRunTheFavoritesAndHistoryCommands)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({{"/page", HttpResponse::Html("<title>page</title><body style='height:100%'>text")}});
    OpenForm(true);
    Open(server.Url("/page"), "page");
    Gtk::Menu& menu = form->PopupMenu2->Widget();
    const auto menuShown = [&] { return menu.get_visible() && menu.get_toplevel()->get_window(); };
    const struct {
        const char* where;
        std::function<void()> focus;
        const char* keys;
        bool opens;
    } cases[] = {
        {"the favorites panel", [&] { ClickAt(*form->TreeView1, 60, 200); }, "shift+F10", true},
        {"the favorites panel", [&] { ClickAt(*form->TreeView1, 60, 200); }, "Menu", true},
        {"the favorites panel", [&] { ClickAt(*form->TreeView1, 60, 200); }, "F10", true},
        {"the address box", [&] { FocusBox(*form->Addressbar); }, "F10", true},
        {"the address box", [&] { FocusBox(*form->Addressbar); }, "shift+F10", false},
        {"the page", [&] { FocusPage(); }, "shift+F10", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.where) + ": " + c.keys);
        c.focus();
        SettleInput(200);
        PressKeys(c.keys);
        if (c.opens) {
            ASSERT_TRUE(WaitUntil(menuShown, kPageTimeout));
            // Below the toolbar's left end, on the screen.
            int x = 0, y = 0, toolbarX = 0, toolbarY = 0;
            menu.get_toplevel()->get_window()->get_origin(x, y);
            form->ToolBarPanel->Widget().get_window()->get_origin(toolbarX, toolbarY);
            const Gtk::Allocation toolbar = form->ToolBarPanel->Widget().get_allocation();
            EXPECT_NEAR(x, toolbarX + toolbar.get_x(), 8);
            EXPECT_NEAR(y, toolbarY + toolbar.get_y() + toolbar.get_height(), 8);
        } else {
            Pump(500);
            EXPECT_FALSE(menu.get_visible());
        }
        PressKeys("Escape");
        ASSERT_TRUE(WaitUntil([&] { return !menu.get_visible(); }, kPageTimeout));
        SettleInput(200);
    }

    // お気に入り(&B) → お気に入りパネルを表示(&S) by their mnemonics, then Ctrl+Shift+B.
    ClickAt(*form->TreeView1, 60, 200);
    PressKeys("shift+F10");
    ASSERT_TRUE(WaitUntil(menuShown, kPageTimeout));
    PressKeys("b");
    SettleInput(200);
    PressKeys("s");
    EXPECT_TRUE(WaitUntil([&] { return !form->Panel2->Visible() && !menu.get_visible(); }, kPageTimeout));
    EXPECT_FALSE(form->N29->Checked());
    PressKeys("ctrl+shift+b");
    EXPECT_TRUE(WaitUntil([&] { return form->Panel2->Visible(); }, kPageTimeout));

    // Ctrl+H shows the history window.
    FocusPage();
    PressKeys("ctrl+h");
    ASSERT_TRUE(WaitUntil([&] { return form->HistoryWindow && form->HistoryWindow->Window().get_visible(); },
                          kPageTimeout));
    form->HistoryWindow->Window().hide();

    // Ctrl+D, in the page, opens the star's dialog; cancelled, nothing is added.
    std::vector<std::string> captions;
    FocusPage();
    ClickDialogButtonWhenShown("キャンセル", &captions);
    PressKeys("ctrl+d");
    EXPECT_TRUE(WaitUntil([&] { return !captions.empty(); }, kPageTimeout));
    Pump(300);
    EXPECT_TRUE(fs::is_empty(Fav()));
}

// A page whose script never ends answers no key: the window's keys, pressed
// in that page, work all the same.
TEST_F(Keys, TheWindowsKeysWorkInAPageThatRunsAScriptWithoutEnd)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({
        {"/page", HttpResponse::Html("<title>page</title><body style='height:100%'>text")},
        {"/busy", HttpResponse::Html("<title>busy</title><body style='height:100%'>"
                                     "<script>addEventListener('mousedown', () => { for (;;) {} })</script>")},
        {"/typed", HttpResponse::Html("<title>typed</title>")},
    });
    OpenForm(true);
    Open(server.Url("/page"), "page");
    // The press that gives the page the focus starts its endless script.
    const auto hangingPage = [&] {
        TIEWindow* view = Open(server.Url("/busy"), "busy");
        FocusPage();
        return view;
    };
    const struct {
        const char* keys;
        const char* state;
    } cases[] = {
        {"ctrl+w", "0a"},
        {"ctrl+Tab", "0a 1"},
        {"ctrl+t", "0 1 na"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        hangingPage();
        PressKeys(c.keys);
        EXPECT_TRUE(WaitUntil([&] { return State() == c.state; }, kPageTimeout)) << State();
        while (form->TabCount > 1) form->TabList[1]->CloseTab();
        ASSERT_TRUE(WaitIdle());
        opened.resize(1);
    }
    // Ctrl+L, and what is typed then goes to the address box.
    TIEWindow* hung = hangingPage();
    PressKeys("ctrl+l");
    ASSERT_TRUE(WaitUntil([&] { return AddressSelected(); }, kPageTimeout)) << form->Addressbar->Text();
    TypeText(server.Url("/typed"));
    PressKeys("Return");
    ASSERT_TRUE(WaitUntil([&] { return form->TabCount == 3; }, kPageTimeout));
    EXPECT_TRUE(WaitPage(form->ViewList[2], server.Url("/typed"), "typed"));
    EXPECT_EQ(form->ViewList[1], hung);
}

// Two Ctrl+W in one burst, in the page that Enter in the address box gave
// the focus to, close two tabs, as they do after a click into the page.
TEST_F(Keys, TwoCtrlWInOneBurstAfterEnterCloseTwoTabs)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({{"/page", HttpResponse::Html("<title>page</title><body style='height:100%'>text")},
                       {"/typed", HttpResponse::Html("<title>typed</title><body style='height:100%'>text")}});
    for (const bool byEnter : {true, false}) {
        SCOPED_TRACE(byEnter ? "after Enter" : "after a click");
        Close();
        opened.clear();
        OpenForm(true);
        for (int i = 0; i < 3; ++i) Open(server.Url("/page"), "page");
        FocusBox(*form->Addressbar);
        TypeText(server.Url("/typed"));
        PressKeys("Return");
        ASSERT_TRUE(WaitUntil([&] { return form->TabCount == 4; }, kPageTimeout));
        TIEWindow* typed = form->ViewList[3];
        ASSERT_TRUE(WaitPage(typed, server.Url("/typed"), "typed"));
        if (!byEnter) FocusPage();
        ASSERT_TRUE(WaitUntil([&] { return gtk_widget_has_focus(GTK_WIDGET(typed->WebBrowser1.Application())); },
                              kPageTimeout));
        PressKeys("ctrl+w ctrl+w");
        EXPECT_TRUE(WaitUntil([&] { return form->TabCount == 2; }, kPageTimeout)) << form->TabCount;
        Pump(1500);
        EXPECT_EQ(form->TabCount, 2);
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

// Enter in either box opens the page and gives it the focus, so that the
// next keys go to it and the next click into the address box selects the
// address for typing over.
TEST_F(Keys, AfterEnterInTheAddressOrSearchBoxThePageHasTheFocus)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({{"/page", HttpResponse::Html("<title>page</title><body style='height:100%'>text")},
                       {"/typed", HttpResponse::Html("<title>typed</title><p>text")}});
    OpenForm(true);
    Open(server.Url("/page"), "page");
    TEdit& address = *form->Addressbar;
    const struct {
        TEdit* box;
        std::string typed;
    } cases[] = {
        {form->Addressbar, server.Url("/typed")},
        {form->SearchBar, "text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box->Name());
        FocusBox(*c.box);
        PressKeys("ctrl+a");
        TypeText(c.typed);
        PressKeys("Return");
        TIEWindow* view = form->ActiveView();
        ASSERT_NE(view, opened.back()) << "no tab opened";
        EXPECT_TRUE(WaitUntil([&] { return gtk_widget_has_focus(GTK_WIDGET(view->WebBrowser1.Application())); },
                              kPageTimeout));
        EXPECT_EQ(c.box->Text(), c.typed);
        // Its address arrives before the click, as a user's eyes wait for it.
        if (c.box == &address) {
            EXPECT_TRUE(WaitPage(view, c.typed, "typed"));
        }
        WaitOutDoubleClick();
        ClickAt(address, 30, address.Height() / 2);
        EXPECT_TRUE(WaitUntil([&] { return AddressSelected(); }, kPageTimeout)) << address.Text();
        opened.push_back(view);
    }
    // Ctrl+F typed right after an address: the new page's find bar, and
    // the address as it was typed.
    FocusBox(address);
    TypeText(server.Url("/typed"));
    PressKeys("Return");
    PressKeys("ctrl+f");
    TWebBrowserFindBar& bar = form->ActiveView()->WebBrowser1.FindBar();
    EXPECT_TRUE(WaitUntil([&] { return bar.IsOpen() && bar.Text().has_focus(); }, kPageTimeout));
    EXPECT_EQ(address.Text(), server.Url("/typed"));
    EXPECT_EQ(form->TabCount, 4);
}

// The page's commands act on the active page wherever the focus is in the
// window; the edit boxes keep their editing keys, and Esc in the address
// box its own meaning.
TEST_F(Keys, PageCommandsActOnThePageFromTheEditBoxesAndTheFavorites)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({{"/a", HttpResponse::Html("<title>a</title>")},
                       {"/b", HttpResponse::Html("<title>b</title><p>text")},
                       {"/slow", HttpResponse::Html("<title>slow</title>")}});
    OpenForm(true);
    TIEWindow* view = Open(server.Url("/a"), "a");
    view->WebBrowser1.Navigate(server.Url("/b"));
    ASSERT_TRUE(WaitPage(view, server.Url("/b"), "b"));
    TWebBrowser& page = view->WebBrowser1;
    // Ctrl+P's print dialog is modal: it is answered from the loop it runs.
    bool printDialog = false;
    const guint answerPrint = g_timeout_add(
        20,
        [](gpointer seen) -> gboolean {
            GList* windows = gtk_window_list_toplevels();
            for (GList* w = windows; w; w = w->next)
                if (GTK_IS_DIALOG(w->data) && g_str_equal(G_OBJECT_TYPE_NAME(w->data), "GtkPrintUnixDialog") &&
                    gtk_widget_get_visible(GTK_WIDGET(w->data))) {
                    *static_cast<bool*>(seen) = true;
                    gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_CANCEL);
                }
            g_list_free(windows);
            return G_SOURCE_CONTINUE;
        },
        &printDialog);
    int hitsBefore = 0;
    const struct {
        const char* keys;
        std::function<bool()> done;
    } steps[] = {
        {"alt+Left", [&] { return view->CurrentURL == server.Url("/a") && !page.Busy(); }},
        {"alt+Right", [&] { return view->CurrentURL == server.Url("/b") && !page.Busy(); }},
        {"ctrl+plus", [&] { return std::abs(page.ZoomLevel() - 1.1) < 0.001; }},
        {"ctrl+minus", [&] { return std::abs(page.ZoomLevel() - 1.0) < 0.001; }},
        {"ctrl+minus", [&] { return std::abs(page.ZoomLevel() - 0.9) < 0.001; }},
        {"ctrl+0", [&] { return std::abs(page.ZoomLevel() - 1.0) < 0.001; }},
        {"F5", [&] { return server.Hits("/b") > hitsBefore && !page.Busy(); }},
        {"ctrl+r", [&] { return server.Hits("/b") > hitsBefore && !page.Busy(); }},
        {"ctrl+p", [&] { return std::exchange(printDialog, false); }},
        {"ctrl+f", [&] { return page.FindBar().IsOpen(); }},
    };
    const struct {
        const char* place;
        std::function<void()> focus;
        std::function<bool()> focused;
    } places[] = {
        {"address box", [&] { FocusBox(*form->Addressbar); }, [&] { return form->Addressbar->Entry().has_focus(); }},
        {"search box", [&] { FocusBox(*form->SearchBar); }, [&] { return form->SearchBar->Entry().has_focus(); }},
        {"favorites", [&] { ClickAt(*form->TreeView1, 40, 10); },
         [&] { return form->TreeView1->View().has_focus(); }},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.place);
        for (const auto& step : steps) {
            SCOPED_TRACE(step.keys);
            place.focus();
            ASSERT_TRUE(WaitUntil(place.focused, kPageTimeout));
            hitsBefore = server.Hits("/b");
            PressKeys(step.keys);
            EXPECT_TRUE(WaitUntil(step.done, kPageTimeout)) << view->CurrentURL << " " << page.ZoomLevel();
        }
        page.FindBar().Close();
    }
    g_source_remove(answerPrint);

    // Editing keys edit the box; the page keeps its zoom and its place.
    TEdit& box = *form->Addressbar;
    FocusBox(box);
    box.SetText("bc");
    PressKeys("End");
    TypeText("d");
    PressKeys("Home");
    TypeText("a");
    PressKeys("ctrl+a");
    PressKeys("ctrl+x");
    EXPECT_TRUE(WaitUntil([&] { return box.Text().empty(); }, kPageTimeout)) << box.Text();
    PressKeys("ctrl+v");
    EXPECT_TRUE(WaitUntil([&] { return box.Text() == "abcd"; }, kPageTimeout)) << box.Text();
    EXPECT_EQ(view->CurrentURL, server.Url("/b"));
    // Esc in the address box puts the address back and lets a load go on.
    server.Hold("/slow");
    page.Navigate(server.Url("/slow"));
    ASSERT_TRUE(WaitUntil([&] { return server.Hits("/slow") > 0; }, kPageTimeout));
    FocusBox(box);
    TypeText("x");
    PressKeys("Escape");
    EXPECT_TRUE(WaitUntil([&] { return box.Text() == server.Url("/slow"); }, kPageTimeout)) << box.Text();
    EXPECT_TRUE(page.Busy());
    server.Release("/slow");
    EXPECT_TRUE(WaitPage(view, server.Url("/slow"), "slow"));
}

// A blank tab (Ctrl+T, a double click on the strip) takes the address typed
// for it, also when typed before the tab's blank page has arrived; every
// other Enter opens a new tab.
TEST_F(Keys, AnAddressEnteredInABlankTabLoadsThere)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({{"/page", HttpResponse::Html("<title>page</title><body style='height:100%'>text")},
                       {"/typed", HttpResponse::Html("<title>typed</title>")}});
    const auto box = [&]() -> TEdit& { return *form->Addressbar; };
    const struct {
        const char* active;  // what the active tab is when the address is entered
        std::function<void()> make;
        int newTabs;  // how many tabs Enter adds
    } cases[] = {
        {"Ctrl+T", [] { PressKeys("ctrl+t"); }, 0},
        {"a double click on the strip",
         [&] {
             DoubleClickAt(*form->TabStrip, 100 * form->TabCount + 50, 10);
             WaitOutDoubleClick();
             ClickAt(box(), 30, box().Height() / 2);
         },
         0},
        {"a page", [&] { FocusBox(box()); }, 1},
        {"a tab back on the blank page it started on",
         [&] {
             TIEWindow* view = NewBlankTab();
             view->WebBrowser1.Navigate(server.Url("/page"));
             ASSERT_TRUE(WaitPage(view, server.Url("/page"), "page"));
             view->WebBrowser1.GoBack();
             ASSERT_TRUE(WaitUntil([&] { return view->CurrentURL == "about:blank"; }, kPageTimeout));
             FocusBox(box());
         },
         1},
        {"a page's new window", [&] {
             NewWindowTab(form->ViewList[0]);
             FocusBox(box());
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.active);
        Close();
        OpenForm(true);
        Open(server.Url("/page"), "page");
        c.make();
        const int tabs = form->TabCount;
        TIEWindow* active = form->ActiveView();
        ASSERT_TRUE(WaitUntil([&] { return box().Entry().has_focus(); }, kPageTimeout));
        PressKeys("ctrl+a");
        TypeText(server.Url("/typed"));
        // A blank tab that arrives after the user typed leaves the text be.
        if (c.newTabs == 0) {
            ASSERT_TRUE(WaitUntil([&] { return !active->CurrentURL.empty(); }, kPageTimeout));
        }
        EXPECT_EQ(box().Text(), server.Url("/typed"));
        PressKeys("Return");
        EXPECT_EQ(form->TabCount, tabs + c.newTabs);
        EXPECT_EQ(form->ActiveView() == active, c.newTabs == 0);
        EXPECT_TRUE(WaitPage(form->ActiveView(), server.Url("/typed"), "typed"));
    }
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
