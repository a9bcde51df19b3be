// vornix-options: the Internet options of Vornix, which the browser's menu
// starts as a process of its own.
#include "app/ProgramNames.h"
#include "options/OptionsWindow.h"
#include "platform/base/Error.h"
#include "platform/store/Registry.h"
#include "platform/vcl/Application.h"
#include "platform/web/WebContext.h"

int main(int argc, char** argv)
{
    UseProgramNames();
    TApplication& app = Application();
    app.Title = kOptionsTitle;
    // Before any thread starts: it sets the environment.
    ChooseEngineDrawing();
    app.Initialize(argc, argv);
    // The first start of either program sets up the user's registry.
    try {
        EnsureUserRegistry();
    } catch (const Exception& e) {
        app.MessageBox(e.Message(), kOptionsTitle);
    }
    OptionsWindow window;
    window.signal_hide().connect([&app] { app.Terminate(); });
    window.show();
    app.Run();
    return 0;
}
