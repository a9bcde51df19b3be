#pragma once
// The program's main window for a benchmark: the application brought up in
// the source tree, where the bundled themes are, and the window created
// (not yet shown).
#include <filesystem>

#include "about/MakerSite.h"
#include "app/MAIN.h"
#include "platform/vcl/Application.h"
#include "platform/web/WebContext.h"

inline TMainForm* CreateBenchWindow(int& argc, char**& argv)
{
    std::filesystem::current_path(VORNIX_SOURCE_DIR);
    UseProgramNames();
    TApplication& app = Application();
    // Before any thread starts: it sets the environment.
    ChooseEngineDrawing();
    app.Initialize(argc, argv);
    app.Title = kAppTitle;
    auto* form = TComponent::Create<TMainForm>(&app);
    app.MainForm = form;
    return form;
}
