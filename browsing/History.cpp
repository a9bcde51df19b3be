/*
 * Keeps the visited pages in a database store and, once a read was asked for, in an index in
 * memory as well. Each visit, title or removal goes to the store first and then, unless nothing
 * was loaded, through Apply to the index. Read has a new index built from the store's rows and
 * swaps it in, after replaying the changes made meanwhile.
 */
#include "browsing/History.h"

#include <glib.h>

#include "browsing/WriteTrouble.h"

#include "platform/vcl/Application.h"

THistory::THistory(const std::string& file) : Now([] { return g_get_real_time() / 1000; }), store_(file)
{
    // The user's messages go to the application's error box.
    store_.OnMessage = [](const std::string& message) { Application().ShowException(message); };
    store_.OnWritten = [](const std::string& error) { WriteTrouble().Written("history", error); };
    // Cleared by the Internet options, or written by another Vornix.
    store_.OnChangedElsewhere = [this] {
        // Before the first Load there is nothing in memory to bring up to date.
        if (state_ != State::NotLoaded) Read();
    };
}

THistory::~THistory() = default;

bool THistory::Recordable(const std::string& url)
{
    for (const char* scheme : {"http://", "https://", "file://"})
        if (g_ascii_strncasecmp(url.c_str(), scheme, std::char_traits<char>::length(scheme)) == 0) return true;
    return false;
}

// While a read is on its way, the change is made to the old index, which still serves, and kept
// for the new one. It can so run twice, later than its caller, and must hold copies of what it
// uses.
void THistory::Apply(const std::function<void(THistoryIndex&)>& change)
{
    change(*index_);
    if (state_ == State::Loading) sinceRead_.push_back(change);
    // Made again on the store's thread, while this one goes on serving.
    if (state_ == State::Loaded && index_->WantsRebuild()) Read();
    changed_.emit();
}

void THistory::RecordVisit(const std::string& url, const std::string& title)
{
    if (!Recordable(url) || url.size() > THistoryStore::kMaxUrlBytes) return;
    // Taken once, so that the store and the index carry the same time.
    const std::int64_t when = Now();
    store_.RecordVisit(url, when);
    if (!title.empty()) store_.SetTitle(url, title);
    if (state_ == State::NotLoaded) return;
    const std::string capped = THistoryStore::CapTitle(title);
    Apply([url, when, capped](THistoryIndex& index) {
        index.Visit(url, when);
        if (!capped.empty()) index.SetTitle(url, capped);
    });
}

void THistory::RecordTitle(const std::string& url, const std::string& title)
{
    if (!Recordable(url) || url.size() > THistoryStore::kMaxUrlBytes || title.empty()) return;
    store_.SetTitle(url, title);
    if (state_ == State::NotLoaded) return;
    Apply([url, capped = THistoryStore::CapTitle(title)](THistoryIndex& index) { index.SetTitle(url, capped); });
}

void THistory::Remove(const std::vector<std::string>& urls)
{
    if (urls.empty()) return;
    store_.Remove(urls);
    if (state_ == State::NotLoaded) return;
    Apply([urls](THistoryIndex& index) {
        for (const std::string& url : urls) index.Remove(url);
    });
}

void THistory::Load()
{
    if (state_ == State::NotLoaded) Read();
}

void THistory::Read()
{
    state_ = State::Loading;
    // Changes kept for an earlier read were handed to the store before this one is asked for, so
    // they are left to its rows.
    sinceRead_.clear();
    const int read = ++reads_;
    // Built on the store's thread: the main thread only takes it over.
    auto fresh = std::make_shared<THistoryIndex>();
    store_.ReadAll([fresh, now = Now()](std::vector<THistoryRow>&& rows) { fresh->Assign(std::move(rows), now); },
                   [this, alive = std::weak_ptr<bool>(alive_), fresh, read] {
                       // The order matters: reads_ belongs to the history, so it may be looked at
                       // only once alive_ is known to exist. If a second read starts during the
                       // first, reads_ is 2 and the first, holding 1, ends here.
                       if (alive.expired() || read != reads_) return;  // a later read is on its way
                       index_ = fresh;
                       for (const auto& change : sinceRead_) change(*index_);
                       sinceRead_.clear();
                       state_ = State::Loaded;
                       changed_.emit();
                   });
}
