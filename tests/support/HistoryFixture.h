#pragma once
// A shown main window for the history's tests: pages visited in real tabs,
// and what the address box and its completion list show.
#include <string>
#include <utility>
#include <vector>

#include "browsing/AddressCompletion.h"
#include "support/HttpServer.h"
#include "support/PageInputFixture.h"

namespace test {

class HistoryInput : public PageInput {
protected:
    TCompletionList& List() { return form->AddressCompletion->List(); }
    TEdit& Box() { return *form->Addressbar; }

    // Opens `path` of the server in a tab of its own and waits for it.
    void Visit(const HttpServer& server, const std::string& path, const std::string& title)
    {
        TIEWindow* view = NewTab(server.Url(path));
        ASSERT_TRUE(WaitPage(view, server.Url(path), title)) << path;
    }

    // A shown main window that has visited `pages` (path, title) of the
    // server, in this order.
    void OpenWithVisits(const HttpServer& server, const std::vector<std::pair<std::string, std::string>>& pages)
    {
        OpenForm(true);
        for (const auto& [path, title] : pages) Visit(server, path, title);
    }

    // The addresses the completion list shows; none while it is hidden.
    std::vector<std::string> Listed()
    {
        std::vector<std::string> urls;
        if (List().Visible())
            for (const TCompletionRow& row : List().Rows()) urls.push_back(row.url);
        return urls;
    }

    // Waits until the list shows exactly `urls`.
    ::testing::AssertionResult WaitListed(const std::vector<std::string>& urls)
    {
        if (WaitUntil([&] { return Listed() == urls; }, kPageTimeout)) return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure() << "listed:";
        for (const std::string& url : Listed()) failure << " " << url;
        return failure << " (the box shows \"" << Box().Text() << "\"" << (Box().Entry().has_focus() ? "" : ", unfocused")
                       << ")";
    }

    // The box's text and the part of it that is selected.
    std::pair<std::string, std::string> BoxState()
    {
        int start = 0, end = 0;
        const Glib::ustring text = Box().Entry().get_text();
        const bool selected = Box().Entry().get_selection_bounds(start, end);
        return {text, selected ? std::string(text.substr(start, end - start)) : std::string()};
    }

    // Waits until one more tab than `tabsBefore` is open on `url` with `title`.
    bool WaitNewTab(int tabsBefore, const std::string& url, const std::string& title)
    {
        return WaitUntil([&] { return form->TabCount == tabsBefore + 1; }, kPageTimeout) &&
               WaitPage(form->ViewList[tabsBefore], url, title);
    }
};

}  // namespace test
