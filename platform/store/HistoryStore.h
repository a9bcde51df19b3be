#pragma once
// The history's database: one SQLite file in WAL mode, private to the user
// (0600), with one row per address visited. Every request is queued and
// carried out in order by one writer on a thread of the store's own, which
// takes what has queued up in one transaction: the caller never waits on
// the disk. The file is opened when the first request arrives.
//
// A file that is damaged (or no database at all) is moved aside, once per
// run, and a new one started; OnMessage tells the user. A visit, a title
// or a removal that cannot be written (a full disk) is kept and tried again
// until it is, and OnWritten says how each try went. Other failures drop the
// requests they hit and are told once each.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct THistoryRow {
    std::string url;
    std::string title;
    std::int64_t firstVisit = 0;  // milliseconds since the epoch
    std::int64_t lastVisit = 0;
    int visitCount = 0;
};

class THistoryStore {
public:
    // A page can make its address and title as long as it likes: an address
    // longer than this is not kept (a shortened one would lead elsewhere), a
    // title is cut here, at a character's boundary.
    static constexpr std::size_t kMaxUrlBytes = 4096;
    static constexpr std::size_t kMaxTitleBytes = 1024;
    static std::string CapTitle(const std::string& title);

    explicit THistoryStore(std::string path);
    // Carries out everything asked so far, then closes the file.
    ~THistoryStore();
    THistoryStore(const THistoryStore&) = delete;
    THistoryStore& operator=(const THistoryStore&) = delete;

    const std::string& Path() const { return path_; }

    // A visit of `url` at `when`: a new row, or one more visit of its row.
    void RecordVisit(const std::string& url, std::int64_t when);
    // The page's title, kept for its row.
    void SetTitle(const std::string& url, const std::string& title);
    void Remove(const std::vector<std::string>& urls);
    // Empties the database and the space its rows took in the file; a
    // missing file stays missing. `done` runs on the main thread with "" or
    // the reason it failed.
    void Clear(std::function<void(const std::string& error)> done = nullptr);
    // Reads every row and hands them to `prepare` on the store's thread (so
    // that what the caller makes of them costs the main thread nothing),
    // then runs `done` on the main thread. A read that fails hands over
    // nothing.
    void ReadAll(std::function<void(std::vector<THistoryRow>&& rows)> prepare, std::function<void()> done);
    // Waits until every request made so far has been carried out.
    void Flush();

    // On the main thread: a message for the user.
    std::function<void(const std::string& message)> OnMessage;
    // On the main thread, after each batch of requests that changes the
    // database: "" when it was written, or the user's message of why not.
    std::function<void(const std::string& error)> OnWritten;
    // On the main thread: another program (the Internet options clearing
    // the history, another Vornix) changed the database. Once open, the
    // database is asked four times a second.
    std::function<void()> OnChangedElsewhere;

private:
    struct Worker;
    // Queues a request: `writes` when it changes the database, `creates`
    // when it needs the file even where there is none yet, `kept` when a
    // write that fails (a full disk) is tried again, with the next requests
    // or a few seconds later, until it is written. The first one starts the
    // thread.
    void Queue(bool writes, bool creates, bool kept, std::function<void(Worker&)> run);

    std::string path_;
    std::shared_ptr<Worker> worker_;
    // Gone with the store: what the thread hands to the main thread later
    // finds no store.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The history of the user: UserDataDir()/history.sqlite.
std::string HistoryFile();
