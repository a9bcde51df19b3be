#include "support/MainWindow.h"

#include <cstdlib>

#include "platform/Application.h"
#include "platform/Registry.h"
#include "platform/WebBrowser.h"
#include "support/RealInput.h"
#include "support/WaitUntil.h"

namespace test {

void MainWindowTest::SetUp()
{
    REQUIRE_DISPLAY();
    UseHome(dir.Path() / "home");
    fs::create_directories(dir.Path() / "work/resources");
    cwd = std::make_unique<ScopedCwd>(dir.Path() / "work");
    InstallBundledTheme("default", "default");
    Application().Title = kAppTitle;
    Application().MessageSink = [this](const std::string&, const std::string& text) { messages.push_back(text); };
    // No test reaches the network: pages load from this machine only.
    TWebBrowser::NavigationFilter = [](const std::string& url) {
        return url.rfind("http://127.0.0.1:", 0) == 0 || url.rfind("about:", 0) == 0 || url.rfind("data:", 0) == 0;
    };
}

void MainWindowTest::TearDown()
{
    Close();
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
    Application().DestroyComponent(form);
    Application().MainForm = nullptr;
    form = nullptr;
    Pump(10);
}

bool MainWindowTest::ChooseTheme(const std::string& name)
{
    const auto click = [](Gtk::MenuItem& item) {
        const TPoint at = ScreenPos(item, 10, item.get_allocated_height() / 2);
        MovePointer(at.X, at.Y);
        PressButton();
        ReleaseButton();
    };
    ClickAt(*form->ToolBarPanel, 300, 62, 3);
    if (!form->PopupMenu2->Widget().get_visible()) return false;
    click(form->N17->Widget());
    if (!WaitUntil([&] { return form->N17->Submenu()->get_visible(); }, 2000)) return false;
    for (TMenuItem* item : form->N17->Items()) {
        if (item->Name() != name) continue;
        Gtk::MenuItem& widget = item->Widget();
        if (!WaitUntil([&] { return widget.get_allocated_height() > 1; }, 2000)) return false;
        click(widget);
        return true;
    }
    return false;
}

void MainWindowTest::Pump(int ms)
{
    WaitUntil([] { return false; }, ms);
}

}  // namespace test
