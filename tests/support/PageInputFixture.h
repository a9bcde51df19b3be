#pragma once
// A shown main window whose keys come as a user gives them: through the X
// server, a window manager, the toolkit, its own simple input method and the
// application's message hook.
#include <cstdlib>

#include <webkit2/webkit2.h>

#include "platform/vcl/Application.h"
#include "support/BrowsingFixture.h"
#include "support/RealInput.h"
#include "support/WaitUntil.h"
#include "support/WindowManager.h"

namespace test {

class PageInput : public BrowsingTest {
protected:
    void SetUp() override
    {
        // The toolkit's own input method, which every GTK has: Ctrl+Shift+U,
        // hex digits, then Enter or space commits the character.
        setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
        BrowsingTest::SetUp();
        // The program's message hook, which offers page keys to the browser.
        gdk_event_handler_set([](GdkEvent* event, gpointer) { Application().HandleEvent(event); }, nullptr, nullptr);
    }

    // Puts the focus in an edit box of the shown main window.
    void FocusBox(TEdit& box)
    {
        form->Window().present();
        box.SetFocus();
        EXPECT_TRUE(WaitUntil([&] { return box.Entry().has_focus() && form->Window().has_toplevel_focus(); },
                              kPageTimeout));
    }

    // A shown main window with a tab on `url` and the focus in its page.
    TIEWindow* PageWithFocus(const std::string& url, const std::string& title)
    {
        OpenForm(true);
        TIEWindow* view = NewTab(url);
        EXPECT_TRUE(WaitPage(view, url, title));
        ClickAt(*view, 300, 200);
        EXPECT_TRUE(WaitUntil([&] { return gtk_widget_has_focus(GTK_WIDGET(view->WebBrowser1.Application())); },
                              kPageTimeout));
        return view;
    }

    std::string Script(TIEWindow* view, const std::string& script)
    {
        return RunScript(view->WebBrowser1.Application(), script);
    }

    WindowManager wm;
};

}  // namespace test
