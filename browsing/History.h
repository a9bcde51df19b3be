#pragma once
// The pages the user visited: every http, https and file page a tab shows
// is recorded (our own pages, error pages and downloads are not), kept in
// the history's database and, once something searches it, in memory. The
// database is read on its own thread when first searched; until then, and
// while the window records visits, the main thread only queues work for it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sigc++/signal.h>

#include "browsing/HistoryIndex.h"
#include "platform/store/HistoryStore.h"

class THistory {
public:
    // The history kept in the database `file`, opened when first needed.
    explicit THistory(const std::string& file);
    ~THistory();
    THistory(const THistory&) = delete;
    THistory& operator=(const THistory&) = delete;

    // Whether a page at `url` is recorded: an http, https or file address.
    static bool Recordable(const std::string& url);
    // The page at `url` was shown, with `title` when it has one already.
    void RecordVisit(const std::string& url, const std::string& title = "");
    // The title of the page at `url` arrived.
    void RecordTitle(const std::string& url, const std::string& title);
    void Remove(const std::vector<std::string>& urls);

    // Starts reading the database into memory, unless it is read or on its
    // way; Changed follows when it is there.
    void Load();
    bool Loaded() const { return state_ == State::Loaded; }
    // What is in memory (empty until loaded).
    const THistoryIndex& Index() const { return *index_; }
    // What is in memory changed: it was read, a visit, a title, a removal, or
    // another program changed the database and it was read again.
    sigc::signal<void()>& Changed() { return changed_; }

    // The clock, in milliseconds since the epoch.
    std::function<std::int64_t()> Now;

    THistoryStore& Store() { return store_; }

private:
    enum class State { NotLoaded, Loading, Loaded };
    void Read();
    // Applies a change to what is in memory, and to what is being read.
    void Apply(const std::function<void(THistoryIndex&)>& change);

    THistoryStore store_;
    std::shared_ptr<THistoryIndex> index_ = std::make_shared<THistoryIndex>();
    State state_ = State::NotLoaded;
    // The changes made since the read on its way was asked for: they come
    // after what it reads.
    std::vector<std::function<void(THistoryIndex&)>> sinceRead_;
    int reads_ = 0;  // the latest read asked for
    sigc::signal<void()> changed_;
    // Gone with the history: a read that ends later finds nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
