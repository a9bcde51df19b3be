/*
 * Builds a main window inside a temporary folder and works its command menu with the pointer.
 * SetUp has to come before Open, since it puts the home, working folder, theme and hooks in place
 * ahead of the window's creation. Open leaves the window in form, which ChooseCommand and Close
 * use. TearDown calls Close too, and closing twice does no harm because form is null by then.
 */
#include "support/MainWindow.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "about/MakerSite.h"
#include "about/about.h"
#include "favorites/BookMark.h"
#include "platform/store/Registry.h"
#include "platform/vcl/Application.h"
#include "platform/web/WebBrowser.h"
#include "support/RealInput.h"
#include "support/WaitUntil.h"

namespace test {

void MainWindowTest::SetUp()
{
    REQUIRE_DISPLAY();
    UseHome(dir.Path() / "home");
    fs::create_directories(dir.Path() / "work/resources");
    // InstallBundledTheme writes below the current folder, so the change of folder has to come
    // first.
    cwd = std::make_unique<ScopedCwd>(dir.Path() / "work");
    InstallBundledTheme("default", "default");
    Application().Title = kAppTitle;
    Application().MessageSink = [this](const std::string&, const std::string& text) { messages.push_back(text); };
    // No test reaches the network: pages load from this machine only.
    TWebBrowser::NavigationFilter = [](const std::string& url) {
        // In the three web entries the colon ends the host, so a longer name that begins with
        // localhost is refused, and so is an address without a port.
        for (const char* local : {"http://127.0.0.1:", "https://127.0.0.1:", "https://localhost:", "about:", "data:"})
            if (url.rfind(local, 0) == 0) return true;
        return false;
    };
}

void MainWindowTest::TearDown()
{
    Close();
    // The sink holds a pointer to this fixture, so it must not outlast the test. It goes after
    // Close, so messages raised while closing are still recorded.
    Application().MessageSink = nullptr;
    cwd.reset();
}

void MainWindowTest::InstallBundledTheme(const std::string& name, const std::string& as)
{
    const fs::path target = fs::current_path() / "resources" / as;
    fs::create_directories(target);
    fs::copy(SourceDir() / "resources" / name, target,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

TMainForm* MainWindowTest::Open()
{
    form = TComponent::Create<TMainForm>(&Application());
    Application().MainForm = form;
    return form;
}

void MainWindowTest::Close()
{
    if (!form) return;
    // The program's other windows first, as at the program's end.
    Application().DestroyComponent(std::exchange(form->Favorites.BookmarkDlg, nullptr));
    // The exchange empties the form's pointer before the window is destroyed.
    Application().DestroyComponent(std::exchange(form->AboutBox, nullptr));
    Application().DestroyComponent(form);
    Application().MainForm = nullptr;
    form = nullptr;
    Pump(10);
}

void MainWindowTest::Pump(int ms)
{
    // The condition is never met, so the wait lasts its full time.
    WaitUntil([] { return false; }, ms);
}

bool MainWindowTest::ChooseCommand(const std::vector<std::string>& path)
{
    ClickAt(*form->ToolBarPanel, 300, 62, 3);
    if (!WaitUntil([&] { return form->PopupMenu2->Widget().get_visible(); }, 2000)) return false;
    const std::vector<TMenuItem*>* items = &form->PopupMenu2->Items();
    for (const std::string& caption : path) {
        const auto found =
            std::find_if(items->begin(), items->end(), [&](TMenuItem* item) { return item->Caption() == caption; });
        if (found == items->end()) return false;
        // Goes one level down: with two captions, the first is sought in the popup and the second
        // among the first one's items.
        items = &(*found)->Items();
        Gtk::MenuItem& widget = (*found)->Widget();
        // A submenu's items have their place once it has opened.
        if (!WaitUntil([&] { return widget.get_mapped() && widget.get_allocated_height() > 1; }, 2000)) return false;
        const TPoint at = ScreenPos(widget, 10, widget.get_allocated_height() / 2);
        MovePointer(at.X, at.Y);
        PressButton();
        ReleaseButton();
    }
    return true;
}

}  // namespace test
