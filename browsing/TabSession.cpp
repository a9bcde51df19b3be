/*
 * Turns changes of the tab list into session writes by way of two timers. A change starts delay_;
 * when that runs out it stops itself and starts steps_, whose ticks run Step() until no view has a
 * stale history, and the session then goes to file_. Nothing is scheduled before Follow(), and
 * WriteClean() ends the following for good measure of order: timers first, then the write.
 */
#include "browsing/TabSession.h"

#include "browsing/CHILDWIN.h"
#include "browsing/TabList.h"
#include "browsing/UnopenedTabs.h"
#include "browsing/WriteTrouble.h"

namespace {
// How long after a change the tabs are written; the changes of that time go
// into one write.
constexpr unsigned kWriteDelayMs = 1000;

std::string LeftOutMessage(int saved, int opened)
{
    return "前回開いていたタブは " + std::to_string(saved) + " 個ありましたが、一度に開けるタブは " +
           std::to_string(TTabList::kCapacity) + " 個までのため、最初の " + std::to_string(opened) +
           " 個を開きました。";
}
}  // namespace

TTabSession::TTabSession(TTabList& tabs, const std::string& fileName) : tabs_(tabs), file_(fileName)
{
    delay_.Interval = kWriteDelayMs;
    delay_.OnTimer = [this](TObject*) {
        delay_.SetEnabled(false);
        steps_.SetEnabled(true);
    };
    steps_.Interval = 0;
    steps_.Idle = true;
    steps_.OnTimer = [this](TObject*) { Step(); };
    file_.OnWritten = [](const std::string& error) { WriteTrouble().Written("session", error); };
}

TTabSession::~TTabSession()
{
    // The handler captures this, so it must not outlive the session.
    if (following_) tabs_.OnChange = nullptr;
}

std::string TTabSession::Restore(const TSession& session, bool loadActive)
{
    const int saved = static_cast<int>(session.tabs.size());
    const int opened = tabs_.Restore(session.tabs, session.active, loadActive);
    if (opened == saved) return {};
    // With 5 tabs saved and 3 opened, the entries from index 3 on are kept.
    const std::vector<TSessionTab> leftOut(session.tabs.begin() + opened, session.tabs.end());
    return LeftOutMessage(saved, opened) + "\n" + TUnopenedTabs::Keep(leftOut);
}

void TTabSession::Follow()
{
    following_ = true;
    tabs_.OnChange = [this] { Schedule(); };
    Schedule();
}

void TTabSession::Schedule()
{
    // A write being prepared takes in what changes meanwhile.
    if (following_ && !steps_.Enabled()) delay_.SetEnabled(true);
}

void TTabSession::Step()
{
    if (TIEWindow* view = tabs_.ViewWithStaleHistory()) {
        // Returning with steps_ still running leaves the next stale view to the next tick.
        view->WebBrowser1.SessionState();
        return;
    }
    // Stopped before the session is handed over, so that a change from here on starts delay_
    // again.
    steps_.SetEnabled(false);
    file_.Save(tabs_.Session());
}

void TTabSession::WriteClean()
{
    following_ = false;
    tabs_.OnChange = nullptr;
    // Both timers stop before the write, so no later tick can replace the clean record with an
    // unmarked one.
    delay_.SetEnabled(false);
    steps_.SetEnabled(false);
    TSession session = tabs_.Session();
    session.clean = true;
    file_.SaveNow(session);
}
