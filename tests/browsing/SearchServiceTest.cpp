// The search service as a user meets it: chosen in the registry while the
// window runs, named by the search box's hint, and asked by Enter in the
// box with the real engine, a loopback service receiving the text in the
// encoding chosen for it.
#include <gtest/gtest.h>

#include "browsing/SearchQuery.h"
#include "support/HttpServer.h"
#include "support/PageInputFixture.h"

using namespace test;

TEST_F(PageInput, ACustomSearchServiceGetsTheTextInItsEncoding)
{
    REQUIRE_WINDOW_MANAGER(wm);
    HttpServer server({{"/find", HttpResponse::Html("<title>found</title>")}});
    OpenForm(true);
    EXPECT_EQ(form->SearchBar->TextHint(), "Google で検索");
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    const struct {
        const char* encoding;
        const char* query;
    } cases[] = {
        // The engine takes "%61" for the letter it stands for.
        {kShiftJis, "/find?q=%8C%9F%8D%F5%20a"},
        {kUtf8, "/find?q=%E6%A4%9C%E7%B4%A2%20a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        // As the Internet options write it, while the window runs.
        WriteSearchService({"", server.Url("/find?q=%s"), c.encoding});
        EXPECT_TRUE(WaitUntil([&] { return form->SearchBar->TextHint() == host + " で検索"; }, kPageTimeout))
            << form->SearchBar->TextHint();
        form->SearchBar->SetText("検索 a");
        FocusBox(*form->SearchBar);
        const int hits = server.Hits("/find");
        PressKeys("Return");
        EXPECT_TRUE(WaitUntil([&] { return server.Hits("/find") == hits + 1; }, kPageTimeout));
        EXPECT_EQ(server.LastTarget("/find"), c.query);
        // The hint names the service again; nothing else has to change.
        WriteSearchService(SearchServices().front());
        EXPECT_TRUE(WaitUntil([&] { return form->SearchBar->TextHint() == "Google で検索"; }, kPageTimeout));
    }
}

// A search whose load fails shows the address the search asked for, not the
// engine's own way of writing it.
TEST_F(PageInput, AFailedSearchShowsTheAddressItAskedFor)
{
    REQUIRE_WINDOW_MANAGER(wm);
    std::string gone;
    {
        HttpServer server({});
        gone = server.Url("/find?q=%s");
    }
    OpenForm(true);
    WriteSearchService({"", gone, kShiftJis});
    const std::string asked = gone.substr(0, gone.find("%s")) + "%61%62%63";
    ASSERT_TRUE(WaitUntil([&] { return form->SearchBar->TextHint().find(" で検索") != std::string::npos &&
                                       form->SearchBar->TextHint() != "Google で検索"; },
                          kPageTimeout));
    FocusBox(*form->SearchBar);
    TypeText("abc");
    PressKeys("Return");
    ASSERT_TRUE(WaitUntil([&] { return form->TabCount == 1 && form->ViewList[0]->WebBrowser1.ShowsOwnPage(); },
                          kPageTimeout));
    EXPECT_TRUE(WaitUntil([&] { return form->Addressbar->Text() == asked; }, kPageTimeout))
        << form->Addressbar->Text();
    EXPECT_EQ(form->ViewList[0]->WebBrowser1.LocationURL(), asked);
}
