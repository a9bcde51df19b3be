// What a page asks of the user, with the real engine, pages from a server
// in this process and the real pointer and keys: its own dialogs, asked in
// its tab; the question before it is left, when its tab or the window
// closes; and the windows it opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/store/SitePermissions.h"
#include "support/PageQuestionFixture.h"
#include "support/HttpServer.h"
#include "support/RealInput.h"
#include "support/WaitUntil.h"

using namespace test;

namespace {

class PageRequests : public PageQuestionTest {};

// Runs one table of cases, each with its own server and tab. A page's dialog holds up its script
// until it is answered, so the title the script sets afterwards proves which answer the page
// received.
TEST_F(PageRequests, APagesDialogsAreAskedInItsTabInJapaneseAndAnswered)
{
    OpenForm(true);
    // An empty typed leaves the prompt's field alone. The titles come from JavaScript's own text
    // for the answers: a cancelled confirm gives "c false", a cancelled prompt "p null".
    const struct {
        const char* name;
        std::string script;
        std::string message;
        std::vector<std::string> buttons;  // the captions shown, OK last
        bool ok;                           // clicked: OK, else キャンセル
        std::string typed;                 // into a prompt's field
        std::string title;                 // the page's answer
    } cases[] = {
        {"alert", "alert('保存しました'); document.title = 'after'", "保存しました", {"OK"}, true, "", "after"},
        {"confirm, OK", "document.title = 'c ' + confirm('本当に削除しますか?')", "本当に削除しますか?",
         {"キャンセル", "OK"}, true, "", "c true"},
        {"confirm, cancelled", "document.title = 'c ' + confirm('本当に削除しますか?')", "本当に削除しますか?",
         {"キャンセル", "OK"}, false, "", "c false"},
        {"prompt, typed over", "document.title = 'p ' + prompt('名前は?', 'given')", "名前は?", {"キャンセル", "OK"},
         true, "typed", "p typed"},
        {"prompt, cancelled", "document.title = 'p ' + prompt('名前は?', 'given')", "名前は?", {"キャンセル", "OK"},
         false, "", "p null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpServer server({{"/page", ButtonPage("page", c.script)}});
        TIEWindow* view = NewTab(server.Url("/page"));
        ASSERT_TRUE(WaitPage(view, server.Url("/page"), "page"));
        // The click on the page's button runs the case's script, so the dialog comes from a real
        // user action.
        ClickAt(*view, 50, 50);
        const TPageQuestion* question = WaitQuestion(view);
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->heading, TWebBrowser::OriginOf(server.Url("/")) + " からのメッセージ");
        EXPECT_EQ(question->message, c.message);
        std::vector<std::string> shown;
        // An alert has nothing to cancel, so its button must be hidden and shown ends up as just
        // "OK"; the other cases list キャンセル first.
        if (view->Questions().CancelButton().get_visible()) shown.push_back(view->Questions().CancelButton().get_label());
        shown.push_back(view->Questions().OkButton().get_label());
        EXPECT_EQ(shown, c.buttons);
        EXPECT_EQ(question->option, "このページのダイアログを表示しない");
        // The page takes no input while it waits; the window does.
        EXPECT_FALSE(view->WebBrowser1.Widget().get_sensitive());
        // Only the "prompt, typed over" case comes here. Its field starts with the default
        // "given", and the expected title "p typed" holds only if none of that text is left.
        if (!c.typed.empty()) {
            ASSERT_EQ(view->Questions().Fields().size(), 1u);
            EXPECT_EQ(view->Questions().Fields()[0]->get_text(), "given");
            // The field has the focus with its text selected: typing replaces it.
            TypeText(c.typed);
            SettleInput();
        }
        ClickWidget(c.ok ? static_cast<Gtk::Widget&>(view->Questions().OkButton())
                         : view->Questions().CancelButton());
        EXPECT_TRUE(WaitTitle(view, c.title)) << view->Caption();
        EXPECT_FALSE(view->Questions().Asking());
        // The page takes input again once its question is answered, whichever button was clicked.
        EXPECT_TRUE(view->WebBrowser1.Widget().get_sensitive());
        view->WebBrowser1.Widget().get_toplevel()->grab_focus();
        // The tab is closed and the window left to settle while this case's server still exists,
        // because the server goes at the end of each round.
        form->Tabs.CloseTab(*TabOf(view));
        ASSERT_TRUE(WaitIdle());
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PageRequests, ADialogOfATabBehindWaitsUntilItsTabIsShownAndTheOthersGoOn)
{
    OpenForm(true);
    // The delay lets the page load and show its title before the alert holds up its script, and
    // gives the test time to bring the second tab to the front.
    HttpServer server({
        {"/late", HttpResponse::Html("<title>late</title><script>"
                                     "setTimeout(() => { alert('あとで'); document.title = 'answered' }, 500)</script>")},
        {"/other", ButtonPage("other", "document.title = 'clicked'")},
    });
    TIEWindow* late = NewTab(server.Url("/late"));
    ASSERT_TRUE(WaitPage(late, server.Url("/late"), "late"));
    TIEWindow* other = NewTab(server.Url("/other"));
    ASSERT_TRUE(WaitPage(other, server.Url("/other"), "other"));
    // The question is already pending in the hidden tab, though its widgets are not mapped and the
    // tab in front has not changed.
    ASSERT_NE(WaitQuestion(late), nullptr);
    EXPECT_FALSE(late->Questions().get_mapped());
    EXPECT_EQ(form->ActiveView(), other);
    // The window goes on: the other tab's page takes the user's click.
    ClickAt(*other, 50, 50);
    EXPECT_TRUE(WaitTitle(other, "clicked"));

    ClickAt(*TabOf(late), 20, 10);
    ASSERT_TRUE(WaitUntil([&] { return late->Questions().get_mapped(); }, kPageTimeout));
    // Return answers the dialog only when OK has the focus, so the key must wait for it.
    EXPECT_TRUE(WaitUntil([&] { return late->Questions().OkButton().has_focus(); }, kPageTimeout));
    PressKeys("Return");
    EXPECT_TRUE(WaitTitle(late, "answered"));
}

TEST_F(PageRequests, APageThatOpensDialogsInALoopIsStoppedByTheBoxesOwnOption)
{
    OpenForm(true);
    HttpServer server({{"/loop", ButtonPage("loop", "for (let i = 0; i < 100; ++i) alert(i);"
                                                    " document.title = 'done ' + confirm('still?')")}});
    // The page would show alerts "0" to "99" and then a confirm. The test answers "0" plainly,
    // ticks the option on "1", and expects never to see the 98 alerts left or the confirm.
    TIEWindow* view = NewTab(server.Url("/loop"));
    ASSERT_TRUE(WaitPage(view, server.Url("/loop"), "loop"));
    ClickAt(*view, 50, 50);
    ASSERT_NE(WaitQuestion(view), nullptr);
    ClickWidget(view->Questions().OkButton());
    // Waits for the text "1", not just for any question, so that the first alert cannot be taken
    // for the second.
    ASSERT_TRUE(WaitUntil([&] { return view->Questions().Asking() && view->Questions().Shown()->message == "1"; },
                          kPageTimeout));
    ClickWidget(view->Questions().OptionBox());
    EXPECT_TRUE(view->Questions().OptionBox().get_active());
    ClickWidget(view->Questions().OkButton());
    // The rest are answered unseen: the confirm as cancelled.
    EXPECT_TRUE(WaitTitle(view, "done false"));
    EXPECT_FALSE(view->Questions().Asking());

    // A new document of the page may ask again.
    view->WebBrowser1.Refresh();
    // The option lasts only as long as the document in which it was ticked; reloading the same
    // address brings the dialogs back.
    ASSERT_TRUE(WaitPage(view, server.Url("/loop"), "loop"));
    ClickAt(*view, 50, 50);
    EXPECT_NE(WaitQuestion(view), nullptr);
}

// The engine asks before a page is left only when the user has used it.
const std::string kHolding = "<input id=field style='width:300px;height:100px'>"
                             "<script>onbeforeunload = e => { e.preventDefault(); return 'stay'; }</script>";

// Goes through both answers on one tab: staying must leave the page untouched, and leaving must
// close the tab in a way that can be undone.
TEST_F(PageRequests, ClosingATabWhosePageAsksBeforeItIsLeftAsksAndStaysOrClosesAndReopens)
{
    OpenForm(true);
    // Without a body margin the 300 by 100 input begins at the page's corner, so a click at 50, 50
    // lands in it.
    HttpServer server({
        {"/form", HttpResponse::Html("<title>form</title><body style='margin:0'>" + kHolding)},
        {"/plain", HttpResponse::Html("<title>plain</title>")},
    });
    TIEWindow* plain = NewTab(server.Url("/plain"));
    ASSERT_TRUE(WaitPage(plain, server.Url("/plain"), "plain"));
    TIEWindow* view = NewTab(server.Url("/form"));
    ASSERT_TRUE(WaitPage(view, server.Url("/form"), "form"));
    ClickAt(*view, 50, 50);
    // The typing counts as use of the page, and the text is also a marker: it would be lost if the
    // page were reloaded.
    TypeText("kept");
    SettleInput();

    PressKeys("ctrl+w");
    const TPageQuestion* question = WaitQuestion(view);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->heading, "このページを離れますか?");
    EXPECT_EQ(view->Questions().CancelButton().get_label(), "このページにとどまる");
    EXPECT_EQ(view->Questions().OkButton().get_label(), "ページを離れる");
    // Cancel is the button that stays, so giving up the question never loses the page.
    ClickWidget(view->Questions().CancelButton());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(form->TabCount, 2);
    // The field still holding "kept" shows that this is the same document, not one loaded again
    // after a close.
    EXPECT_EQ(RunScript(view->WebBrowser1.Application(), "document.getElementById('field').value"), "kept");

    // Asked again, the page goes; its tab comes back as it was closed.
    PressKeys("ctrl+w");
    // Having stayed once does not silence the page; the next attempt to close asks anew.
    ASSERT_NE(WaitQuestion(view), nullptr);
    ClickWidget(view->Questions().OkButton());
    // The count falls only after the answer, so the close is waited for rather than expected at
    // once.
    ASSERT_TRUE(WaitUntil([&] { return form->TabCount == 1; }, kPageTimeout));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(form->ActiveView(), plain);
    PressKeys("ctrl+shift+t");
    ASSERT_TRUE(WaitUntil([&] { return form->TabCount == 2; }, kPageTimeout));
    // The tab returns to its old place, index 1 after the plain page, with the address it had.
    EXPECT_EQ(form->ViewList[1]->WebBrowser1.LocationURL(), server.Url("/form"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PageRequests, ClosingTheWindowShowsTheTabWhosePageAsksAndStaysWhenTheUserSaysSo)
{
    OpenForm(true);
    HttpServer server({
        {"/form", HttpResponse::Html("<title>form</title><body style='margin:0'>" + kHolding)},
        {"/plain", HttpResponse::Html("<title>plain</title>")},
    });
    TIEWindow* view = NewTab(server.Url("/form"));
    ASSERT_TRUE(WaitPage(view, server.Url("/form"), "form"));
    // Makes the page count as used before another tab covers it; without this the engine would let
    // it go unasked.
    ClickAt(*view, 50, 50);
    TIEWindow* plain = NewTab(server.Url("/plain"));
    ASSERT_TRUE(WaitPage(plain, server.Url("/plain"), "plain"));

    form->Close();
    ASSERT_NE(WaitQuestion(view), nullptr);
    // Unlike an alert in a hidden tab, a question that holds up the closing of the window brings
    // its tab to the front, or the user would not see why the window stays.
    EXPECT_EQ(form->ActiveView(), view);
    ClickWidget(view->Questions().CancelButton());
    // That nothing closes cannot be waited for, so the loop runs a while to give a wrong close the
    // time to happen.
    Pump(300);
    EXPECT_TRUE(form->Window().get_visible());
    EXPECT_EQ(form->TabCount, 2);
}

// The steps build on each other in one window, so the tab counts add up: the page and its one
// popup make 2, the unasked page 3, its released popup 4.
TEST_F(PageRequests, OneClickOpensOneWindowAndTheRestAreBlockedWithOneNotice)
{
    OpenForm(true);
    HttpServer server({
        {"/many", ButtonPage("many", "for (let i = 0; i < 50; ++i) window.open('/popup?' + i)")},
        {"/three", ButtonPage("three", "for (let i = 0; i < 3; ++i) window.open('/popup?' + i)")},
        {"/unasked", HttpResponse::Html("<title>unasked</title><script>onload = () => window.open('/popup')</script>")},
        {"/popup", HttpResponse::Html("<title>popup</title>")},
    });
    TIEWindow* many = NewTab(server.Url("/many"));
    ASSERT_TRUE(WaitPage(many, server.Url("/many"), "many"));
    ClickAt(*many, 50, 50);
    ASSERT_TRUE(WaitUntil([&] { return form->TabCount == 2; }, kPageTimeout));
    // The window opened asks for "/popup" with a query, and Hits counts it under the bare path.
    ASSERT_TRUE(WaitUntil([&] { return server.Hits("/popup") == 1; }, kPageTimeout));
    // Time for a second window to show up, if one were wrongly let through.
    Pump(500);
    EXPECT_EQ(form->TabCount, 2);
    EXPECT_EQ(server.Hits("/popup"), 1);
    ASSERT_NE(many->Notices().Shown(), nullptr);
    EXPECT_EQ(many->Notices().Shown()->text, "ポップアップをブロックしました");
    std::vector<std::string> captions;
    for (Gtk::Button* b : many->Notices().Buttons()) captions.push_back(b->get_label());
    // The order matters below, where buttons are clicked by index: 0 shows the blocked windows, 1
    // always allows the site.
    EXPECT_EQ(captions, (std::vector<std::string>{"表示", "このサイトでは常に許可", "×"}));
    EXPECT_TRUE(boxes.empty());

    // A page that opens a window on its own gets none; "表示" opens the
    // blocked ones.
    TIEWindow* unasked = NewTab(server.Url("/unasked"));
    ASSERT_TRUE(WaitPage(unasked, server.Url("/unasked"), "unasked"));
    ASSERT_TRUE(WaitUntil([&] { return unasked->Notices().Shown() != nullptr; }, kPageTimeout));
    // Three tabs are the first page, its popup and this page, so the window opened on load was
    // held back.
    EXPECT_EQ(form->TabCount, 3);
    ClickWidget(*unasked->Notices().Buttons()[0]);
    EXPECT_TRUE(WaitUntil([&] { return form->TabCount == 4; }, kPageTimeout));
    EXPECT_EQ(unasked->Notices().Shown(), nullptr);

    // Always allowed, the site's windows open unasked, and the choice is kept.
    TIEWindow* three = NewTab(server.Url("/three"));
    ASSERT_TRUE(WaitPage(three, server.Url("/three"), "three"));
    // No click stands behind this script, so its window is blocked. That it is blocked at all
    // shows that 表示 on the previous page of the same site let through only those windows. The
    // closing 0 makes the result a plain number instead of a window.
    RunScript(three->WebBrowser1.Application(), "window.open('/popup'); 0");
    ASSERT_TRUE(WaitUntil([&] { return three->Notices().Shown() != nullptr; }, kPageTimeout));
    const int before = form->TabCount;
    ClickWidget(*three->Notices().Buttons()[1]);
    // Allowing the site also opens the window that was just blocked, hence one more tab without
    // another call from the page.
    EXPECT_TRUE(WaitUntil([&] { return form->TabCount == before + 1; }, kPageTimeout));
    EXPECT_TRUE(SitePermissions().Allowed(TWebBrowser::OriginOf(server.Url("/")), kPopups));
    RunScript(three->WebBrowser1.Application(), "window.open('/popup'); 0");
    // The same script as before now gets its tab at once, with no button clicked in between.
    EXPECT_TRUE(WaitUntil([&] { return form->TabCount == before + 2; }, kPageTimeout));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PageRequests, AddressesPastTheTabLimitAreKeptAsFavoritesWithOneMessage)
{
    OpenForm();
    HttpServer server({{"/a", HttpResponse::Html("<title>a</title>")}});
    TIEWindow* first = NewTab(server.Url("/a"));
    while (form->TabCount < 48) NewWindowTab(first);
    std::vector<std::string> urls;
    // The queries make five different addresses that one entry of the server answers.
    for (int i = 0; i < 5; ++i) urls.push_back(server.Url("/a?" + std::to_string(i)));
    // With 48 tabs open and room for 50, two of the five addresses open and three are left over,
    // which is the 3 in the message below.
    EXPECT_EQ(form->Tabs.OpenAll(urls), 2);
    EXPECT_EQ(form->TabCount, 50);
    Pump(200);
    ASSERT_EQ(boxes.size(), 1u);
    // Only the beginning of the folder's name is compared, since the name goes on after the space.
    EXPECT_NE(boxes[0].text.find("開けなかった 3 個のタブは、お気に入りのフォルダ「開けなかったタブ "), std::string::npos)
        << boxes[0].text;
    // Full already and told, a further open says nothing more.
    form->CreateMDIChild(server.Url("/a"));
    EXPECT_EQ(boxes.size(), 1u);
}

}  // namespace
