#pragma once
// The file that keeps the open tabs between runs: for each tab its address,
// its title and its history as the engine serialized it, the active tab,
// and whether the program that wrote it closed cleanly. Written whole or
// not at all (a crash mid-write leaves the previous file), readable by the
// user alone (0600), by a thread of its own so that the window never waits
// for the disk. A file that is not one this program wrote whole is known as
// broken, never half read.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct TSessionTab {
    std::string url;    // the page shown, for a tab that has not loaded yet
    std::string title;  // what its tab shows until then
    std::string state;  // the history, as the engine serialized it; may be empty
    // Its page's web process had ended (a crash, too much memory): the tab
    // showed that, not the page.
    bool ended = false;
    bool operator==(const TSessionTab&) const = default;
};

struct TSession {
    // Written by a clean close; a file left by a running program (a crash,
    // a kill, a power cut) says false.
    bool clean = false;
    // The active tab's index, or -1 with no tabs.
    int active = -1;
    std::vector<TSessionTab> tabs;
    bool operator==(const TSession&) const = default;
};

// The file's bytes for `session`.
std::string EncodeSession(const TSession& session);
// The session of bytes EncodeSession made; nothing for any other bytes
// (truncated, changed in any byte, another format, an active index out of
// range).
std::optional<TSession> DecodeSession(const std::string& bytes);

class TSessionFile {
public:
    explicit TSessionFile(std::string path);
    // Waits for the write on its way, if any; a write still waiting is
    // dropped.
    ~TSessionFile();
    TSessionFile(const TSessionFile&) = delete;
    TSessionFile& operator=(const TSessionFile&) = delete;

    const std::string& Path() const { return path_; }

    struct ReadResult {
        enum class Status { Missing, Read, Broken } status = Status::Missing;
        TSession session;  // with Read
        // With Broken: the user's message, which names where the file was
        // kept. A broken file is renamed aside, never deleted or written
        // over; one that cannot be renamed stops this object's writes.
        std::string message;
    };
    ReadResult Read();

    // Queues `session` for the writer thread and returns at once. A session
    // queued while an earlier one still waits replaces it: only the latest
    // is written.
    void Save(TSession session);
    // Writes `session` now, after the write on its way (a waiting one is
    // dropped); later Saves are written after it. Throws the platform's
    // error when it cannot be written.
    void SaveNow(const TSession& session);
    // Waits until every queued session has been written or has failed.
    void Flush();

    // After each write of the thread, on the main loop's thread: "" when the
    // file was written, or the user's message of why not. A session that
    // could not be written (a full disk) is tried again every few seconds
    // until it is, or a later one takes its place.
    std::function<void(const std::string& error)> OnWritten;
    static constexpr int kRetrySeconds = 5;

private:
    struct Shared;
    void Write(const TSession& session);
    std::string path_;
    bool writable_ = true;
    std::shared_ptr<Shared> shared_;
};
