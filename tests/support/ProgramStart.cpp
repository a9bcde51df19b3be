#include "support/ProgramStart.h"

#include <gdkmm/display.h>
#include <gdkmm/seat.h>

#include "about/MakerSite.h"
#include "app/Program.h"
#include "favorites/BookMark.h"
#include "platform/vcl/Application.h"
#include "support/WaitUntil.h"

namespace test {

void ProgramStart::SetUp()
{
    BrowsingTest::SetUp();
    if (IsSkipped()) return;
    auto local = TWebBrowser::NavigationFilter;
    TWebBrowser::NavigationFilter = [this, local](const std::string& url) {
        navigations.push_back(url);
        return url.rfind("vornix:", 0) == 0 || local(url);
    };
}

TMainForm& ProgramStart::Start()
{
    // Off every window, so that the first real move enters what it aims at.
    auto display = Gdk::Display::get_default();
    display->get_default_seat()->get_pointer()->warp(display->get_default_screen(), 0, 0);
    form = OpenProgramWindows();
    EXPECT_TRUE(WaitUntil([&] { return form->Window().get_mapped(); }, kPageTimeout));
    // The first tab and the hidden windows follow the main window's first frame.
    EXPECT_TRUE(WaitUntil([&] { return form->TabCount > 0 && form->Favorites.BookmarkDlg; }, kPageTimeout));
    if (form->TabCount > 0) {
        EXPECT_TRUE(WaitPage(form->ViewList[0], kMakerSiteURL, "Vornix スタートページ"));
    }
    Pump();
    return *form;
}

std::string ProgramStart::WaitForScript(TIEWindow* view, const std::string& script)
{
    std::string answer;
    WaitUntil([&] { return !(answer = RunScript(view->WebBrowser1.Application(), script)).empty(); }, kPageTimeout);
    return answer;
}

}  // namespace test
