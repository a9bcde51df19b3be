// The application's message and error boxes: a failure that repeats opens
// no second box while the first is open, and every box fits on the screen
// however long its text.
#include "platform/vcl/Application.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/messagedialog.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/WaitUntil.h"
#include "support/WindowManager.h"

namespace {

using namespace test;

// Searches GTK's own list of toplevel windows, since ShowException hands back no pointer to the
// box it opens. Hidden boxes are left out, so one that has been closed but not yet destroyed does
// not count as open.
std::vector<Gtk::MessageDialog*> OpenBoxes()
{
    std::vector<Gtk::MessageDialog*> boxes;
    for (Gtk::Window* window : Gtk::Window::list_toplevels())
        if (auto* box = dynamic_cast<Gtk::MessageDialog*>(window); box && box->get_visible()) boxes.push_back(box);
    return boxes;
}

// Sorted because the order of GTK's toplevel list is not one to rely on. Duplicates are kept, so a
// second box for "a" would show up as {"a", "a", "b"}.
std::vector<std::string> OpenTexts()
{
    std::vector<std::string> texts;
    for (Gtk::MessageDialog* box : OpenBoxes()) texts.push_back(box->property_text().get_value());
    std::sort(texts.begin(), texts.end());
    return texts;
}

void CloseAll()
{
    // The loop runs over a copied list, so a response handler that hides or destroys its box does
    // not disturb the iteration.
    for (Gtk::MessageDialog* box : OpenBoxes()) box->response(Gtk::RESPONSE_OK);
}

class ErrorBoxes : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_DISPLAY();
        // The tests below look for real dialogs on the screen, so no sink may be left over from
        // elsewhere.
        Application().MessageSink = nullptr;
    }
    // GoogleTest runs this after a failed ASSERT too, so a box left open by one test is not
    // counted in the next.
    void TearDown() override { CloseAll(); }
};

TEST_F(ErrorBoxes, TheSameMessageOpensOneBoxWhileItIsOpen)
{
    // ShowException has to return while its box is still open, or the second call would never be
    // reached.
    Application().ShowException("a");
    Application().ShowException("a");
    Application().ShowException("b");
    EXPECT_EQ(OpenTexts(), (std::vector<std::string>{"a", "b"}));

    for (Gtk::MessageDialog* box : OpenBoxes())
        if (box->property_text().get_value() == "a") box->response(Gtk::RESPONSE_OK);
    // No event loop runs in between, so answering a box must take it off the screen before
    // response() returns.
    EXPECT_EQ(OpenTexts(), (std::vector<std::string>{"b"}));
    Application().ShowException("a");
    EXPECT_EQ(OpenTexts(), (std::vector<std::string>{"a", "b"})) << "once closed, it is told again";
}

TEST_F(ErrorBoxes, LongTextWrapsAndTheBoxFitsOnTheScreen)
{
    WindowManager wm;
    REQUIRE_WINDOW_MANAGER(wm);
    std::string words;
    for (int i = 0; i < 3000; ++i) words += "word ";
    std::string japanese;
    for (int i = 0; i < 2000; ++i) japanese += "あ";
    // The path and the Japanese text have no spaces to break at, so wrapping at words alone would
    // not keep them within the screen.
    const std::string texts[] = {
        "ファイル \"resources/" + std::string(4000, 'x') + "/ToolBar.bmp\" は開けません。",
        words,
        japanese,
    };
    const int screenWidth = Gdk::Screen::get_default()->get_width();
    const int screenHeight = Gdk::Screen::get_default()->get_height();
    for (const std::string& text : texts) {
        Application().ShowException(text);
        ASSERT_EQ(OpenBoxes().size(), 1u);
        // GTK reports a width of 1 for a widget that has no allocation yet, and checking the size
        // then would pass for any text.
        Gtk::MessageDialog& box = *OpenBoxes().front();
        // The size the window manager gave it.
        ASSERT_TRUE(WaitUntil([&] { return box.get_mapped() && box.get_allocated_width() > 1; }, 5000));
        EXPECT_LE(box.get_allocated_width(), screenWidth);
        EXPECT_LE(box.get_allocated_height(), screenHeight);
        // The button that closes it lies within the box.
        Gtk::Widget* ok = box.get_widget_for_response(Gtk::RESPONSE_OK);
        ASSERT_NE(ok, nullptr);
        int x = 0, y = 0;
        // Turns the button's top left corner into the box's coordinates: a button at x = 300 that
        // is 80 wide ends at 380, which must not exceed the box's width.
        ASSERT_TRUE(ok->translate_coordinates(box, 0, 0, x, y));
        EXPECT_LE(x + ok->get_allocated_width(), box.get_allocated_width());
        EXPECT_LE(y + ok->get_allocated_height(), box.get_allocated_height());
        // The next round expects exactly one open box and takes the front one, so this one has to
        // go first.
        CloseAll();
    }
}

}  // namespace

// What `vornix ARGUMENT` opens: web and file addresses as given, absolute
// paths as file addresses; anything else is refused before a window opens.
TEST(CommandLineURL, TakesWebAndFileAddressesOnly)
{
    // A path is escaped byte by byte in UTF-8, so 日 becomes %E6%97%A5, while an address that
    // already holds %20 keeps it and does not get %2520.
    const struct {
        const char* argument;
        const char* url;  // null: refused
    } cases[] = {
        {"http://127.0.0.1:8080/x?q=1#top", "http://127.0.0.1:8080/x?q=1#top"},
        {"https://example.com", "https://example.com"},
        {"HTTPS://example.com/", "HTTPS://example.com/"},
        {"http://%E6%97%A5%E6%9C%AC.jp/", "http://%E6%97%A5%E6%9C%AC.jp/"},
        {"file:///tmp/a%20b.html", "file:///tmp/a%20b.html"},
        {"file:///tmp/a.html#sec", "file:///tmp/a.html#sec"},
        {"file:///tmp/a.html?x=1#s", "file:///tmp/a.html?x=1#s"},
        {"file://localhost/tmp/a.html?q", "file://localhost/tmp/a.html?q"},
        {"/tmp/a b.html", "file:///tmp/a%20b.html"},
        {"/tmp/日本.html", "file:///tmp/%E6%97%A5%E6%9C%AC.html"},
        // Not an address, or not one to open from the command line.
        {"", nullptr},
        {"example.com", nullptr},
        {"page.html", nullptr},
        {"-h", nullptr},
        {"--new-tab", nullptr},
        {"http://", nullptr},
        {"http:///path", nullptr},
        {"https://exa mple.com/", nullptr},
        {"http://example.com/\n", nullptr},
        {"ftp://example.com/", nullptr},
        {"javascript:alert(1)", nullptr},
        {"vornix://start/", nullptr},
        {"file://otherhost/etc/passwd", nullptr},
        {"file://otherhost/etc/passwd?x#y", nullptr},
        {"file:?x", nullptr},
        {"data:text/html,<title>x</title>", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> url = CommandLineURL(c.argument);
        // The branch is needed because a std::string must not be built from a null pointer.
        if (c.url)
            EXPECT_EQ(url, std::optional<std::string>(c.url)) << c.argument;
        else
            EXPECT_EQ(url, std::nullopt) << c.argument;
    }
}
