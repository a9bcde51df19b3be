#include "app/Program.h"

#include <filesystem>

#include "about/about.h"
#include "app/MAIN.h"
#include "app/MakerSite.h"
#include "app/StartPage.h"
#include "platform/Application.h"
#include "platform/Error.h"
#include "platform/Registry.h"
#include "platform/WebBrowser.h"
#include "platform/WebContext.h"

namespace {
// The program's icon for the desktop, in the sizes window managers pick
// from, relative to the working directory like the themes.
constexpr const char* kWindowIconFiles[] = {"icons/vornix-16.png", "icons/vornix-32.png", "icons/vornix-48.png",
                                            "icons/vornix-128.png"};

// Without usable files the window manager shows its own icon: nothing to
// report.
void SetWindowIcon(TForm& form)
{
    std::vector<Glib::RefPtr<Gdk::Pixbuf>> icons;
    for (const char* file : kWindowIconFiles) {
        if (!std::filesystem::is_regular_file(file)) continue;
        try {
            icons.push_back(Gdk::Pixbuf::create_from_file(file));
        } catch (const Glib::Error&) {
        }
    }
    form.Window().set_icon_list(icons);
}
}  // namespace

TMainForm* OpenProgramWindows()
{
    TApplication& app = Application();
    RegisterStartPage();
    // The first tab's web process starts now and comes up while the
    // windows are built.
    PrepareSpareWebView();
    TWebBrowser::DefaultHomePage = kMakerSiteURL;
    auto* mainForm = TComponent::Create<TMainForm>(&app);
    app.MainForm = mainForm;
    SetWindowIcon(*mainForm);
    mainForm->Show();
    TComponent::Create<TAboutBox>(&app);
    // The favorites window is created here, once it exists.
    return mainForm;
}

int RunProgram(int argc, char** argv)
{
    TApplication& app = Application();
    app.Initialize(argc, argv);
    app.Title = kAppTitle;
    try {
        EnsureUserRegistry();
    } catch (const Exception& e) {
        // Without a registry the favorites tree stays empty; the browser works.
        app.ShowException(e.Message());
    }
    TMainForm* mainForm = OpenProgramWindows();
    app.Run();
    app.DestroyComponent(AboutBox);
    app.DestroyComponent(mainForm);
    return 0;
}
