// What the user is told of records that cannot be written: once when the
// first write fails, on the status line and the desktop, and once when
// every record that failed has been written again.
#include <gtest/gtest.h>

#include "browsing/WriteTrouble.h"
#include "platform/vcl/Application.h"

namespace {

TEST(WriteTrouble, TellsTheFirstFailureAndTheEndOfTheLastOnceEach)
{
    const std::string full = "database or disk is full";
    const struct {
        const char* record;
        std::string error;
        std::string told;  // "" for nothing
    } steps[] = {
        {"history", "", ""},
        {"history", full, WriteFailingText(full)},
        {"history", full, ""},
        {"session", "disk full", ""},
        // The history works again; the tabs' record still fails.
        {"history", "", ""},
        {"session", "disk full", ""},
        {"session", "", kWritingAgain},
        {"session", "", ""},
        {"session", "again", WriteFailingText("again")},
    };
    std::vector<std::string> status, notified;
    Application().NotificationSink = [&](const std::string& title, const std::string& body) {
        notified.push_back(title + ": " + body);
    };
    Application().Title = "Vornix";
    TWriteTrouble trouble;
    trouble.OnStatus = [&](const std::string& text) { status.push_back(text); };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.record) + " " + step.error);
        status.clear();
        notified.clear();
        trouble.Written(step.record, step.error);
        if (step.told.empty()) {
            EXPECT_EQ(status, std::vector<std::string>{});
            EXPECT_EQ(notified, std::vector<std::string>{});
        } else {
            EXPECT_EQ(status, std::vector<std::string>{step.told});
            EXPECT_EQ(notified, std::vector<std::string>{"Vornix: " + step.told});
        }
    }
    Application().NotificationSink = nullptr;
}

}  // namespace
