#pragma once
// Whether the program's own records can be written: the history and the
// open tabs are written in the background, where a full disk would lose
// what they keep without a word. The user is told when a write first
// fails, on the status line and on the desktop, and told again once every
// record that failed has been written (each keeps what failed and tries
// again); nothing in between.
#include <functional>
#include <set>
#include <string>

class TWriteTrouble {
public:
    // A write of `record` ended: `error` "" when it worked, else the
    // user's message of why not.
    void Written(const std::string& record, const std::string& error);
    bool Failing() const { return !failing_.empty(); }
    // The status line; the window sets it.
    std::function<void(const std::string& text)> OnStatus;

private:
    void Tell(const std::string& text);
    std::set<std::string> failing_;  // the records whose last write failed
};

// The program's one.
TWriteTrouble& WriteTrouble();

// What the user is told.
std::string WriteFailingText(const std::string& error);
inline constexpr const char* kWritingAgain = "ディスクに再び書き込めるようになりました。履歴と開いているタブの記録を続けます。";
