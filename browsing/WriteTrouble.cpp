/*
 * Remembers in failing_ which records could not be written last, and passes a text to the status
 * line and the desktop when that set stops or starts being empty.
 */
#include "browsing/WriteTrouble.h"

#include "platform/vcl/Application.h"

namespace {
// One notification on the desktop, replaced by the next.
constexpr const char* kNotification = "write-trouble";
}  // namespace

std::string WriteFailingText(const std::string& error)
{
    return "ディスクに書き込めないため、書き込めるようになるまで履歴と開いているタブを記録できません。" + error;
}

void TWriteTrouble::Written(const std::string& record, const std::string& error)
{
    const bool before = Failing();
    if (error.empty())
        failing_.erase(record);
    else
        failing_.insert(record);
    // If "history" already fails, a failure of "session" is silent, and so is the first of the two
    // to recover.
    if (Failing() != before) Tell(Failing() ? WriteFailingText(error) : kWritingAgain);
}

void TWriteTrouble::Tell(const std::string& text)
{
    if (OnStatus) OnStatus(text);
    Application().Notify(kNotification, Application().Title, text);
}

TWriteTrouble& WriteTrouble()
{
    static TWriteTrouble trouble;
    return trouble;
}
