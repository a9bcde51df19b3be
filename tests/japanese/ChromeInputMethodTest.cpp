// The program's own text fields under IBus and fcitx5, through their GTK
// modules and through XIM, typed through real X keys under the Japanese
// locale: romaji become 日本語, the Enter that commits a conversion is the
// input method's, and the next Enter is the field's.
#include <gtest/gtest.h>

#include <gtkmm/clipboard.h>

#include "browsing/AddressCompletion.h"
#include "browsing/HistoryWindow.h"
#include "browsing/SearchService.h"
#include "support/HttpServer.h"
#include "support/JapaneseInputFixture.h"
#include "support/RealInput.h"
#include "support/WaitUntil.h"

using namespace test;

namespace {

class ChromeInputMethod : public JapaneseInput {
protected:
    // The main window on a page of the server.
    void SetUp() override
    {
        JapaneseInput::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        OpenForm(true);
        TIEWindow* view = NewTab(server.Url("/nihongo"));
        ASSERT_TRUE(WaitPage(view, server.Url("/nihongo"), "日本語の本"));
    }

    // The focus in `box`, empty.
    void FocusBox(TEdit& box)
    {
        form->Window().present();
        box.SetFocus();
        ASSERT_TRUE(WaitUntil([&] { return box.Entry().has_focus() && form->Window().has_toplevel_focus(); },
                              kPageTimeout));
        box.Entry().set_text("");
    }

    // The address the newest tab went to.
    std::string NewestAddress() { return form->ViewList[form->TabCount - 1]->WebBrowser1.LocationURL(); }

    HttpServer server{{
        {"/nihongo", HttpResponse::Html("<meta charset=utf-8><title>日本語の本</title>")},
        {"/find", HttpResponse::Html("<meta charset=utf-8><title>found</title>")},
        {"/%E6%97%A5%E6%9C%AC.html", HttpResponse::Html("<meta charset=utf-8><title>日本</title>")},
    }};
};

// While a word is composed the completion list waits; the Enter that
// commits it opens nothing; once committed, the word completes.
TEST_P(ChromeInputMethod, TheAddressBoxComposesAndItsListWaits)
{
    FocusBox(*form->Addressbar);
    ASSERT_FALSE(HasFatalFailure());
    const int tabs = form->TabCount;
    StartComposing();
    // XIM may compose in a window of its own, and the box shows nothing yet.
    if (GetParam().path == "gtk") EXPECT_TRUE(WaitUntil([&] { return form->Addressbar->Composing(); }, kPageTimeout));
    EXPECT_FALSE(form->AddressCompletion->List().Visible()) << "completed from a text still being composed";
    PressKeys("Return");
    EXPECT_TRUE(WaitUntil([&] { return form->AddressCompletion->List().Visible(); }, kPageTimeout))
        << form->Addressbar->Text();
    EXPECT_EQ(form->Addressbar->Text().rfind("日本語", 0), 0u) << form->Addressbar->Text();
    EXPECT_FALSE(form->Addressbar->Composing());
    EXPECT_EQ(form->TabCount, tabs) << "the Enter that committed opened a tab";
}

// Enter commits; the next Enter searches, in Shift_JIS. A character
// Shift_JIS cannot hold goes as a character reference.
TEST_P(ChromeInputMethod, TheSearchBoxCommitsWithEnterAndSearchesWithTheNext)
{
    WriteSearchService({"", server.Url("/find?q=%s"), kShiftJis});
    FocusBox(*form->SearchBar);
    ASSERT_FALSE(HasFatalFailure());
    const int tabs = form->TabCount;
    Compose("nihongo");
    EXPECT_TRUE(WaitUntil([&] { return form->SearchBar->Text() == "日本語"; }, kPageTimeout)) << form->SearchBar->Text();
    SettleInput(300);
    EXPECT_EQ(form->TabCount, tabs) << "the Enter that committed searched";
    PressKeys("Return");
    ASSERT_TRUE(WaitUntil([&] { return server.Hits("/find") == 1; }, kPageTimeout));
    EXPECT_EQ(NewestAddress(), server.Url("/find?q=%93%FA%96%7B%8C%EA"));

    // Pasted, as such characters mostly come.
    form->Window().present();
    form->SearchBar->SetFocus();
    Gtk::Clipboard::get()->set_text("𠮷野家");
    PressKeys("ctrl+a ctrl+v");
    EXPECT_TRUE(WaitUntil([&] { return form->SearchBar->Text() == "𠮷野家"; }, kPageTimeout)) << form->SearchBar->Text();
    PressKeys("Return");
    ASSERT_TRUE(WaitUntil([&] { return server.Hits("/find") == 2; }, kPageTimeout));
    EXPECT_EQ(NewestAddress(), server.Url("/find?q=%26%23%31%33%34%30%37%31%3B%96%EC%89%C6"));
}

TEST_P(ChromeInputMethod, TheHistoryWindowsSearchTakesJapanese)
{
    form->H1->Click();
    ASSERT_NE(form->HistoryWindow, nullptr);
    THistoryWindow& window = *form->HistoryWindow;
    ASSERT_TRUE(WaitUntil([&] { return window.Window().is_active() && window.SearchBox().has_focus(); }, kPageTimeout));
    // The method turns to Japanese in a window new to it.
    SettleInput(500);
    Compose("nihongo");
    EXPECT_TRUE(WaitUntil([&] { return window.SearchBox().get_text() == "日本語"; }, kPageTimeout))
        << window.SearchBox().get_text();
    // The Enter that committed opened no page.
    EXPECT_EQ(form->TabCount, 1);
}

// The box shows the page's address as people read it; Enter on it loads
// the same page again.
TEST_P(ChromeInputMethod, TheAddressBoxShowsAnAddressAsItReads)
{
    const std::string uri = server.Url("/%E6%97%A5%E6%9C%AC.html");
    TIEWindow* view = NewTab(uri);
    ASSERT_TRUE(WaitPage(view, uri, "日本"));
    EXPECT_EQ(form->Addressbar->Text(), server.Url("/日本.html"));
    form->Window().present();
    ClickAt(*view, 100, 100);
    PressKeys("ctrl+l");
    ASSERT_TRUE(WaitUntil([&] { return form->Addressbar->Entry().has_focus(); }, kPageTimeout));
    // A copy is the address itself.
    Gtk::Clipboard::get()->set_text("");
    PressKeys("ctrl+c");
    EXPECT_TRUE(WaitUntil([&] { return Gtk::Clipboard::get()->wait_for_text() == uri; }, kPageTimeout))
        << Gtk::Clipboard::get()->wait_for_text();
    PressKeys("Return");
    ASSERT_TRUE(WaitUntil([&] { return server.Hits("/%E6%97%A5%E6%9C%AC.html") == 2; }, kPageTimeout));
    EXPECT_EQ(NewestAddress(), uri);
    EXPECT_EQ(form->Addressbar->Text(), server.Url("/日本.html"));
}

INSTANTIATE_TEST_SUITE_P(Paths, ChromeInputMethod, testing::ValuesIn(kComposingPaths), InputMethodPathNamer());

}  // namespace
