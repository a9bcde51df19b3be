// The Internet options program's window: each setting through the registry
// file and back, what it refuses to write, and clearing the shared web data
// against browsers in processes of their own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <glibmm/spawn.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinbutton.h>
#include <gtkmm/window.h>

#include "app/DeveloperTools.h"
#include "app/ProgramNames.h"
#include "app/StartUp.h"
#include "browsing/ProxySetting.h"
#include "browsing/ContentBlocking.h"
#include "browsing/MemorySetting.h"
#include "options/Clearables.h"
#include "options/OptionsWindow.h"
#include "platform/store/DownloadStore.h"
#include "platform/store/LoginStore.h"
#include "platform/store/ShortcutIcons.h"
#include "platform/store/SitePermissions.h"
#include "platform/base/Error.h"
#include "platform/store/Registry.h"
#include "platform/vcl/Application.h"
#include "platform/web/WebBrowser.h"
#include "support/Fixtures.h"
#include "support/HttpServer.h"
#include "support/SecretService.h"
#include "support/RealInput.h"
#include "support/WaitUntil.h"
#include "support/Widgets.h"
#include "support/WindowManager.h"

using namespace test;

namespace {

constexpr int kTimeout = 10000;


// Replaces every "{key}" of `text`.
std::string Fill(std::string text, const std::vector<std::pair<std::string, std::string>>& values)
{
    // Pairs are filled in order, each search starting again at the front, so a value must not hold
    // its own placeholder or the loop would not end. A later pair also fills what an earlier value
    // brought in. A placeholder without a pair stays as it is, which lets a text be filled in two
    // passes. The added 2 counts the braces: "{fav}" is 5 characters long.
    for (const auto& [key, value] : values)
        for (std::size_t at; (at = text.find("{" + key + "}")) != std::string::npos;)
            text.replace(at, key.size() + 2, value);
    return text;
}

// The registry as a user has it: the shell folders with a value of their
// own beside Favorites, a comment, a home page and a section of another
// program.
const char* const kRegistry =
    "; my settings\r\n"
    "[Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders]\r\n"
    "Personal=/home/me/Documents\r\n"
    "Favorites={fav}\r\n"
    "[Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders]\r\n"
    "Favorites={fav}\r\n"
    "[Software\\Vornix\\WebBrowser]\r\n"
    "HomePage={home}\r\n"
    "[Other]\r\n"
    "Key = kept as written \r\n";
constexpr const char* kOldHome = "http://old.example/";

// Gives each test a home of its own in a temporary folder, with kRegistry as its registry file,
// and collects the messages the program would tell the user. Tests then drive an OptionsWindow
// through its named widgets and compare the file or what a second window shows.
class OptionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_DISPLAY();
        UseHome(dir.Path() / "home");
        favorites = DefaultFavoritesDir();
        other = (dir.Path() / "Other Favorites").string();
        // It has to exist, since a favorites folder that is missing is refused.
        fs::create_directories(other);
        WriteFile(UserRegistryFile(), Registry(favorites));
        // Kept as "caption: text", the form the refusal tests compare whole.
        Application().MessageSink = [this](const std::string& caption, const std::string& text) {
            messages.push_back(caption + ": " + text);
        };
    }
    void TearDown() override
    {
        // Both sinks may hold references into the finished test, while the application object
        // lives on for the next one. Clearing them here also covers a test that an ASSERT ended
        // early.
        Application().MessageSink = nullptr;
        Application().ConfirmSink = nullptr;
    }

    static std::string Registry(const std::string& fav) { return Fill(kRegistry, {{"fav", fav}, {"home", kOldHome}}); }

public:
    // Public because the cases' `prepare` functions are no members of the fixture, yet reach into
    // it, as AFileIsNoFolder does for `other`.
    TempDir dir;
    std::string favorites;
    std::string other;
    std::vector<std::string> messages;
};

// ---------------------------------------------------------------------------
// Settings.

struct SettingCase {
    // The cases are built before any test has its temporary folder, so paths appear in them as
    // placeholders, and the test fills them in.
    std::string name;
    std::string entry;  // the entry the user types into
    std::string typed;  // "{other}" stands for another folder
    std::string file;   // the registry afterwards; "{fav}" the old folder
};

// GoogleTest finds this by the argument's type and prints the case's name where it would otherwise
// dump the bytes of the struct.
void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.name; }

class Setting : public OptionsTest, public testing::WithParamInterface<SettingCase> {};

TEST_P(Setting, RoundTripsThroughTheRegistryKeepingEverythingElse)
{
    const SettingCase& c = GetParam();
    const std::vector<std::pair<std::string, std::string>> values = {{"fav", favorites}, {"other", other}};
    {
        // This window is gone before the file is read and the second one opens, so what the second
        // shows can only come from what was stored.
        OptionsWindow window;
        Named<Gtk::Entry>(window, c.entry)->set_text(Fill(c.typed, values));
        Named<Gtk::Button>(window, "apply")->clicked();
        // The text after the check is evaluated only when the check fails, which is when there is
        // a message, so front() is not called on an empty vector.
        EXPECT_TRUE(messages.empty()) << messages.front();
    }
    // The whole file is compared byte for byte: the comment, the CRLF line ends, the value beside
    // Favorites and the blanks in "Key = kept as written " must all survive the write.
    EXPECT_EQ(ReadFile(UserRegistryFile()), Fill(c.file, values));

    OptionsWindow again;
    // A folder typed with a slash at its end is stored and shown without it: "{other}/" comes back
    // as "{other}". The size check leaves a lone "/" whole. The home page of the cases does not
    // end in a slash and is compared as typed.
    const std::string shown = Fill(c.typed, values);
    EXPECT_EQ(Named<Gtk::Entry>(again, c.entry)->get_text(), shown.size() > 1 && shown.back() == '/'
                                                                 ? shown.substr(0, shown.size() - 1)
                                                                 : shown);
}

// Fill runs twice on the expected files. Here it sets the home page and leaves "{fav}" standing,
// or turns it into "{other}" under both shell folder keys; the test's own call then puts in the
// real paths.
INSTANTIATE_TEST_SUITE_P(
    Settings, Setting,
    testing::Values(SettingCase{"HomePage", "home-page", "http://127.0.0.1:8/ホーム?q=1",
                                Fill(kRegistry, {{"home", "http://127.0.0.1:8/ホーム?q=1"}})},
                    SettingCase{"EmptyHomePageMeansTheStartPage", "home-page", "", Fill(kRegistry, {{"home", ""}})},
                    SettingCase{"FavoritesFolderUnderBothKeys", "favorites-folder", "{other}/",
                                Fill(kRegistry, {{"fav", "{other}"}, {"home", kOldHome}})}),
    [](const testing::TestParamInfo<SettingCase>& info) { return info.param.name; });

TEST_F(OptionsTest, AHomePageIsAddedToARegistryWithoutOne)
{
    // Unlike kRegistry this file ends its lines with a bare LF, and it has no section of the
    // browser.
    const std::string without = Fill(
        "[Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders]\nFavorites={fav}\n", {{"fav", favorites}});
    WriteFile(UserRegistryFile(), without);
    OptionsWindow window;
    EXPECT_EQ(Named<Gtk::Entry>(window, "home-page")->get_text(), "");
    Named<Gtk::Entry>(window, "home-page")->set_text("http://new.example/");
    EXPECT_TRUE(window.Apply());
    // The missing section is added at the end, with the file's own LF line ends rather than CRLF,
    // and the text before it is untouched.
    EXPECT_EQ(ReadFile(UserRegistryFile()), without + "[Software\\Vornix\\WebBrowser]\nHomePage=http://new.example/\n");
    // What the browser's home button reads.
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(kHomePageKey));
    EXPECT_EQ(registry.ReadString("HomePage"), "http://new.example/");
}

// The search service: a listed one by its name, a custom address with its
// encoding, each shown again by the next window; a custom address that
// cannot search is refused and nothing is written.
TEST_F(OptionsTest, TheSearchServiceIsChosenFromTheListOrTyped)
{
    // The browser's section as it stands before each case. A refused or unchanged choice must
    // leave exactly this, and an accepted one adds its lines after it.
    const std::string key = "[Software\\Vornix\\WebBrowser]\r\nHomePage=" + std::string(kOldHome) + "\r\n";
    const struct {
        int row;  // in the list; the last is 「カスタム」
        const char *address, *encoding;
        bool accepted;
        std::string section;  // what the key holds afterwards
    } cases[] = {
        {2, "", kUtf8, true, key + "SearchService=Bing\r\n"},
        // The service's name goes last: a browser reading between the writes
        // still finds the service it had.
        {4, "http://127.0.0.1:8/find?q=%s", kShiftJis, true,
         key + "SearchURL=http://127.0.0.1:8/find?q=%s\r\nSearchEncoding=Shift_JIS\r\nSearchService=Custom\r\n"},
        {4, "http://127.0.0.1:8/find?q=", kUtf8, false, key},
        {4, "javascript:alert('%s')", kUtf8, false, key},
        // The default, unchanged: nothing to write.
        {0, "", kUtf8, true, key},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // Each case starts from the same file, so none sees the service that an earlier one chose.
        WriteFile(UserRegistryFile(), Registry(favorites));
        messages.clear();
        {
            OptionsWindow window;
            // A registry that names no service shows Google, the row 0 of the last case. That is
            // why choosing row 0 changes nothing.
            EXPECT_EQ(Named<Gtk::ComboBoxText>(window, "search-service")->get_active_text(), "Google");
            Named<Gtk::ComboBoxText>(window, "search-service")->set_active(c.row);
            Named<Gtk::Entry>(window, "search-address")->set_text(c.address);
            Named<Gtk::ComboBoxText>(window, "search-encoding")->set_active_text(c.encoding);
            // Of the two refused addresses, one has no %s to put the search words in, and the
            // other has it but is a script instead of a page's address.
            EXPECT_EQ(window.Apply(), c.accepted);
        }
        EXPECT_EQ(IniSectionText(ReadFile(UserRegistryFile()), "Software\\Vornix\\WebBrowser"), c.section);
        EXPECT_EQ(messages.size(), c.accepted ? 0u : 1u);
        if (!c.accepted) continue;
        OptionsWindow again;
        EXPECT_EQ(Named<Gtk::ComboBoxText>(again, "search-service")->get_active_row_number(), c.row);
        // Only the custom row brings its address back; for a listed service the entry is empty.
        EXPECT_EQ(Named<Gtk::Entry>(again, "search-address")->get_text(), c.row == 4 ? c.address : "");
    }
}

TEST_F(OptionsTest, WhatStartingADownloadShowsIsKept)
{
    // The order matters for the checks after the loop: the window is chosen last, so it is what
    // the file must hold in the end. Its round also has to replace the value that the notice's
    // round stored.
    for (const char* radio : {"download-start-notice", "download-start-window"}) {
        {
            OptionsWindow window;
            Named<Gtk::RadioButton>(window, radio)->set_active(true);
            EXPECT_TRUE(window.Apply());
        }
        OptionsWindow again;
        EXPECT_TRUE(Named<Gtk::RadioButton>(again, radio)->get_active()) << radio;
    }
    EXPECT_EQ(ReadDownloadStart(), TDownloadStart::Window);
    EXPECT_NE(ReadFile(UserRegistryFile()).find("DownloadStart=Window"), std::string::npos);
}

// The proxy on the page 「接続」: a manual one is kept with its addresses and
// shown again; one that names no proxy, or a port that is none, is refused.
TEST_F(OptionsTest, TheProxyIsSetOnTheConnectionPage)
{
    // The refused cases in turn: a manual proxy with no address at all, a port above 65535, and a
    // SOCKS address without a port. The addresses are empty for the two choices that need none.
    const struct {
        const char* radio;
        const char *http, *socks, *direct;
        bool accepted;
    } cases[] = {
        {"proxy-manual", "proxy.example:8080", "", "*.corp; 10.0.0.0/8", true},
        {"proxy-manual", "", "", "", false},
        {"proxy-manual", "proxy.example:99999", "", "", false},
        {"proxy-manual", "", "socks.example", "", false},
        {"proxy-none", "", "", "", true},
        {"proxy-desktop", "", "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.radio) + " " + c.http + c.socks);
        messages.clear();
        // The registry is not written anew between these cases, so a refused one is measured
        // against what the case before it left, not against the defaults.
        const TProxySetting before = ReadProxySetting();
        {
            OptionsWindow window;
            Named<Gtk::RadioButton>(window, c.radio)->set_active(true);
            Named<Gtk::Entry>(window, "proxy-http")->set_text(c.http);
            Named<Gtk::Entry>(window, "proxy-socks")->set_text(c.socks);
            Named<Gtk::Entry>(window, "proxy-direct")->set_text(c.direct);
            EXPECT_EQ(window.Apply(), c.accepted);
        }
        EXPECT_EQ(messages.size(), c.accepted ? 0u : 1u);
        const TProxySetting after = ReadProxySetting();
        if (!c.accepted) {
            EXPECT_TRUE(after == before);
            continue;
        }
        // This holds for the choices without a proxy too: their empty entries replace the
        // "proxy.example:8080" that the first case stored.
        EXPECT_EQ(after.http, c.http);
        EXPECT_EQ(after.direct, c.direct);
        OptionsWindow again;
        EXPECT_TRUE(Named<Gtk::RadioButton>(again, c.radio)->get_active());
        EXPECT_EQ(Named<Gtk::Entry>(again, "proxy-http")->get_text(), c.http);
    }
}

struct RefusalCase {
    std::string name;
    // Runs after SetUp and before the window opens, so it can change the registry file or put
    // something into the other folder.
    std::function<void(OptionsTest&)> prepare;
    std::string entry, typed;  // "{other}" stands for another folder
    std::string message;       // "{typed}", "{file}"
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusal : public OptionsTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, WritesNothingAndTellsWhy)
{
    const RefusalCase& c = GetParam();
    // Comes before the window is built, so the window already meets the prepared state when it
    // first shows the settings.
    c.prepare(*this);
    const std::string file = UserRegistryFile();
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    // Only a regular file is read. Opening a FIFO for reading waits for a writer, and here none
    // would come, so the test would hang.
    const std::string bytes = S_ISREG(before.st_mode) ? ReadFile(file) : "";

    const std::string typed = Fill(c.typed, {{"other", other}});
    OptionsWindow window;
    // The window has to be visible first, or the later check that OK left it open would fail
    // whatever OK did.
    window.show();
    Named<Gtk::Entry>(window, c.entry)->set_text(typed);
    Named<Gtk::Button>(window, "ok")->clicked();

    // Comparing the whole list asks for exactly one message: opening the window says nothing, and
    // the refusal is told once.
    EXPECT_EQ(messages, std::vector<std::string>{std::string(kOptionsTitle) + ": " +
                                                 Fill(c.message, {{"typed", typed}, {"file", file}})});
    EXPECT_TRUE(window.get_visible()) << "the window stays open for another try";
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    // The same inode means the file was not replaced by a new one of the same name, which a
    // comparison of the contents alone would miss.
    EXPECT_EQ(after.st_ino, before.st_ino);
    if (S_ISREG(after.st_mode)) {
        EXPECT_EQ(ReadFile(file), bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusal,
    testing::Values(
        RefusalCase{"MissingFavoritesFolder", [](OptionsTest&) {}, "favorites-folder", "/no/such/folder",
                    PlatformMessages::FavoritesNotFound("{typed}")},
        RefusalCase{"AFileIsNoFolder", [](OptionsTest& t) { WriteFile(t.other + "/file", "x"); }, "favorites-folder",
                    "{other}/file", PlatformMessages::FavoritesNotFound("{typed}")},
        RefusalCase{"RelativeFolder", [](OptionsTest&) {}, "favorites-folder", "Favorites",
                    PlatformMessages::FavoritesNotFound("{typed}")},
        RefusalCase{"UnreadableRegistry",
                    [](OptionsTest&) {
                        // A FIFO takes the place of the registry file. Its mode 0600 would let the
                        // owner read it, yet the expected message gives the reason for EACCES, so
                        // the refusal is about the kind of file and not its permissions.
                        fs::remove(UserRegistryFile());
                        ASSERT_EQ(mkfifo(UserRegistryFile().c_str(), 0600), 0);
                    },
                    "home-page", "http://new/",
                    PlatformMessages::FileOpen("{file}", PlatformMessages::SystemReason(EACCES))}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// Shows the window and waits until it is on the screen.
void ShowOnScreen(OptionsWindow& window)
{
    window.present();
    // An ASSERT that fails here leaves only this function: the test counts as failed, but its next
    // lines still run.
    ASSERT_TRUE(WaitUntil([&] { return window.get_mapped(); }, kTimeout));
    SettleInput(200);
}

// A click with the real pointer in the middle of `widget` of `window`, on a
// scrolling page once the user has scrolled it into sight.
void ClickOn(Gtk::Window& window, Gtk::Widget& widget, double across = 0.5)
{
    int x = 0, y = 0, ox = 0, oy = 0;
    // The casts rely on how GTK nests a scrolling page: the scrolled window holds a viewport, and
    // the viewport holds the page. The widget's place is measured against the page, because that
    // does not change with scrolling.
    if (auto* scroll = static_cast<Gtk::ScrolledWindow*>(widget.get_ancestor(GTK_TYPE_SCROLLED_WINDOW))) {
        Gtk::Widget& page = *static_cast<Gtk::Bin*>(scroll->get_child())->get_child();
        widget.translate_coordinates(page, 0, widget.get_allocated_height() / 2, x, y);
        const auto adjustment = scroll->get_vadjustment();
        // Puts the widget's middle in the middle of the view as far as the page reaches. With a
        // page 1000 high and a view of 400, a widget at 500 scrolls to 300, while one at 900 would
        // want 700 and gets the last position, 600.
        adjustment->set_value(std::clamp(y - adjustment->get_page_size() / 2, adjustment->get_lower(),
                                         adjustment->get_upper() - adjustment->get_page_size()));
        SettleInput();
    }
    // Measured again, now against the window and after the scrolling has settled, since the
    // scrolling moved the widget. `across` picks the point along its width: 0.5 is the middle, 0.2
    // is near the left end.
    widget.translate_coordinates(window, static_cast<int>(widget.get_allocated_width() * across),
                                 widget.get_allocated_height() / 2, x, y);
    // The pointer moves in screen coordinates, so the window's own position on the screen is
    // added.
    window.get_window()->get_origin(ox, oy);
    MovePointer(ox + x, oy + y);
    PressButton(1);
    ReleaseButton(1);
    SettleInput();
}

// The user types the home page and presses OK with the real keyboard and
// pointer; the window closes.
TEST_F(OptionsTest, RealTypingAndOk)
{
    WindowManager wm;
    REQUIRE_WINDOW_MANAGER(wm);
    // Declared after the window manager and therefore destroyed before it, so the window is
    // managed for as long as it exists.
    OptionsWindow window;
    ShowOnScreen(window);
    Gtk::Entry& home = *Named<Gtk::Entry>(window, "home-page");
    ClickOn(window, home);
    // Real keys go to whatever has the keyboard focus, so nothing is typed until the entry has it
    // in an active window.
    ASSERT_TRUE(WaitUntil([&] { return home.is_focus() && window.is_active(); }, kTimeout));
    // Selects the old address, so that the typed one replaces it instead of being added to it.
    PressKeys("ctrl+a");
    TypeText("http://typed.example/");
    ASSERT_TRUE(WaitUntil([&] { return home.get_text() == "http://typed.example/"; }, kTimeout));
    ClickOn(window, *Named<Gtk::Button>(window, "ok"));
    EXPECT_TRUE(WaitUntil([&] { return !window.get_visible(); }, kTimeout));
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(kHomePageKey));
    EXPECT_EQ(registry.ReadString("HomePage"), "http://typed.example/");
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// The general page has grown taller than a laptop's screen: it scrolls, and
// the window with its buttons fits a screen 768 pixels high under a panel.
// (The clicks of the other tests scroll to what they click.)
TEST_F(OptionsTest, TheWindowFitsALaptopScreen)
{
    WindowManager wm;
    REQUIRE_WINDOW_MANAGER(wm);
    OptionsWindow window;
    ShowOnScreen(window);
    // The limit comes to 712 pixels for the whole window.
    EXPECT_LE(GeometryOf(window).height, 768 - 32 - 24);
}

// The pages' memory: the machine's default until the user types a limit of
// their own, which the next start reads.
TEST_F(OptionsTest, TheMemoryLimitIsTypedAndKeptForTheNextStart)
{
    WindowManager wm;
    REQUIRE_WINDOW_MANAGER(wm);
    OptionsWindow window;
    ShowOnScreen(window);
    Gtk::SpinButton& limit = *Named<Gtk::SpinButton>(window, "memory-limit");
    Gtk::SpinButton& interval = *Named<Gtk::SpinButton>(window, "memory-check-interval");
    // Nothing about memory is in the registry yet, so both fields show defaults. The limit depends
    // on the machine but is at most 3072 MiB; the interval is 30.
    EXPECT_EQ(limit.get_value_as_int(), static_cast<int>(DefaultWebMemoryLimitMiB()));
    EXPECT_LE(DefaultWebMemoryLimitMiB(), 3072u);
    EXPECT_EQ(interval.get_value_as_int(), 30);
    for (auto [spin, typed] : {std::pair{&limit, "1536"}, std::pair{&interval, "5"}}) {
        // Its text, left of its buttons.
        ClickOn(window, *spin, 0.2);
        ASSERT_TRUE(WaitUntil([&] { return spin->is_focus() && window.is_active(); }, kTimeout));
        PressKeys("ctrl+a");
        TypeText(typed);
        // A spin button turns typed text into its value when the focus leaves it. The text is then
        // checked again, because a number out of range would have been changed.
        PressKeys("Tab");
        ASSERT_TRUE(WaitUntil([&] { return spin->get_text() == typed; }, kTimeout));
    }
    ClickOn(window, *Named<Gtk::Button>(window, "ok"));
    EXPECT_TRUE(WaitUntil([&] { return !window.get_visible(); }, kTimeout));
    const WebMemoryLimits kept = ReadMemorySetting();
    EXPECT_EQ(kept.limitMiB, 1536u);
    EXPECT_EQ(kept.checkSeconds, 5u);
    // Searched as one string, so the two lines must stand together, in this order and with CRLF
    // ends.
    EXPECT_NE(ReadFile(UserRegistryFile()).find("MemoryLimit=1536\r\nMemoryCheckInterval=5\r\n"), std::string::npos);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// 「起動時」: the tabs of the last run by default; the start page when the
// user chooses it; either kept with the rest of the registry.
TEST_F(OptionsTest, TheStartUpChoiceIsClickedAndKept)
{
    WindowManager wm;
    REQUIRE_WINDOW_MANAGER(wm);
    const std::string before = ReadFile(UserRegistryFile());
    const struct {
        const char* button;
        TStartUp choice;
        const char* value;
    } steps[] = {
        {"startup-start-page", TStartUp::StartPage, "StartPage"},
        {"startup-last-tabs", TStartUp::LastTabs, "LastTabs"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.button);
        OptionsWindow window;
        ShowOnScreen(window);
        const TStartUp shown = Named<Gtk::RadioButton>(window, "startup-start-page")->get_active()
                                   ? TStartUp::StartPage
                                   : TStartUp::LastTabs;
        // The window must open with the other choice, or the click would change nothing and the
        // step would prove nothing.
        EXPECT_NE(shown, step.choice);
        Gtk::RadioButton& button = *Named<Gtk::RadioButton>(window, step.button);
        ClickOn(window, button);
        ASSERT_TRUE(WaitUntil([&] { return button.get_active(); }, kTimeout));
        ClickOn(window, *Named<Gtk::Button>(window, "ok"));
        ASSERT_TRUE(WaitUntil([&] { return !window.get_visible(); }, kTimeout));
        EXPECT_EQ(ReadStartUp(), step.choice);
        // `before` was read once, ahead of both steps, so the second must change the value in
        // place: a second section or a second StartUp line would fail here.
        EXPECT_EQ(ReadFile(UserRegistryFile()),
                  before + "[Software\\Vornix\\Main]\r\nStartUp=" + step.value + "\r\n");
        EXPECT_TRUE(messages.empty()) << messages.front();
    }
}

// ---------------------------------------------------------------------------
// Clearing the web data.

// A browser in a process of its own: this program again, running only the
// probe below, which loads `url` and gives back the title the page makes of
// the cookies it sees.
std::string BrowserSees(const std::string& url)
{
    const std::string out = (fs::path(std::getenv("HOME")) / "probe.txt").string();
    // An answer left by an earlier probe would otherwise pass for this one's if the new probe
    // wrote none.
    fs::remove(out);
    // The child inherits the environment, and with it the test's home. That is how it gets its
    // orders and works on the same web data.
    setenv("VORNIX_COOKIE_PROBE_URL", url.c_str(), 1);
    setenv("VORNIX_COOKIE_PROBE_OUT", out.c_str(), 1);
    std::error_code ec;
    const std::string self = fs::read_symlink("/proc/self/exe", ec).string();
    int status = 0;
    std::string output;
    // Returns only when the probe has ended, so its browser is gone before the test clears
    // anything or starts the next one. The filter keeps the child from running the other tests,
    // and so from starting probes of its own.
    Glib::spawn_sync("", std::vector<std::string>{self, "--gtest_filter=CookieProbe.*"}, Glib::SPAWN_DEFAULT,
                     Glib::SlotSpawnChildSetup(), &output, nullptr, &status);
    // Without the variables the probe skips itself when this process reaches it in its own run.
    unsetenv("VORNIX_COOKIE_PROBE_URL");
    unsetenv("VORNIX_COOKIE_PROBE_OUT");
    EXPECT_EQ(status, 0) << output;
    // The exit status alone does not show that the probe answered, since a skipped test also ends
    // with 0. Only the file does.
    return fs::exists(out) ? ReadFile(out) : "(no answer)";
}

// Runs only when BrowserSees starts it; kept out of the test list.
TEST(CookieProbe, TellsWhatThePageSees)
{
    // A plain test without the OptionsTest fixture, whose SetUp would move to a new home where the
    // cookies of the calling test are not found.
    const char* url = std::getenv("VORNIX_COOKIE_PROBE_URL");
    const char* out = std::getenv("VORNIX_COOKIE_PROBE_OUT");
    if (!url || !out) GTEST_SKIP() << "run by the clearing tests only";
    REQUIRE_DISPLAY();
    TWebBrowser browser;
    Gtk::Window window;
    window.add(browser.Widget());
    window.show_all();
    std::string title;
    browser.OnTitleChange = [&](const std::string& t) { title = t; };
    browser.Navigate(url);
    // The prefix tells the title set by the page's script from any title before it. It is there
    // without cookies too: the title is then just "cookie:".
    ASSERT_TRUE(WaitUntil([&] { return title.rfind("cookie:", 0) == 0; }, kTimeout)) << title;
    WriteFile(out, title);
}

TEST_F(OptionsTest, ClearingRemovesTheCookiesABrowserSeesAfterItsRestart)
{
    const std::string show = "<script>document.title = 'cookie:' + document.cookie;</script>";
    HttpResponse set = HttpResponse::Html(show);
    // Max-Age makes the cookie outlive its browser. Without it, it would be a session cookie, gone
    // with the first process, and the second probe would see nothing even before the clearing.
    set.headers.push_back({"Set-Cookie", "probe=1; Max-Age=3600; Path=/"});
    HttpServer server({{"/set", set}, {"/show", HttpResponse::Html(show)}});

    EXPECT_EQ(BrowserSees(server.Url("/set")), "cookie:probe=1");
    // Kept over a restart of the browser, until cleared.
    EXPECT_EQ(BrowserSees(server.Url("/show")), "cookie:probe=1");

    OptionsWindow window;
    // Leaves the cookies as the only box checked, and the report below names nothing else.
    Named<Gtk::CheckButton>(window, "cache")->set_active(false);
    Named<Gtk::CheckButton>(window, "history")->set_active(false);
    Named<Gtk::Button>(window, "clear")->clicked();
    // The click only starts the clearing, which goes on while the main loop runs. The report and
    // the stores can be judged once Clearing() is false.
    EXPECT_TRUE(window.Clearing());
    ASSERT_TRUE(WaitUntil([&] { return !window.Clearing(); }, kTimeout));
    EXPECT_EQ(Named<Gtk::Label>(window, "clear-status")->get_text(), "削除しました: Cookie と Web サイト データ。");
    EXPECT_TRUE(messages.empty()) << messages.front();

    EXPECT_EQ(BrowserSees(server.Url("/show")), "cookie:");
}

// Saved log-ins go only when the user says yes to a question of their own.
TEST_F(OptionsTest, SavedLogInsAreAskedAboutSeparately)
{
    SecretService secrets;
    if (!secrets.Running()) GTEST_SKIP() << "no Secret Service";
    // Kept once for both rounds: the first answers no and must leave the log-in there for the
    // second to remove.
    TLoginStore::Keep({"http://127.0.0.1:8", "realm", "user", "secret"});
    std::vector<std::string> asked;
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        Application().ConfirmSink = [&](const std::string&, const std::string& text) {
            asked.push_back(text);
            return yes;
        };
        OptionsWindow window;
        for (const TClearable& c : Clearables()) Named<Gtk::CheckButton>(window, c.name)->set_active(false);
        Named<Gtk::CheckButton>(window, "logins")->set_active(true);
        Named<Gtk::CheckButton>(window, "downloads")->set_active(true);
        Named<Gtk::Button>(window, "clear")->clicked();
        ASSERT_TRUE(WaitUntil([&] { return !window.Clearing(); }, kTimeout));
        // A no spares the log-ins alone. The list of downloads checked beside them is cleared in
        // both rounds, and the report names only what really went.
        EXPECT_EQ(Named<Gtk::Label>(window, "clear-status")->get_text(),
                  yes ? "削除しました: ダウンロードの一覧、保存したログイン情報。" : "削除しました: ダウンロードの一覧。");
        EXPECT_EQ(TLoginStore::All().size(), yes ? 0u : 1u);
    }
    // The sink refers to variables of this test, so it must not outlive them.
    Application().ConfirmSink = nullptr;
    // One question for each clearing: the downloads are cleared without one.
    EXPECT_EQ(asked.size(), 2u);
}

// Each of our own stores has a box of its own: clearing one leaves the
// others, and the report names what went.
TEST_F(OptionsTest, EachBoxClearsItsOwnAndTheReportNamesIt)
{
    const std::string downloads =
        "[1]\nURL=http://127.0.0.1/f\nPath=/tmp/f\nName=f\nStarted=1\nSize=1\nReceived=1\nState=done\n";
    const struct {
        const char* box;
        const char* told;
        bool permissionsLeft, downloadsLeft;
    } cases[] = {
        {"site-permissions", "サイトごとの許可", false, true},
        {"downloads", "ダウンロードの一覧", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        // Both stores are filled again in each round, since the round before emptied one of them.
        // The counts below then show 1 for the store left alone and 0 for the one cleared.
        SitePermissions().Set("http://127.0.0.1:8", kPopups, true);
        WriteFile(DownloadListFile(), downloads);
        OptionsWindow window;
        for (const TClearable& other : Clearables()) Named<Gtk::CheckButton>(window, other.name)->set_active(false);
        Named<Gtk::CheckButton>(window, c.box)->set_active(true);
        Named<Gtk::Button>(window, "clear")->clicked();
        ASSERT_TRUE(WaitUntil([&] { return !window.Clearing(); }, kTimeout));
        EXPECT_EQ(Named<Gtk::Label>(window, "clear-status")->get_text(), std::string("削除しました: ") + c.told + "。");
        EXPECT_EQ(SitePermissions().All().size(), c.permissionsLeft ? 1u : 0u);
        EXPECT_EQ(TDownloadStore(DownloadListFile()).Entries().size(), c.downloadsLeft ? 1u : 0u);
        EXPECT_TRUE(messages.empty()) << messages.front();
    }
}

TEST_F(OptionsTest, FetchingTheFavoritesIconsIsSwitchedOffAndKept)
{
    {
        OptionsWindow window;
        auto* fetch = Named<Gtk::CheckButton>(window, "fetch-icons");
        EXPECT_TRUE(fetch->get_active());
        // Emits a click, which toggles the box: it was on, so it goes off.
        fetch->clicked();
        Named<Gtk::Button>(window, "apply")->clicked();
        EXPECT_TRUE(messages.empty()) << messages.front();
    }
    EXPECT_FALSE(ShortcutIconFetching());
    OptionsWindow again;
    EXPECT_FALSE(Named<Gtk::CheckButton>(again, "fetch-icons")->get_active());
}

TEST_F(OptionsTest, ClearingTheCacheOrTheHistoryClearsTheSitesIcons)
{
    for (const char* box : {"cache", "history", "site-icons"}) {
        SCOPED_TRACE(box);
        const std::string kept = ShortcutIconCacheFile("http://127.0.0.1:8/favicon.ico");
        // Written anew for each box, so every round proves that its box alone removes the icon,
        // the boxes of the cache and the history included.
        WriteFile(kept, "icon");
        OptionsWindow window;
        for (const TClearable& other : Clearables()) Named<Gtk::CheckButton>(window, other.name)->set_active(false);
        Named<Gtk::CheckButton>(window, box)->set_active(true);
        Named<Gtk::Button>(window, "clear")->clicked();
        ASSERT_TRUE(WaitUntil([&] { return !window.Clearing(); }, kTimeout));
        EXPECT_FALSE(fs::exists(kept));
    }
}

// Developer tools are off until the user turns them on, and kept as chosen.
TEST_F(OptionsTest, DeveloperToolsAreOffUntilTurnedOn)
{
    {
        OptionsWindow window;
        auto* tools = Named<Gtk::CheckButton>(window, "developer-tools");
        EXPECT_FALSE(tools->get_active());
        tools->set_active(true);
        ASSERT_TRUE(window.Apply());
    }
    EXPECT_TRUE(ReadDeveloperTools());
    // Turning the tools on must not cost the home page or the other program's line, blanks
    // included.
    const std::string registry = ReadFile(UserRegistryFile());
    for (const std::string kept : {std::string("HomePage=") + kOldHome, std::string("Key = kept as written \r\n")})
        EXPECT_NE(registry.find(kept), std::string::npos) << kept << " in\n" << registry;
    OptionsWindow again;
    EXPECT_TRUE(Named<Gtk::CheckButton>(again, "developer-tools")->get_active());
    // The way back is tried as well: a stored "on" has to be replaced, not merely left out as at
    // the start.
    Named<Gtk::CheckButton>(again, "developer-tools")->set_active(false);
    ASSERT_TRUE(again.Apply());
    EXPECT_FALSE(ReadDeveloperTools());
}

TEST_F(OptionsTest, NothingCheckedClearsNothing)
{
    OptionsWindow window;
    for (const TClearable& c : Clearables()) Named<Gtk::CheckButton>(window, c.name)->set_active(false);
    Named<Gtk::Button>(window, "clear")->clicked();
    // No clearing was started, so there is nothing to wait for, and the report stays empty.
    EXPECT_FALSE(window.Clearing());
    EXPECT_EQ(Named<Gtk::Label>(window, "clear-status")->get_text(), "");
}

// ---------------------------------------------------------------------------
// The program itself, as the browser's menu starts it.

TEST_F(OptionsTest, TheProgramStartsAndShowsItsWindow)
{
    std::error_code ec;
    // The program is expected one folder above the test's own: a test at build/tests/name looks
    // for build/vornix-options.
    const fs::path program = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "vornix-options";
    ASSERT_TRUE(fs::exists(program)) << program;
    Glib::Pid pid = 0;
    // Without this flag GLib would see to the ended child itself, and the watch below could not
    // learn its status.
    Glib::spawn_async("", std::vector<std::string>{program.string()}, Glib::SPAWN_DO_NOT_REAP_CHILD,
                      Glib::SlotSpawnChildSetup(), &pid);
    bool ended = false;
    int status = 0;
    Glib::signal_child_watch().connect([&](Glib::Pid, int s) { ended = true, status = s; }, pid);
    // Waits for either outcome, so a program that ends at once fails right away with its status
    // instead of using up the whole timeout.
    const bool shown = WaitUntil([&] { return ended || WindowTitled(kOptionsTitle) != 0; }, kTimeout);
    EXPECT_TRUE(shown && !ended) << "ended with status " << status;
    // Sent only while the child has not been reaped. Afterwards its number may belong to another
    // process.
    if (!ended) kill(pid, SIGTERM);
    // The watch writes to this test's local variables, so the test stays until it has fired, which
    // also leaves no zombie behind.
    EXPECT_TRUE(WaitUntil([&] { return ended; }, kTimeout));
    Glib::spawn_close_pid(pid);
}

}  // namespace

// The sites content blocking is off on, as the browser wrote them: listed,
// and one chosen with the pointer is blocked again for the browser's next
// look, the others kept.
TEST_F(OptionsTest, TheUnblockedSitesAreListedAndOneIsBlockedAgain)
{
    WindowManager wm;
    REQUIRE_WINDOW_MANAGER(wm);
    for (const char* site : {"http://a.example", "https://b.example", "http://c.example:8080"})
        TContentBlocking::SetSiteUnblocked(site, true);
    OptionsWindow window;
    ShowOnScreen(window);
    Gtk::ListBox& list = *Named<Gtk::ListBox>(window, "unblocked-sites");
    std::vector<std::string> shown;
    // Each row of the list wraps a single label with the site's address, which the two casts rely
    // on.
    for (Gtk::Widget* row : list.get_children())
        shown.push_back(static_cast<Gtk::Label*>(static_cast<Gtk::ListBoxRow*>(row)->get_child())->get_text());
    // Sorted by the address as text, not by the order of adding or by host: after the common
    // "http", the ":" of c.example's address comes before the "s" of b.example's "https".
    EXPECT_EQ(shown, (std::vector<std::string>{"http://a.example", "http://c.example:8080", "https://b.example"}));
    // Row 1 is c.example with its port, the middle one, so both its neighbours must be left alone.
    ClickOn(window, *list.get_row_at_index(1));
    // The button works on the selected row, so the selection must have arrived before the next
    // click.
    ASSERT_TRUE(WaitUntil([&] { return list.get_selected_row() == list.get_row_at_index(1); }, kTimeout));
    ClickOn(window, *Named<Gtk::Button>(window, "block-again"));
    ASSERT_TRUE(WaitUntil([&] { return list.get_children().size() == 2; }, kTimeout));
    EXPECT_EQ(TContentBlocking::UnblockedSites(), (std::vector<std::string>{"http://a.example", "https://b.example"}));
    EXPECT_TRUE(messages.empty()) << messages.front();
}
