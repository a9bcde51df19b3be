#include "app/Program.h"

#include <filesystem>
#include <iostream>
#include <utility>

#include "about/MakerSite.h"
#include "about/about.h"
#include "app/MAIN.h"
#include "app/ProgramNames.h"
#include "app/StartPage.h"
#include "app/StartUp.h"
#include "app/UserFolder.h"
#include "browsing/ContentBlocking.h"
#include "browsing/MemorySetting.h"
#include "favorites/BookMark.h"
#include "platform/base/Error.h"
#include "platform/base/StartTrace.h"
#include "platform/store/Registry.h"
#include "platform/vcl/Application.h"
#include "platform/web/WebBrowser.h"
#include "platform/web/WebContext.h"

namespace {
// The program's icon for the desktop, in the sizes window managers pick
// from, compiled into the program.
constexpr const char* kWindowIcons[] = {"/io/github/vornix/Vornix/icons/vornix-16.png",
                                        "/io/github/vornix/Vornix/icons/vornix-32.png",
                                        "/io/github/vornix/Vornix/icons/vornix-48.png",
                                        "/io/github/vornix/Vornix/icons/vornix-128.png"};

void SetWindowIcon(TForm& form)
{
    std::vector<Glib::RefPtr<Gdk::Pixbuf>> icons;
    for (const char* icon : kWindowIcons) icons.push_back(Gdk::Pixbuf::create_from_resource(icon));
    form.Window().set_icon_list(icons);
}

constexpr const char* kUsageLine = "使い方: vornix [URL...]\n";
constexpr const char* kUsage =
    "URL をそれぞれ新しいタブで開きます。前回開いていたタブを開くときはその後に開き、\n"
    "そうでなければ最初の URL はスタートページの代わりに開きます。\n"
    "URL は http、https、file の URL か、ファイルの絶対パスです。\n"
    "Vornix がすでに動いていれば、その窓のタブで開きます。\n"
    "\n"
    "  --help     この使い方を表示して終了します\n"
    "  --version  名前とバージョンを表示して終了します\n";

// What the command line asks besides addresses: the usage or the version,
// printed on stdout; true when it asked that and the program is done.
bool AnsweredInformation(int argc, char** argv)
{
    const auto asked = [&](const char* option) {
        for (int i = 1; i < argc; ++i)
            if (std::string(argv[i]) == option) return true;
        return false;
    };
    if (asked("--help")) {
        std::cout << kUsageLine << kUsage;
        return true;
    }
    if (asked("--version")) {
        std::cout << kAppTitle << " " << kAppVersion << "\n";
        return true;
    }
    return false;
}

// The addresses of the command line, or nothing after telling the user
// which argument is none.
std::optional<std::vector<std::string>> CommandLineURLs(int argc, char** argv)
{
    std::vector<std::string> urls;
    for (int i = 1; i < argc; ++i) {
        std::optional<std::string> url = CommandLineURL(argv[i]);
        if (!url) {
            std::cerr << "vornix: \"" << argv[i]
                      << "\" は開けるアドレスではありません。http、https、file の URL か、ファイルの絶対パスを指定してください。\n"
                      << kUsageLine;
            return std::nullopt;
        }
        urls.push_back(*url);
    }
    return urls;
}

// The installed program's shared data, or nothing in the build tree.
std::optional<std::filesystem::path> InstalledData()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::nullopt : InstalledDataFolder(self);
}

// What the main window's first frame does not show, until it has run: the
// engine's context and the start page's scheme, the hidden about box, whose
// creation opens the first tab, and the other tabs of the command line.
// Starting the engine takes longer than building the main window, so the
// window shows first. The hidden favorites window waits for the first page.
std::function<void()> g_pendingStart;

// Shown at once if the user has asked for it meanwhile.
void MakeFavoritesWindow()
{
    if (!MainForm || MainForm->Favorites.BookmarkDlg) return;
    TBookmarkDlg* window = TComponent::Create<TBookmarkDlg>(&Application(), MainForm->Favorites);
    MainForm->Favorites.BookmarkDlg = window;
    MainForm->ShowSiteIcons();
    TraceStartStep("favorites-window-made");
    if (MainForm->D1->Checked()) window->Show();
}

void FinishStart()
{
    const std::function<void()> start = std::move(g_pendingStart);
    g_pendingStart = nullptr;
    if (start) start();
}

// Opens the tabs of the last run when this start is to: always after a
// close that was not clean, after a clean one as the user chose; their
// active one loads unless other tabs open after them. A broken file is told
// at once, tabs left out once the start is done.
// True when the tabs came back but the one that was active is not to be
// shown: its page had ended its web process (a crash, too much memory), and
// a page that does so again at once is not loaded again unasked. It comes
// back not loaded until chosen, and the start page opens in front of it.
bool RestoreLastTabs(TTabSession& session, bool othersFollow)
{
    const TSessionFile::ReadResult last = session.ReadLastRun();
    if (last.status == TSessionFile::ReadResult::Status::Broken) Application().ShowException(last.message);
    if (last.status != TSessionFile::ReadResult::Status::Read) return false;
    if (last.session.clean && ReadStartUp() == TStartUp::StartPage) return false;
    const std::vector<TSessionTab>& tabs = last.session.tabs;
    const bool activeEnded = last.session.active >= 0 && tabs[last.session.active].ended;
    const std::string leftOut = session.Restore(last.session, !othersFollow && !activeEnded);
    if (!leftOut.empty())
        Glib::signal_idle().connect_once([leftOut] { Application().MessageBox(leftOut, kAppTitle); });
    return activeEnded;
}

// Another start handed over its addresses: each opens in a new tab, after
// the tabs of this start, and the window comes to the front, restored when
// it was minimised.
void OpenHandedURLs(TMainForm& form, const std::vector<std::string>& urls)
{
    FinishStart();
    form.Tabs.OpenAll(urls);
    form.AppActiveMessages(&form);
    form.SetForeWnd(form.Window());
}
}  // namespace

namespace {
// Once per mode the user gives the folder: on the desktop, and on stderr
// for a start from a terminal.
void TellIfDataFolderOpen()
{
    const std::string notice = DataFolderOpenNotice();
    if (notice.empty()) return;
    std::cerr << "vornix: " << notice << "\n";
    Application().Notify("data-folder", kAppTitle, notice);
    try {
        DataFolderOpenTold();
    } catch (const Exception&) {
        // Not remembered: told again at the next start.
    }
}
}  // namespace

TMainForm* OpenProgramWindows(const std::vector<std::string>& urls)
{
    TApplication& app = Application();
    TWebBrowser::DefaultHomePage = kMakerSiteURL;
    // The engine takes them as its context is made, with the start page.
    SetWebMemoryLimits(ReadMemorySetting());
    auto* mainForm = TComponent::Create<TMainForm>(&app);
    TraceStartStep("form-built");
    app.MainForm = mainForm;
    SetWindowIcon(*mainForm);
    mainForm->Show();
    TraceStartStep("window-shown");
    g_pendingStart = [mainForm, urls] {
        TraceStartStep("first-frame");
        TApplication& app = Application();
        RegisterStartPage();
        TraceStartStep("engine-ready");
        mainForm->Session = std::make_unique<TTabSession>(mainForm->Tabs, SessionFileName());
        // The addresses open after the tabs of the last run; the start page
        // only when there are neither.
        const bool activeEnded = RestoreLastTabs(*mainForm->Session, !urls.empty());
        const std::string first = !urls.empty()                           ? urls.front()
                                  : mainForm->TabCount > 0 && !activeEnded ? std::string()
                                                                          : std::string(kMakerSiteURL);
        mainForm->AboutBox = TComponent::Create<TAboutBox>(
            &app, [mainForm](const std::string& url) { mainForm->CreateMDIChild(url); }, first);
        TraceStartStep("first-tab-made");
        if (urls.size() > 1) mainForm->Tabs.OpenAll({urls.begin() + 1, urls.end()});
        mainForm->Session->Follow();
        // The address box took the focus with the window, before the first
        // tab gave it its text: selected, as the focus would have left it,
        // unless the user has typed into it meanwhile.
        TEdit& address = *mainForm->Addressbar;
        if (address.Entry().is_focus() && !address.Modified()) address.SelectAll();
        AfterFirstPage(MakeFavoritesWindow);
        // The lists are read, converted and compiled off the main thread;
        // the pages load unfiltered until the filters are ready.
        AfterFirstPage(TContentBlocking::Start);
    };
    mainForm->AfterFirstFrame(FinishStart);
    return mainForm;
}

int RunProgram(int argc, char** argv)
{
    // Answered before anything starts: no display needed.
    if (AnsweredInformation(argc, argv)) return 0;
    UseProgramNames();
    TraceStartStep("main");
    TApplication& app = Application();
    // Before any thread starts: it sets the environment.
    ChooseEngineDrawing();
    app.Initialize(argc, argv);
    TraceStartStep("gtk-ready");
    app.Title = kAppTitle;
    app.Id = kInstanceId;
    const std::optional<std::vector<std::string>> urls = CommandLineURLs(argc, argv);
    if (!urls) return 2;
    // The build tree's program is no single instance: tests and benchmarks
    // run many at once on one display, each on its own. (It goes on the bus
    // only to notify, as one of many.)
    const std::optional<std::filesystem::path> installed = InstalledData();
    if (!app.RegisterInstance(installed ? kInstanceId : "", *urls)) return 0;
    MakeUserDataDir();
    if (installed) {
        // Installed, the program works in the user's own folder, whatever
        // folder it was started in (app/UserFolder.h).
        try {
            PrepareUserFolder(*installed, UserDataDir());
            std::filesystem::current_path(UserDataDir());
        } catch (const std::filesystem::filesystem_error& e) {
            std::cerr << "vornix: " << e.what() << "\n";
            app.MessageBox(e.what(), kAppTitle);
            return 1;
        }
    }
    try {
        EnsureUserRegistry();
    } catch (const Exception& e) {
        // Without a registry the favorites tree stays empty; the browser works.
        app.ShowException(e.Message());
    }
    TellIfDataFolderOpen();
    TMainForm* mainForm = OpenProgramWindows(*urls);
    app.OnOpenURLs = [mainForm](const std::vector<std::string>& handed) { OpenHandedURLs(*mainForm, handed); };
    app.Run();
    app.OnOpenURLs = nullptr;
    g_pendingStart = nullptr;
    app.DestroyComponent(std::exchange(mainForm->Favorites.BookmarkDlg, nullptr));
    app.DestroyComponent(std::exchange(mainForm->AboutBox, nullptr));
    app.DestroyComponent(mainForm);
    return 0;
}
