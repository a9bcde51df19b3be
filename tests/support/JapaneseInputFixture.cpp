/*
 * Drives a real input method from a test and reads back what the page received. The test's
 * parameter picks the method. When it cannot compose, Compose types the plain text and Composed
 * returns that same kind of text, so one test body serves both cases. Composing pauses after each
 * step, so the method has handled the keys before the next ones go out.
 */
#include "support/JapaneseInputFixture.h"

#include "platform/vcl/Application.h"
#include "platform/web/WebContext.h"
#include "support/RealInput.h"
#include "support/RunScript.h"
#include "support/WaitUntil.h"

namespace test {

void JapaneseInput::SetUp()
{
    BrowsingTest::SetUp();
    // A skip in the base's SetUp only returns from that function, so without this check the steps
    // below would still run.
    if (IsSkipped()) return;
    ASSERT_TRUE(wm.Running());
    // Pages drawn as the program draws them on this machine.
    ChooseEngineDrawing();
    ime = std::make_unique<InputMethod>(GetParam());
    ASSERT_TRUE(ime->Started());
    // The program's message hook, which offers page keys to the browser.
    gdk_event_handler_set([](GdkEvent* event, gpointer) { Application().HandleEvent(event); }, nullptr, nullptr);
}

void JapaneseInput::TearDown()
{
    BrowsingTest::TearDown();
    ime.reset();
}

void JapaneseInput::StartComposing(const std::string& romaji)
{
    TypeText(romaji);
    SettleInput(300);
    PressKeys("space");
    SettleInput(300);
}

void JapaneseInput::Compose(const std::string& romaji, const std::string& plain)
{
    if (!ime->Composes()) {
        TypeText(plain);
        SettleInput(200);
        return;
    }
    StartComposing(romaji);
    PressKeys("Return");
    SettleInput(300);
}

std::string JapaneseInput::Composed(const std::string& japanese, const std::string& plain) const
{
    return ime->Composes() ? japanese : plain;
}

std::string JapaneseInput::Script(TIEWindow* view, const std::string& script)
{
    return RunScript(view->WebBrowser1.Application(), script);
}

bool JapaneseInput::WaitScript(TIEWindow* view, const std::string& script, const std::string& expected)
{
    // Keeps the latest answer, so a timeout reports what the page gave last.
    std::string last;
    const bool got = WaitUntil([&] { return (last = Script(view, script)) == expected; }, kPageTimeout);
    EXPECT_EQ(last, expected) << script;
    return got;
}

}  // namespace test
