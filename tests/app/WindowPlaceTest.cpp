// The main window's place between runs: its bounds, its maximised state and
// the favorites panel's width are written to setting.ini at close and taken
// before the next start shows the window; values that are missing, bad or
// off every monitor give a window the user can reach.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/MAIN.h"
#include "platform/vcl/Application.h"
#include "support/MainWindow.h"
#include "support/RealInput.h"
#include "support/WaitUntil.h"
#include "support/WindowManager.h"

using namespace test;

namespace {

// Counts the files renamed into a folder under a name, while it lives.
class RenameCounter {
public:
    RenameCounter(const fs::path& folder, std::string name)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name_(std::move(name))
    {
        if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO);
    }
    ~RenameCounter()
    {
        if (fd_ >= 0) close(fd_);
    }
    RenameCounter(const RenameCounter&) = delete;
    RenameCounter& operator=(const RenameCounter&) = delete;
    int Count()
    {
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = read(fd_, buffer, sizeof buffer)) > 0)
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if (event->len && name_ == event->name) ++count_;
                p += sizeof(inotify_event) + event->len;
            }
        return count_;
    }

private:
    int fd_;
    std::string name_;
    int count_ = 0;
};

const ScreenGeometry kFirstStart{180, 131, 872, 768};
constexpr int kFirstPanelWidth = 145;

class WindowPlace : public MainWindowTest {
protected:
    static ScreenGeometry Screen()
    {
        auto screen = Gdk::Screen::get_default();
        return {0, 0, screen->get_width(), screen->get_height()};
    }
    static ScreenGeometry FormBounds(TMainForm& f) { return {f.Left(), f.Top(), f.Width(), f.Height()}; }
};

// Under a window manager, the window shown, moved and closed by real input.
class WindowPlaceOnDesktop : public WindowPlace {
protected:
    void SetUp() override
    {
        WindowPlace::SetUp();
        REQUIRE_WINDOW_MANAGER(wm);
    }
    // Opens and shows the main window, recording every place X shows it at
    // (the window manager may take it in elsewhere before it shows it).
    TMainForm& Start()
    {
        TMainForm& f = *Open();
        seen.clear();
        auto record = [this, &f] {
            if (Viewable(f.Window())) seen.push_back(GeometryOf(f.Window()));
            return false;
        };
        f.Window().signal_configure_event().connect([record](GdkEventConfigure*) { return record(); }, false);
        f.Window().signal_map_event().connect([record](GdkEventAny*) { return record(); }, false);
        EXPECT_TRUE(ShowManaged(f));
        record();
        return f;
    }
    // Closes it by its close button and forgets it.
    void CloseByButton()
    {
        ClickAt(*form->CloseButton, 9, 3);
        ASSERT_TRUE(Application().Terminated());
        Close();
    }
    bool Shows(TMainForm& f, const ScreenGeometry& g)
    {
        const bool shown = WaitUntil([&] { return GeometryOf(f.Window()) == g && FormBounds(f) == g; }, 5000);
        if (!shown) {
            const ScreenGeometry real = GeometryOf(f.Window());
            ADD_FAILURE() << "expected " << Text(g) << "; X has " << Text(real) << ", the form "
                          << Text(FormBounds(f));
        }
        return shown;
    }
    static std::string Text(const ScreenGeometry& g)
    {
        return std::to_string(g.width) + " x " + std::to_string(g.height) + " at " + std::to_string(g.x) + ", " +
               std::to_string(g.y);
    }
    WindowManager wm;
    std::vector<ScreenGeometry> seen;
};

std::string ThemeSection() { return IniSectionText(ReadFile("setting.ini"), "Theme"); }

}  // namespace

TEST_F(WindowPlaceOnDesktop, PlaceSizeAndPanelWidthTheUserGaveSurviveARestart)
{
    TMainForm& f = Start();
    DragFrom(*f.ToolBarPanel, 400, 65, -90, 70);
    DragFrom(*f.Image6, 1, 200, 100, 0);
    DragFrom(*f.Image7, 500, 20, 0, -60);
    DragFrom(*f.Splitter1, 0, 200, 60, 0);
    ASSERT_TRUE(WaitUntil([&] { return FormBounds(f) == GeometryOf(f.Window()); }, 5000));
    const ScreenGeometry placed = GeometryOf(f.Window());
    const int panel = f.Panel2->Width();
    ASSERT_NE(placed.x, kFirstStart.x);
    ASSERT_NE(placed.y, kFirstStart.y);
    ASSERT_NE(placed.width, kFirstStart.width);
    ASSERT_NE(placed.height, kFirstStart.height);
    ASSERT_NE(panel, kFirstPanelWidth);
    CloseByButton();

    TMainForm& next = Start();
    EXPECT_TRUE(Shows(next, placed));
    EXPECT_EQ(next.Panel2->Width(), panel);
    EXPECT_EQ(next.WindowState(), TWindowState::wsNormal);
    EXPECT_EQ(next.Addressbar->Width(), placed.width - 425) << "laid out for its size";
    // It appeared there, and nowhere else first.
    for (const ScreenGeometry& g : seen) EXPECT_EQ(g, placed) << Text(g);
    EXPECT_EQ(ThemeSection(), "[Theme]\r\nDir=default\r\n");
}

TEST_F(WindowPlaceOnDesktop, AWindowClosedMaximisedStartsMaximisedAndRestoresToItsNormalPlace)
{
    TMainForm& f = Start();
    DragFrom(*f.ToolBarPanel, 400, 65, 70, 40);
    ASSERT_TRUE(WaitUntil([&] { return FormBounds(f) == GeometryOf(f.Window()); }, 5000));
    const ScreenGeometry normal = GeometryOf(f.Window());
    ASSERT_NE(normal, kFirstStart);
    ClickAt(*f.MaximizeButton, 9, 3);
    ASSERT_TRUE(Shows(f, Screen()));
    CloseByButton();

    TMainForm& next = Start();
    EXPECT_TRUE(Shows(next, Screen()));
    EXPECT_EQ(next.WindowState(), TWindowState::wsMaximized);
    EXPECT_EQ(next.CloseButton->Left(), Screen().width - 30);
    ClickAt(*next.MaximizeButton, 9, 3);
    EXPECT_TRUE(Shows(next, normal)) << "at " << GeometryOf(next.Window()).x << ", " << GeometryOf(next.Window()).y
                                     << " size " << GeometryOf(next.Window()).width << " x "
                                     << GeometryOf(next.Window()).height;
    EXPECT_EQ(next.WindowState(), TWindowState::wsNormal);

    // Restored before it closed, it starts restored.
    CloseByButton();
    TMainForm& third = Start();
    EXPECT_TRUE(Shows(third, normal));
    EXPECT_EQ(third.WindowState(), TWindowState::wsNormal);
}

// Narrowed by its frame to a strip while it runs, the window starts at the
// first start's size next time, where it was.
TEST_F(WindowPlaceOnDesktop, AWindowNarrowedPastUseStartsAtTheDefaultSize)
{
    TMainForm& f = Start();
    DragFrom(*f.Image6, 1, 200, 120 - f.Width(), 0);
    ASSERT_TRUE(WaitUntil([&] { return f.Width() < 125 && FormBounds(f) == GeometryOf(f.Window()); }, 5000))
        << f.Width();
    const ScreenGeometry narrowed = GeometryOf(f.Window());
    CloseByButton();
    EXPECT_NE(ReadFile("setting.ini").find("Width=" + std::to_string(narrowed.width) + "\r\n"), std::string::npos);

    TMainForm& next = Start();
    EXPECT_TRUE(Shows(next, {narrowed.x, narrowed.y, kFirstStart.width, kFirstStart.height}));
    EXPECT_EQ(next.Addressbar->Width(), kFirstStart.width - 425);
}

TEST_F(WindowPlaceOnDesktop, APlaceOffEveryMonitorComesBackOntoTheScreen)
{
    WriteFile("setting.ini", "[Theme]\r\nDir=default\r\n[Window]\r\nLeft=5000\r\nTop=-3000\r\nWidth=700\r\n"
                             "Height=500\r\nMaximized=0\r\nPanelWidth=145\r\n");
    TMainForm& f = Start();
    const ScreenGeometry onScreen{Screen().width - 700, 0, 700, 500};
    EXPECT_TRUE(Shows(f, onScreen));
    for (const ScreenGeometry& g : seen) EXPECT_EQ(g, onScreen) << Text(g);
}

TEST_F(WindowPlace, MissingOrBadValuesFallBackAndAPlaceOffScreenIsBroughtBack)
{
    const ScreenGeometry s = Screen();
    const int W = kFirstStart.width, H = kFirstStart.height, X = kFirstStart.x, Y = kFirstStart.y;
    struct Case {
        std::string window;  // the section's lines
        ScreenGeometry bounds;
        int panel;
        bool maximised;
    };
    const Case cases[] = {
        {"", kFirstStart, kFirstPanelWidth, false},
        {"Left=300\nTop=200\nWidth=640\nHeight=480\nMaximized=1\nPanelWidth=200\n", {300, 200, 640, 480}, 200, true},
        {"Left=abc\nTop=\nWidth=900px\nHeight=-5\n", kFirstStart, kFirstPanelWidth, false},
        {"Width=0\nHeight=100000\n", kFirstStart, kFirstPanelWidth, false},
        {"Width=1.5e3\nHeight=2147483648\n", kFirstStart, kFirstPanelWidth, false},
        {"Width=99\nHeight=10001\n", kFirstStart, kFirstPanelWidth, false},
        {"Width=425\nHeight=10000\n", {X, Y, 425, 10000}, kFirstPanelWidth, false},
        // Too narrow or too low to use: the first start's size, both ways.
        {"Width=120\nHeight=700\n", kFirstStart, kFirstPanelWidth, false},
        {"Left=300\nWidth=424\nHeight=700\n", {300, Y, W, H}, kFirstPanelWidth, false},
        {"Width=700\nHeight=299\n", kFirstStart, kFirstPanelWidth, false},
        {"Width=700\nHeight=300\n", {X, Y, 700, 300}, kFirstPanelWidth, false},
        {"Width= 900 \n", {X, Y, 900, H}, kFirstPanelWidth, false},
        {"Maximized=yes\n", kFirstStart, kFirstPanelWidth, false},
        {"Maximized=2\n", kFirstStart, kFirstPanelWidth, false},
        // The panel keeps a width the splitter could give it.
        {"PanelWidth=-3\n", kFirstStart, kFirstPanelWidth, false},
        {"PanelWidth=29\n", kFirstStart, kFirstPanelWidth, false},
        {"PanelWidth=30\n", kFirstStart, 30, false},
        {"PanelWidth=842\n", kFirstStart, 842, false},
        {"PanelWidth=843\n", kFirstStart, kFirstPanelWidth, false},
        {"Width=425\nPanelWidth=396\n", {X, Y, 425, H}, kFirstPanelWidth, false},
        {"Width=425\nPanelWidth=395\n", {X, Y, 425, H}, 395, false},
        // Off the screen: onto it, wholly where it fits.
        {"Left=5000\nTop=4000\n", {s.width - W, s.height - H, W, H}, kFirstPanelWidth, false},
        {"Left=-2000\nTop=100\n", {0, 100, W, H}, kFirstPanelWidth, false},
        {"Left=100\nTop=-1\n", {100, 0, W, H}, kFirstPanelWidth, false},
        {"Left=" + std::to_string(s.width - 99) + "\n", {s.width - W, Y, W, H}, kFirstPanelWidth, false},
        {"Top=" + std::to_string(s.height - 39) + "\n", {X, s.height - H, W, H}, kFirstPanelWidth, false},
        {"Left=0\nTop=0\nWidth=3000\nHeight=2000\n", {0, 0, 3000, 2000}, kFirstPanelWidth, false},
        {"Left=5000\nTop=0\nWidth=3000\n", {0, 0, 3000, H}, kFirstPanelWidth, false},
        // Enough of the top edge on the screen to take hold of: kept.
        {"Left=" + std::to_string(s.width - 100) + "\nTop=" + std::to_string(s.height - 40) + "\n",
         {s.width - 100, s.height - 40, W, H}, kFirstPanelWidth, false},
        {"Left=-772\nTop=0\n", {-772, 0, W, H}, kFirstPanelWidth, false},
        {"Left=-773\nTop=0\n", {0, 0, W, H}, kFirstPanelWidth, false},
    };
    for (const Case& c : cases) {
        const std::string file = "[Theme]\r\nDir=default\r\n[Window]\r\n" + c.window;
        WriteFile("setting.ini", file);
        TMainForm& f = *Open();
        EXPECT_EQ(FormBounds(f), c.bounds) << c.window << "bounds " << f.Left() << ", " << f.Top() << " "
                                           << f.Width() << " x " << f.Height();
        EXPECT_EQ(f.Panel2->Width(), c.panel) << c.window;
        EXPECT_EQ(f.WindowState(), c.maximised ? TWindowState::wsMaximized : TWindowState::wsNormal) << c.window;
        EXPECT_EQ(f.Addressbar->Width(), c.bounds.width - 425) << c.window;
        Close();
        EXPECT_EQ(ReadFile("setting.ini"), file) << "read only";
    }
}

TEST_F(WindowPlace, ClosingWritesItsOwnSectionAndLeavesTheThemeAndOtherLinesAlone)
{
    WriteFile("setting.ini", "; the user's note\r\n[Theme]\r\nDir=default\r\n");
    TMainForm& f = *Open();
    f.SetBounds(250, 120, 700, 600);
    f.Panel2->SetWidth(180);
    f.Close();
    EXPECT_EQ(ReadFile("setting.ini"), "; the user's note\r\n[Theme]\r\nDir=default\r\n[Window]\r\nLeft=250\r\n"
                                       "Top=120\r\nWidth=700\r\nHeight=600\r\nMaximized=0\r\nPanelWidth=180\r\n");
}

// Closing saves the theme and the window's place in one save of the file:
// it is replaced once, and a save that fails part way leaves the old file
// whole, never some values new and the others old.
TEST_F(WindowPlace, ClosingSavesTheFileOnceAndWhole)
{
    const std::string old = "[Theme]\r\nDir=default\r\n[Window]\r\nLeft=1\r\nTop=2\r\nWidth=800\r\n"
                            "Height=600\r\nMaximized=0\r\nPanelWidth=145\r\n";
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "the disk takes only a little more" : "the disk takes it");
        WriteFile("setting.ini", old);
        messages.clear();
        TMainForm& f = *Open();
        f.SetBounds(250, 120, 700, 600);
        RenameCounter renames(fs::current_path(), "setting.ini");
        {
            // Room for the first new value written alone, not for all.
            std::unique_ptr<FileSizeLimit> limit;
            if (fails) limit = std::make_unique<FileSizeLimit>(old.size() + 2);
            f.Close();
        }
        if (fails) {
            EXPECT_EQ(ReadFile("setting.ini"), old);
            EXPECT_EQ(renames.Count(), 0);
            EXPECT_EQ(messages, std::vector<std::string>{"./setting.ini に書き込めません"});
        } else {
            EXPECT_EQ(ReadFile("setting.ini"), "[Theme]\r\nDir=default\r\n[Window]\r\nLeft=250\r\nTop=120\r\n"
                                               "Width=700\r\nHeight=600\r\nMaximized=0\r\nPanelWidth=145\r\n");
            EXPECT_EQ(renames.Count(), 1);
            EXPECT_TRUE(messages.empty()) << messages.front();
        }
        Close();
    }
}

