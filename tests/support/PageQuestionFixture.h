#pragma once
// Tabs whose pages ask things of the user: the questions and notices shown
// in the tab, clicked with the real pointer.
#include <gtkmm.h>
#include <string>

#include "browsing/CHILDWIN.h"
#include "support/BrowsingFixture.h"
#include "support/HttpServer.h"
#include "support/RealInput.h"
#include "support/WaitUntil.h"

namespace test {

// A page with a button over its top left corner that runs `onclick`.
inline HttpResponse ButtonPage(const std::string& title, const std::string& onclick, const std::string& more = "")
{
    return HttpResponse::Html("<title>" + title + "</title><body style='margin:0'>"
                              "<button style='width:300px;height:100px' onclick=\"" + onclick + "\">go</button>" +
                              more);
}

class PageQuestionTest : public BrowsingTest {
protected:
    // Clicks the middle of a widget of the tab with the real pointer.
    void ClickWidget(Gtk::Widget& widget)
    {
        ASSERT_TRUE(WaitUntil([&] { return widget.get_mapped() && widget.get_allocated_width() > 1; }, kPageTimeout));
        const TPoint at = ScreenPos(widget, widget.get_allocated_width() / 2, widget.get_allocated_height() / 2);
        MovePointer(at.X, at.Y);
        PressButton();
        ReleaseButton();
        SettleInput();
    }
    // Waits for a question in `view`'s tab.
    const TPageQuestion* WaitQuestion(TIEWindow* view)
    {
        WaitUntil([&] { return view->Questions().Asking(); }, kPageTimeout);
        return view->Questions().Shown();
    }
    bool WaitTitle(TIEWindow* view, const std::string& title)
    {
        return WaitUntil([&] { return view->Caption() == title; }, kPageTimeout);
    }
};

}  // namespace test
