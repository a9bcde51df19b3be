#include "app/Program.h"

#include "app/MAIN.h"
#include "app/MakerSite.h"
#include "platform/Application.h"
#include "platform/Error.h"
#include "platform/Registry.h"
#include "platform/WebBrowser.h"

int RunProgram(int argc, char** argv)
{
    TApplication& app = Application();
    app.Initialize(argc, argv);
    app.Title = kAppTitle;
    TWebBrowser::DefaultHomePage = kMakerSiteURL;
    try {
        EnsureUserRegistry();
    } catch (const Exception& e) {
        // Without a registry the favorites tree stays empty; the browser works.
        app.ShowException(e.Message());
    }
    auto* mainForm = TComponent::Create<TMainForm>(&app);
    app.MainForm = mainForm;
    mainForm->Show();
    app.Run();
    app.DestroyComponent(mainForm);
    return 0;
}
