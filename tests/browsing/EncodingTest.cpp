// Pages in Japanese encodings, through the real engine with pages from a
// local server and files on disk: a page that declares no encoding is shown
// in the one its bytes are in, a declared one is obeyed, the command menu's
// encoding choice goes to the active tab until it goes elsewhere, and forms
// send their text in the page's encoding.
#include <gtest/gtest.h>

#include <glib.h>

#include <cstdio>
#include <map>

#include "platform/vcl/Application.h"
#include "support/BrowsingFixture.h"
#include "support/HttpServer.h"
#include "support/RealInput.h"
#include "support/RunScript.h"
#include "support/WaitUntil.h"
#include "support/WindowManager.h"

using namespace test;

namespace {

const std::string kText = "日本語のページです。漢字とひらがなとカタカナの文章を、正しく読めるでしょうか。";
const std::string kTitle = "日本語のページ";

// A page of kText with a form that posts its field "q" to "/post", in
// `charset`; `head` goes into its <head>.
std::string Page(const std::string& charset, const std::string& head = "")
{
    return Encoded("<html><head>" + head + "<title>" + kTitle + "</title></head><body><p id=t>" + kText +
                       "</p><form method=post action=/post><input name=q id=q><input type=submit id=send></form>"
                       "</body></html>",
                   charset);
}

// A response without a charset in its Content-Type.
HttpResponse Undeclared(std::string body, const std::string& type = "text/html")
{
    return HttpResponse{type, std::move(body), 200, {}};
}

class Encoding : public BrowsingTest {
protected:
    void TearDown() override
    {
        Application().ConfirmSink = nullptr;
        BrowsingTest::TearDown();
    }

    // Waits until `view` has come to `url` and shows it in `charset`, with
    // nothing more on its way.
    bool WaitShown(TIEWindow* view, const std::string& url, const std::string& charset)
    {
        return WaitUntil(
            [&] {
                return view->CurrentURL == url && view->WebBrowser1.Encoding() == charset && !view->WebBrowser1.Busy();
            },
            kPageTimeout);
    }
    // The text of the page's element `id`, or its whole body.
    std::string Text(TIEWindow* view, const std::string& id = "t")
    {
        return RunScript(view->WebBrowser1.Application(),
                         "(document.getElementById('" + id + "') || document.body).textContent");
    }
    void CloseMenu()
    {
        PressKeys("Escape");
        PressKeys("Escape");
        EXPECT_TRUE(WaitUntil([&] { return !form->PopupMenu2->Widget().get_visible(); }, 2000));
    }
    // The menu's encoding items that show a check, by caption.
    std::vector<std::string> Checked()
    {
        std::vector<std::string> checked;
        for (TMenuItem* item : form->E1->Items())
            if (item->Checked()) checked.push_back(item->Caption());
        return checked;
    }
};

}  // namespace

TEST_F(Encoding, UndeclaredJapanesePagesShowTheirTextInEachEncoding)
{
    struct Case {
        const char* path;
        const char* charset;  // GLib's name for the bytes, and the engine's
        const char* shown;
    };
    // One tab for all: each page comes after one in another encoding, so
    // that none is read right before it is detected.
    const Case cases[] = {
        {"/utf8", "UTF-8", "UTF-8"},
        {"/sjis", "SHIFT_JIS", "Shift_JIS"},
        {"/eucjp", "EUC-JP", "EUC-JP"},
        {"/iso2022jp", "ISO-2022-JP", "ISO-2022-JP"},
        {"/sjis-again", "SHIFT_JIS", "Shift_JIS"},
    };
    std::map<std::string, HttpResponse> pages;
    for (const Case& c : cases) pages[c.path] = Undeclared(Page(c.charset));
    HttpServer server(pages);
    OpenForm();
    TIEWindow* view = NewBlankTab();
    for (const Case& c : cases) {
        view->WebBrowser1.Navigate(server.Url(c.path));
        ASSERT_TRUE(WaitShown(view, server.Url(c.path), c.shown)) << c.path << ": " << view->WebBrowser1.Encoding();
        EXPECT_EQ(Text(view), kText) << c.path;
        // What the window shows of the page is the text read right.
        EXPECT_EQ(view->Caption(), kTitle) << c.path;
        EXPECT_EQ(TabOf(view)->TabTitle, kTitle) << c.path;
        EXPECT_EQ(form->Addressbar->Text(), server.Url(c.path));
    }
}

TEST_F(Encoding, PagesThatDeclareTheirEncodingOrNeedNoneAreReadOnce)
{
    // EUC-JP bytes, which the detector takes for EUC-JP; each page says
    // otherwise, and what it says holds.
    const std::string eucjp = Page("EUC-JP");
    struct Case {
        const char* path;
        HttpResponse response;
        const char* shown;
    };
    const Case cases[] = {
        {"/header", Undeclared(eucjp, "text/html; charset=Shift_JIS"), "Shift_JIS"},
        {"/meta", Undeclared(Page("EUC-JP", "<meta charset=\"shift_jis\">")), "Shift_JIS"},
        {"/http-equiv",
         Undeclared(Page("EUC-JP", "<META HTTP-EQUIV=Content-Type CONTENT='text/html; charset=Shift_JIS'>")),
         "Shift_JIS"},
        {"/latin", Undeclared(eucjp, "text/html; charset=windows-1252"), "windows-1252"},
        {"/bom", Undeclared("\xEF\xBB\xBF" + Page("UTF-8")), "UTF-8"},
        // Plain ASCII reads alike in every encoding: nothing to detect.
        {"/ascii", Undeclared("<title>ascii</title><p id=t>Plain text, nothing more.</p>"), "Shift_JIS"},
    };
    std::map<std::string, HttpResponse> pages;
    for (const Case& c : cases) pages[c.path] = c.response;
    HttpServer server(pages);
    OpenForm();
    for (const Case& c : cases) {
        TIEWindow* view = NewTab(server.Url(c.path));
        ASSERT_TRUE(WaitShown(view, server.Url(c.path), c.shown)) << c.path << ": " << view->WebBrowser1.Encoding();
        EXPECT_EQ(server.Hits(c.path), 1) << c.path;
    }
}

TEST_F(Encoding, AShiftJisTextFileIsShownInShiftJis)
{
    const auto file = [&](const std::string& name, const std::string& bytes) {
        WriteFile(dir / name, bytes);
        gchar* uri = g_filename_to_uri((dir / name).c_str(), nullptr, nullptr);
        const std::string url = uri;
        g_free(uri);
        return url;
    };
    const std::string utf8 = file("utf8.txt", kText), sjis = file("sjis.txt", Encoded(kText, "SHIFT_JIS"));
    TWebBrowser::NavigationFilter = [&](const std::string& url) { return url == utf8 || url == sjis; };
    OpenForm();
    // After a file in UTF-8, the tab's first guess for the next file is UTF-8.
    TIEWindow* view = NewTab(utf8);
    ASSERT_TRUE(WaitShown(view, utf8, "UTF-8")) << view->WebBrowser1.Encoding();
    view->WebBrowser1.Navigate(sjis);
    ASSERT_TRUE(WaitShown(view, sjis, "Shift_JIS")) << view->WebBrowser1.Encoding();
    EXPECT_EQ(Text(view, "none"), kText);
}

TEST_F(Encoding, TheMenusChoiceGoesToTheActiveTabUntilItGoesElsewhere)
{
    WindowManager wm;
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({
        {"/sjis", Undeclared(Page("SHIFT_JIS"))},
        {"/other", HttpResponse::Html("<title>other</title><p id=t>" + kText)},
    });
    const std::string url = server.Url("/sjis");
    OpenForm(true);
    TIEWindow* first = NewTab(url);
    TIEWindow* second = NewTab(url);
    ASSERT_TRUE(WaitShown(first, url, "Shift_JIS"));
    ASSERT_TRUE(WaitShown(second, url, "Shift_JIS"));

    ASSERT_TRUE(ChooseCommand({"エンコード(&E)", "日本語 (EUC-JP)"}));
    ASSERT_TRUE(WaitShown(second, url, "EUC-JP")) << second->WebBrowser1.Encoding();
    EXPECT_EQ(second->WebBrowser1.ChosenEncoding(), "EUC-JP");
    EXPECT_NE(Text(second), kText);
    // The other tab keeps its page as it was.
    EXPECT_EQ(first->WebBrowser1.Encoding(), "Shift_JIS");
    EXPECT_EQ(Text(first), kText);
    ASSERT_TRUE(ChooseCommand({"エンコード(&E)"}));
    EXPECT_EQ(Checked(), (std::vector<std::string>{"日本語 (EUC-JP)"}));
    CloseMenu();

    // A reload keeps the choice. The mark goes with the document reloaded.
    RunScript(second->WebBrowser1.Application(), "window.mark = 1");
    second->WebBrowser1.Refresh();
    ASSERT_TRUE(WaitUntil([&] { return RunScript(second->WebBrowser1.Application(), "'mark' in window") == "false"; },
                          kPageTimeout));
    ASSERT_TRUE(WaitShown(second, url, "EUC-JP")) << second->WebBrowser1.Encoding();

    // 自動選択 detects again.
    ASSERT_TRUE(ChooseCommand({"エンコード(&E)", "自動選択"}));
    ASSERT_TRUE(WaitShown(second, url, "Shift_JIS")) << second->WebBrowser1.Encoding();
    EXPECT_EQ(Text(second), kText);
    EXPECT_EQ(second->WebBrowser1.ChosenEncoding(), "");
    ASSERT_TRUE(ChooseCommand({"エンコード(&E)"}));
    EXPECT_EQ(Checked(), (std::vector<std::string>{"自動選択", "日本語 (Shift_JIS)"}));
    CloseMenu();

    // Chosen again, it ends with the page.
    ASSERT_TRUE(ChooseCommand({"エンコード(&E)", "日本語 (EUC-JP)"}));
    ASSERT_TRUE(WaitShown(second, url, "EUC-JP"));
    second->WebBrowser1.Navigate(server.Url("/other"));
    ASSERT_TRUE(WaitShown(second, server.Url("/other"), "UTF-8"));
    EXPECT_EQ(Text(second), kText);
    EXPECT_EQ(second->WebBrowser1.ChosenEncoding(), "");
}

TEST_F(Encoding, AChoiceOverridesADeclarationOnlyOnItsPage)
{
    HttpServer server({
        // Says Shift_JIS, is EUC-JP.
        {"/wrong", Undeclared(Page("EUC-JP"), "text/html; charset=Shift_JIS")},
        {"/right", Undeclared(Page("SHIFT_JIS"), "text/html; charset=Shift_JIS")},
        {"/utf8", HttpResponse::Html(Page("UTF-8"))},
    });
    OpenForm();
    TIEWindow* view = NewTab(server.Url("/wrong"));
    ASSERT_TRUE(WaitShown(view, server.Url("/wrong"), "Shift_JIS"));
    EXPECT_NE(Text(view), kText);

    form->EncodingClick(form->FindComponent("EncodingEUCJP"));
    ASSERT_TRUE(WaitShown(view, server.Url("/wrong"), "EUC-JP"));
    EXPECT_EQ(Text(view), kText);

    // The next pages are read as they declare, whichever way the tab goes.
    struct Step {
        const char* path;
        const char* shown;
    };
    for (const Step& step : {Step{"/right", "Shift_JIS"}, Step{"/utf8", "UTF-8"}}) {
        view->WebBrowser1.Navigate(server.Url(step.path));
        ASSERT_TRUE(WaitShown(view, server.Url(step.path), step.shown)) << step.path;
        EXPECT_EQ(Text(view), kText) << step.path;
    }
    view->WebBrowser1.GoBack();
    ASSERT_TRUE(WaitShown(view, server.Url("/right"), "Shift_JIS"));
    EXPECT_EQ(Text(view), kText);
}

TEST_F(Encoding, AFormSendsItsTextInThePagesEncoding)
{
    struct Case {
        const char* path;
        const char* detected;
        const char* chosen;  // "" to leave it to detection
        const char* sent;    // "日本語" as the form sends it
    };
    const Case cases[] = {
        {"/eucjp", "EUC-JP", "", "q=%C6%FC%CB%DC%B8%EC"},
        {"/sjis", "Shift_JIS", "", "q=%93%FA%96%7B%8C%EA"},
        {"/sjis", "Shift_JIS", "EUC-JP", "q=%C6%FC%CB%DC%B8%EC"},
        {"/sjis", "Shift_JIS", "UTF-8", "q=%E6%97%A5%E6%9C%AC%E8%AA%9E"},
    };
    HttpServer server({
        {"/eucjp", Undeclared(Page("EUC-JP"))},
        {"/sjis", Undeclared(Page("SHIFT_JIS"))},
        {"/post", HttpResponse::Html("<title>sent</title>")},
    });
    OpenForm(true);
    for (const Case& c : cases) {
        TIEWindow* view = NewTab(server.Url(c.path));
        ASSERT_TRUE(WaitShown(view, server.Url(c.path), c.detected));
        if (*c.chosen) {
            view->WebBrowser1.SetEncoding(c.chosen);
            ASSERT_TRUE(WaitShown(view, server.Url(c.path), c.chosen));
        }
        const int posts = server.Hits("/post");
        RunScript(view->WebBrowser1.Application(), "document.getElementById('q').value = '日本語'");
        // The send button, clicked as a user clicks it.
        const std::string rect = RunScript(view->WebBrowser1.Application(),
                                           "(r => Math.round(r.left + r.width / 2) + ' ' + Math.round(r.top + r.height / 2))"
                                           "(document.getElementById('send').getBoundingClientRect())");
        int x = 0, y = 0;
        ASSERT_EQ(std::sscanf(rect.c_str(), "%d %d", &x, &y), 2) << rect;
        const TPoint at = ScreenPos(view->WebBrowser1.Widget(), x, y);
        MovePointer(at.X, at.Y);
        PressButton();
        ReleaseButton();
        ASSERT_TRUE(WaitUntil([&] { return server.Hits("/post") > posts; }, kPageTimeout)) << c.path;
        EXPECT_EQ(server.LastBody("/post"), c.sent) << c.path << " " << c.chosen;
    }
}

TEST_F(Encoding, APageAFormBroughtIsNeverSentAgainUnasked)
{
    HttpServer server({
        {"/form", HttpResponse::Html(Page("UTF-8"))},
        // The answer declares nothing and is EUC-JP.
        {"/post", Undeclared(Page("EUC-JP"))},
    });
    std::vector<std::string> questions;
    bool answer = false;
    Application().ConfirmSink = [&](const std::string&, const std::string& text) {
        questions.push_back(text);
        return answer;
    };
    OpenForm();
    TIEWindow* view = NewTab(server.Url("/form"));
    ASSERT_TRUE(WaitShown(view, server.Url("/form"), "UTF-8"));
    RunScript(view->WebBrowser1.Application(), "document.forms[0].submit()");
    ASSERT_TRUE(WaitShown(view, server.Url("/post"), "Shift_JIS"));
    Pump(200);
    EXPECT_EQ(server.Hits("/post"), 1);
    EXPECT_TRUE(questions.empty());

    view->WebBrowser1.SetEncoding("EUC-JP");
    ASSERT_TRUE(WaitShown(view, server.Url("/post"), "Shift_JIS"));
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(server.Hits("/post"), 1);
    EXPECT_EQ(view->WebBrowser1.ChosenEncoding(), "");

    answer = true;
    view->WebBrowser1.SetEncoding("EUC-JP");
    ASSERT_TRUE(WaitShown(view, server.Url("/post"), "EUC-JP"));
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(server.Hits("/post"), 2);
    EXPECT_EQ(Text(view), kText);
}
