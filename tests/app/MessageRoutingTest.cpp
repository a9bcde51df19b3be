// Key presses aimed at a page go to its browser first; activation brings a
// minimised main window back.
#include <gtest/gtest.h>
#include <gdk/gdkkeysyms.h>

#include "browsing/CHILDWIN.h"
#include "platform/vcl/Application.h"
#include "support/HttpServer.h"
#include "support/MainWindow.h"
#include "support/WaitUntil.h"

using namespace test;

namespace {
constexpr int kTimeout = 20000;

// A key event as the toolkit delivers it: to the main window, whose focus
// widget then gets it.
struct KeyEvent {
    KeyEvent(TMainForm& form, GdkEventType type, guint keyval, guint state = 0)
    {
        event = gdk_event_new(type);
        // The extra reference is the one gdk_event_free gives back in the destructor.
        event->key.window = GDK_WINDOW(g_object_ref(form.Window().get_window()->gobj()));
        event->key.keyval = keyval;
        event->key.state = state;
        event->key.time = GDK_CURRENT_TIME;
        GdkKeymapKey* keys = nullptr;
        gint n = 0;
        // A key press from the keyboard carries a hardware code too, so the first one the current
        // layout has for this keyval is used. If there is none, the code stays 0.
        if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &n) &&
            n > 0)
            event->key.hardware_keycode = keys[0].keycode;
        // Also right when the lookup found nothing, since g_free accepts null.
        g_free(keys);
        GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
        gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
    }
    ~KeyEvent() { gdk_event_free(event); }
    GdkEvent* event;
};

class Routing : public MainWindowTest {
protected:
    // Routes one event through the main window's hook and says whether the
    // hook took it.
    bool Routed(GdkEventType type, guint keyval, guint state = 0)
    {
        KeyEvent key(*form, type, keyval, state);
        // Starts false, so true can only come from the hook.
        bool handled = false;
        form->AppMessages(key.event, handled);
        return handled;
    }
    // Needs an open tab, as does PageTitle: both go through the active view.
    GtkWidget* Page() { return GTK_WIDGET(form->ActiveView()->WebBrowser1.Application()); }
    std::string PageTitle() { return form->ActiveView()->WebBrowser1.LocationName(); }
};
}  // namespace

TEST_F(Routing, NoViewNoRouting)
{
    Open()->Show();
    // F5 is taken when a page has the focus, as the next test shows, so the refusal here comes
    // from there being no view.
    EXPECT_FALSE(Routed(GDK_KEY_PRESS, GDK_KEY_F5));
}

TEST_F(Routing, OnlyKeyPressesAimedAtThePageAreOffered)
{
    HttpServer server({{"/", HttpResponse::Html("<title>p</title><input id=i>")}});
    TMainForm& f = *Open();
    f.Show();
    f.CreateMDIChild(server.Url("/"));
    ASSERT_TRUE(WaitUntil([&] { return f.ActiveView()->CurrentURL == server.Url("/"); }, kTimeout));

    // The same page stays open throughout and only the focus moves, so a different answer for F5
    // is due to the focus alone.
    f.Addressbar->SetFocus();
    EXPECT_FALSE(Routed(GDK_KEY_PRESS, GDK_KEY_F5)) << "a key in the address box stays there";
    f.SearchBar->SetFocus();
    EXPECT_FALSE(Routed(GDK_KEY_PRESS, GDK_KEY_a, GDK_CONTROL_MASK));

    gtk_widget_grab_focus(Page());
    struct Case {
        GdkEventType type;
        guint keyval, state;
        bool routed;
    };
    // Alt+Left is taken even though this tab has no earlier page: the key decides, not whether the
    // command can do anything.
    const Case cases[] = {
        {GDK_KEY_PRESS, GDK_KEY_a, GDK_CONTROL_MASK, false},  // editing keys are the page's
        {GDK_KEY_PRESS, GDK_KEY_Left, GDK_MOD1_MASK, true},
        {GDK_KEY_PRESS, GDK_KEY_x, 0, false},              // not a browser key: the page's
        {GDK_KEY_RELEASE, GDK_KEY_a, GDK_CONTROL_MASK, false},  // releases never
        {GDK_KEY_PRESS, GDK_KEY_F5, 0, true},
    };
    for (const Case& c : cases) EXPECT_EQ(Routed(c.type, c.keyval, c.state), c.routed) << c.keyval;
}

TEST_F(Routing, AKeyTheBrowserTakesNeverReachesThePage)
{
    // The page counts the key presses it sees in its title.
    HttpServer server({{"/", HttpResponse::Html("<title>0</title><script>var n = 0;"
                                                "addEventListener('keydown', () => document.title = String(++n));"
                                                "</script>")}});
    TMainForm& f = *Open();
    f.Show();
    f.CreateMDIChild(server.Url("/"));
    // Title "0" shows that the page has loaded, so the counting starts from a known value.
    ASSERT_TRUE(WaitUntil([&] { return PageTitle() == "0"; }, kTimeout));
    f.Window().present();
    gtk_widget_grab_focus(Page());
    Pump(200);

    KeyEvent plain(f, GDK_KEY_PRESS, GDK_KEY_x);
    // HandleEvent takes the event along the application's whole path, so a key that is not taken
    // goes on to the page. Routed asks the hook alone and would not show that.
    Application().HandleEvent(plain.event);
    ASSERT_TRUE(WaitUntil([&] { return PageTitle() == "1"; }, kTimeout)) << "a plain key reaches the page";

    // Back, with nowhere to go back to: the page stays.
    KeyEvent back(f, GDK_KEY_PRESS, GDK_KEY_Left, GDK_MOD1_MASK);
    Application().HandleEvent(back.event);
    // A key that is swallowed leaves nothing to wait for, so a plain key is sent after it as a
    // marker. Once that one is counted, the earlier one has had its turn.
    KeyEvent another(f, GDK_KEY_PRESS, GDK_KEY_y);
    Application().HandleEvent(another.event);
    ASSERT_TRUE(WaitUntil([&] { return PageTitle() == "2"; }, kTimeout)) << "only the plain key counted";
    // If Alt+Left had reached the page, the title would pass through "2" on its way to "3" and the
    // wait above could catch it there. The pause and second check rule that out.
    Pump(200);
    EXPECT_EQ(PageTitle(), "2") << "only the plain key counted";
}

TEST_F(Routing, ActivationRestoresAMinimisedWindow)
{
    TMainForm& f = *Open();
    f.Show();
    struct Case {
        const char* how;
        // A std::function, because these lambdas capture the form.
        std::function<void()> activate;
    };
    const Case cases[] = {
        {"application", [&] { f.AppActiveMessages(&Application()); }},
        {"main window", [&] { f.FormActivate(&f); }},
        {"click", [&] { f.FormClick(&f); }},
        {"activation message", [&] {
             GdkEvent* e = gdk_event_new(GDK_FOCUS_CHANGE);
             e->focus_change.window = GDK_WINDOW(g_object_ref(f.Window().get_window()->gobj()));
             e->focus_change.in = TRUE;
             bool handled = false;
             f.AppMessages(e, handled);
             // The hook acts on the activation but leaves the event for normal handling.
             EXPECT_FALSE(handled);
             gdk_event_free(e);
         }},
    };
    for (const Case& c : cases) {
        // Set anew for each case, because the one before leaves the form maximised.
        f.RecordWindowState(TWindowState::wsMinimized);
        c.activate();
        EXPECT_EQ(f.WindowState(), TWindowState::wsNormal) << c.how;
        // A window that is not minimised is left as it is.
        f.RecordWindowState(TWindowState::wsMaximized);
        c.activate();
        // An activation that simply set the normal state every time would pass the first check and
        // fail this one.
        EXPECT_EQ(f.WindowState(), TWindowState::wsMaximized) << c.how;
    }
}
