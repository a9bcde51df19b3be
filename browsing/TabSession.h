#pragma once
// The open tabs kept between runs: read at start, written about a second
// after each change of the tabs, their pages or the active one (the changes
// of that second in one write), and written for the last time, marked
// clean, when the program closes cleanly. The window never waits for a
// write: the histories that changed are read from their pages one per turn
// of the main loop, after its input and drawing, and the file is written
// by a thread of its own.
#include <string>

#include "platform/store/SessionFile.h"
#include "platform/vcl/Timer.h"

class TTabList;

class TTabSession {
public:
    TTabSession(TTabList& tabs, const std::string& fileName);
    ~TTabSession();
    TTabSession(const TTabSession&) = delete;
    TTabSession& operator=(const TTabSession&) = delete;

    // What the last run left; a broken file has been put aside (Read()).
    TSessionFile::ReadResult ReadLastRun() { return file_.Read(); }
    // Opens the session's tabs after the open ones (TTabList::Restore,
    // the active one loaded with `loadActive`); those left out for want of
    // room are kept as favorites (TUnopenedTabs). The user's message when
    // some were left out, saying where they are, else "".
    std::string Restore(const TSession& session, bool loadActive);
    // From now on the tabs are written a second after each change, the
    // first time a second from now.
    void Follow();
    // The last write, marked clean, at once; later changes are not written.
    // Throws the platform's error when the file cannot be written.
    void WriteClean();

    // Waits until what has been handed to the writer is on the disk (tests).
    void Flush() { file_.Flush(); }
    // Whether a write is being prepared or waits for its second (tests).
    bool Pending() const { return delay_.Enabled() || steps_.Enabled(); }

private:
    void Schedule();
    // One turn's step of a write: reads one changed history, or hands the
    // whole session to the writer.
    void Step();

    TTabList& tabs_;
    TSessionFile file_;
    TTimer delay_{nullptr};
    TTimer steps_{nullptr};
    bool following_ = false;
};
