#include "platform/store/HistoryStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include <glib.h>
#include <glib/gstdio.h>
#include <glibmm/exceptionhandler.h>

#include "platform/base/Error.h"
#include "platform/store/Registry.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS history("
    " id INTEGER PRIMARY KEY,"
    " url TEXT NOT NULL UNIQUE,"
    " title TEXT NOT NULL DEFAULT '',"
    " first_visit INTEGER NOT NULL,"
    " last_visit INTEGER NOT NULL,"
    " visit_count INTEGER NOT NULL DEFAULT 1);"
    "CREATE INDEX IF NOT EXISTS history_last_visit ON history(last_visit);";

// What a failed SQLite call said.
struct DbError {
    int code;  // the primary result code
    std::string message;
};

// How often an open database is asked whether another program changed it:
// the Internet options clearing the history reach a running Vornix within
// this time. The question reads SQLite's shared memory, not the disk.
constexpr std::chrono::milliseconds kWatchInterval{250};
// How long writes that failed wait to be tried again, when no other
// request comes first; and how many are kept meanwhile.
constexpr std::chrono::seconds kRetryInterval{5};
constexpr std::size_t kMostKept = 10000;

bool IsDamage(int code) { return code == SQLITE_CORRUPT || code == SQLITE_NOTADB; }

std::string ColumnText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, sqlite3_column_bytes(statement, column)) : std::string();
}

// Runs `run` on the main thread, unless the store is gone by then. No
// exception may unwind through GLib's C code: it goes to the application's
// exception handler.
void PostToMain(std::weak_ptr<bool> alive, std::function<void()> run)
{
    using Job = std::pair<std::weak_ptr<bool>, std::function<void()>>;
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* job = static_cast<Job*>(data);
            if (!job->first.expired()) {
                try {
                    job->second();
                } catch (...) {
                    Glib::exception_handlers_invoke();
                }
            }
            return G_SOURCE_REMOVE;
        },
        new Job(std::move(alive), std::move(run)), [](gpointer data) { delete static_cast<Job*>(data); });
}

std::string Timestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

}  // namespace

std::string THistoryStore::CapTitle(const std::string& title)
{
    if (title.size() <= kMaxTitleBytes) return title;
    std::size_t end = kMaxTitleBytes;
    // Back to the first byte of the character the cut would split.
    while (end > 0 && (static_cast<unsigned char>(title[end]) & 0xC0) == 0x80) --end;
    return title.substr(0, end);
}

// The store's thread and everything only it touches: the connection and its
// statements.
struct THistoryStore::Worker {
    struct Task {
        bool writes;
        bool creates;  // needs the file, making it when it is missing
        bool kept;     // tried again when its write fails
        std::function<void(Worker&)> run;
    };

    explicit Worker(std::string file) : path(std::move(file)) {}
    ~Worker() { Close(); }

    void Run();
    void RunBatch(std::vector<Task>& batch);
    void Open();
    void Close();
    // Moves the damaged file (and its log) aside, so that the next Open
    // starts a new one.
    void MoveAside();
    void Exec(const char* sql);
    // The statement for `sql`, prepared once per connection.
    sqlite3_stmt* Statement(const char* sql);
    // Steps `statement` to its next row (true) or its end (false).
    bool Step(sqlite3_stmt* statement);
    void Fail(int code);
    std::int64_t DataVersion();
    // Tells the main thread when another connection changed the database
    // since the last look.
    void CheckElsewhere();
    // Tells the user `message`, once a run.
    void Tell(const std::string& message);
    // What runs on the main thread once the batch is over, with "" or the
    // reason it failed.
    void After(std::function<void(const std::string& error)> then) { after.push_back(std::move(then)); }

    const std::string path;
    std::function<void(std::function<void()>)> post;  // to the main thread
    std::function<void(const std::string&)> tell;     // on the main thread
    std::function<void(const std::string&)> written;  // on the main thread
    std::function<void()> changedElsewhere;          // on the main thread

    std::mutex mutex;
    std::condition_variable wake;  // a request came, or the store is closing
    std::condition_variable idle;  // the queue ran empty
    std::deque<Task> queue;
    // Writes that failed, in their order, and when they were last tried;
    // the store's thread's own.
    std::vector<Task> unwritten;
    std::chrono::steady_clock::time_point lastTry;
    bool running = false;
    bool stopping = false;
    std::thread thread;

    sqlite3* db = nullptr;
    std::map<const char*, sqlite3_stmt*> statements;
    std::vector<std::function<void(const std::string&)>> after;
    bool movedAside = false;  // once a run
    bool compact = false;     // the batch emptied the database
    std::int64_t dataVersion = 0;
    std::set<std::string> told;
};

void THistoryStore::Worker::Run()
{
    std::unique_lock lock(mutex);
    for (;;) {
        if (!wake.wait_for(lock, kWatchInterval, [&] { return !queue.empty() || stopping; })) {
            const bool retry = !unwritten.empty() && std::chrono::steady_clock::now() - lastTry >= kRetryInterval;
            if (!retry) {
                lock.unlock();
                CheckElsewhere();
                lock.lock();
                continue;
            }
        } else if (queue.empty()) {
            break;
        }
        // What failed before goes first, as it was asked.
        std::vector<Task> batch = std::move(unwritten);
        unwritten.clear();
        batch.insert(batch.end(), std::make_move_iterator(queue.begin()), std::make_move_iterator(queue.end()));
        queue.clear();
        running = true;
        lock.unlock();
        RunBatch(batch);
        lock.lock();
        running = false;
        if (queue.empty()) idle.notify_all();
    }
    Close();
}

void THistoryStore::Worker::RunBatch(std::vector<Task>& batch)
{
    lastTry = std::chrono::steady_clock::now();
    const bool writes = std::any_of(batch.begin(), batch.end(), [](const Task& t) { return t.writes; });
    const bool creates = std::any_of(batch.begin(), batch.end(), [](const Task& t) { return t.creates; });
    std::string error;
    for (;;) {
        after.clear();
        compact = false;
        bool inTransaction = false;
        try {
            std::error_code missing;
            if (!db && (creates || fs::exists(path, missing))) Open();
            if (db) {
                Exec(writes ? "BEGIN IMMEDIATE" : "BEGIN");
                inTransaction = true;
            }
            for (Task& task : batch) task.run(*this);
            if (inTransaction) Exec("COMMIT");
            inTransaction = false;
            if (compact) {
                // Deleted rows were overwritten in place (secure_delete);
                // the file and its log shrink back as well.
                try {
                    Exec("VACUUM");
                    Exec("PRAGMA wal_checkpoint(TRUNCATE)");
                } catch (const DbError&) {
                    // Another connection reading keeps the space; it is empty.
                }
            }
            error.clear();
        } catch (const DbError& e) {
            if (inTransaction && db) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            if (IsDamage(e.code) && !movedAside) {
                movedAside = true;
                MoveAside();
                continue;  // the same requests, on the new file
            }
            error = e.message;
            // A write that fails is kept and tried again; how it went is
            // the writer's to tell.
            if (writes && !IsDamage(e.code)) {
                for (Task& task : batch)
                    if (task.kept && unwritten.size() < kMostKept) unwritten.push_back(std::move(task));
                post([written = written, message = PlatformMessages::HistoryUnusable(path, e.message)] { written(message); });
            } else {
                Tell(PlatformMessages::HistoryUnusable(path, e.message));
            }
            // A connection left broken is opened afresh for the next batch.
            if (IsDamage(e.code)) Close();
        }
        break;
    }
    if (writes && error.empty()) post([written = written] { written(""); });
    CheckElsewhere();
    for (auto& then : after) post([then = std::move(then), error] { then(error); });
    after.clear();
}

void THistoryStore::Worker::CheckElsewhere()
{
    if (!db) return;
    try {
        const std::int64_t version = DataVersion();
        if (version != dataVersion) {
            dataVersion = version;
            post(changedElsewhere);
        }
    } catch (const DbError&) {
        // Asked again at the next look.
    }
}

void THistoryStore::Worker::Open()
{
    const fs::path file(path);
    g_mkdir_with_parents(file.parent_path().c_str(), 0700);
    // Made private before SQLite writes a byte; its log and shared-memory
    // files take the database's mode. An existing one keeps its mode.
    const int fd = g_open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw DbError{SQLITE_CANTOPEN, PlatformMessages::FileOpen(path, PlatformMessages::SystemReason(errno))};
    close(fd);
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        const int code = db ? sqlite3_errcode(db) : SQLITE_NOMEM;
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        Close();
        throw DbError{code & 0xFF, message};
    }
    sqlite3_busy_timeout(db, 5000);
    try {
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
        Exec("PRAGMA secure_delete=ON");
        Exec(kSchema);
        dataVersion = DataVersion();
    } catch (const DbError&) {
        Close();
        throw;
    }
}

void THistoryStore::Worker::Close()
{
    for (auto& [sql, statement] : statements) sqlite3_finalize(statement);
    statements.clear();
    if (db) sqlite3_close_v2(db);
    db = nullptr;
}

void THistoryStore::Worker::MoveAside()
{
    Close();
    std::string aside = path + ".damaged-" + Timestamp();
    std::error_code error;
    for (int n = 2; fs::exists(aside, error); ++n) aside = path + ".damaged-" + Timestamp() + "-" + std::to_string(n);
    fs::rename(path, aside, error);
    if (error) {
        Tell(PlatformMessages::HistoryUnusable(path, PlatformMessages::SystemReason(error.value())));
        return;
    }
    // The log belongs to the damaged file; the shared memory is remade.
    std::error_code ignored;
    if (fs::exists(path + "-wal", ignored)) fs::rename(path + "-wal", aside + "-wal", ignored);
    fs::remove(path + "-shm", ignored);
    Tell(PlatformMessages::HistoryMovedAside(path, aside));
}

void THistoryStore::Worker::Fail(int code)
{
    throw DbError{code & 0xFF, db ? sqlite3_errmsg(db) : sqlite3_errstr(code)};
}

void THistoryStore::Worker::Exec(const char* sql)
{
    if (const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK) Fail(rc);
}

sqlite3_stmt* THistoryStore::Worker::Statement(const char* sql)
{
    sqlite3_stmt*& statement = statements[sql];
    if (!statement) {
        if (const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
            rc != SQLITE_OK) {
            statements.erase(sql);
            Fail(rc);
        }
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return statement;
}

bool THistoryStore::Worker::Step(sqlite3_stmt* statement)
{
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(rc);
    return false;
}

std::int64_t THistoryStore::Worker::DataVersion()
{
    sqlite3_stmt* statement = Statement("PRAGMA data_version");
    const std::int64_t version = Step(statement) ? sqlite3_column_int64(statement, 0) : 0;
    // A statement left on a row would hold its read transaction open.
    sqlite3_reset(statement);
    return version;
}

void THistoryStore::Worker::Tell(const std::string& message)
{
    if (told.insert(message).second) post([tell = tell, message] { tell(message); });
}

THistoryStore::THistoryStore(std::string path) : path_(std::move(path)), worker_(std::make_shared<Worker>(path_))
{
    const std::weak_ptr<bool> alive = alive_;
    worker_->post = [alive](std::function<void()> run) { PostToMain(alive, std::move(run)); };
    worker_->tell = [this](const std::string& message) {
        if (OnMessage) OnMessage(message);
    };
    worker_->changedElsewhere = [this] {
        if (OnChangedElsewhere) OnChangedElsewhere();
    };
    worker_->written = [this](const std::string& error) {
        if (OnWritten) OnWritten(error);
    };
}

THistoryStore::~THistoryStore()
{
    {
        std::lock_guard lock(worker_->mutex);
        worker_->stopping = true;
    }
    worker_->wake.notify_all();
    if (worker_->thread.joinable()) worker_->thread.join();
}

void THistoryStore::Queue(bool writes, bool creates, bool kept, std::function<void(Worker&)> run)
{
    if (!worker_->thread.joinable()) worker_->thread = std::thread([worker = worker_.get()] { worker->Run(); });
    {
        std::lock_guard lock(worker_->mutex);
        worker_->queue.push_back({writes, creates, kept, std::move(run)});
    }
    worker_->wake.notify_one();
}

void THistoryStore::RecordVisit(const std::string& url, std::int64_t when)
{
    if (url.empty() || url.size() > kMaxUrlBytes) return;
    Queue(true, true, true, [url, when](Worker& w) {
        sqlite3_stmt* s = w.Statement(
            "INSERT INTO history(url, first_visit, last_visit, visit_count) VALUES(?1, ?2, ?2, 1)"
            " ON CONFLICT(url) DO UPDATE SET last_visit = max(last_visit, ?2), visit_count = visit_count + 1");
        sqlite3_bind_text(s, 1, url.data(), static_cast<int>(url.size()), SQLITE_STATIC);
        sqlite3_bind_int64(s, 2, when);
        w.Step(s);
    });
}

void THistoryStore::SetTitle(const std::string& url, const std::string& title)
{
    if (url.empty() || url.size() > kMaxUrlBytes) return;
    Queue(true, false, true, [url, title = CapTitle(title)](Worker& w) {
        if (!w.db) return;
        sqlite3_stmt* s = w.Statement("UPDATE history SET title = ?2 WHERE url = ?1");
        sqlite3_bind_text(s, 1, url.data(), static_cast<int>(url.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 2, title.data(), static_cast<int>(title.size()), SQLITE_STATIC);
        w.Step(s);
    });
}

void THistoryStore::Remove(const std::vector<std::string>& urls)
{
    if (urls.empty()) return;
    Queue(true, false, true, [urls](Worker& w) {
        if (!w.db) return;
        for (const std::string& url : urls) {
            sqlite3_stmt* s = w.Statement("DELETE FROM history WHERE url = ?1");
            sqlite3_bind_text(s, 1, url.data(), static_cast<int>(url.size()), SQLITE_STATIC);
            w.Step(s);
        }
    });
}

void THistoryStore::Clear(std::function<void(const std::string& error)> done)
{
    Queue(true, false, false, [done = std::move(done)](Worker& w) {
        if (done) w.After(done);
        if (!w.db) return;
        w.Exec("DELETE FROM history");
        w.compact = true;
    });
}

void THistoryStore::ReadAll(std::function<void(std::vector<THistoryRow>&& rows)> prepare, std::function<void()> done)
{
    Queue(false, false, false, [prepare = std::move(prepare), done = std::move(done)](Worker& w) {
        if (done) w.After([done](const std::string&) { done(); });
        std::vector<THistoryRow> rows;
        if (w.db) {
            sqlite3_stmt* s = w.Statement("SELECT url, title, first_visit, last_visit, visit_count FROM history");
            while (w.Step(s)) {
                THistoryRow row;
                row.url = ColumnText(s, 0);
                row.title = ColumnText(s, 1);
                row.firstVisit = sqlite3_column_int64(s, 2);
                row.lastVisit = sqlite3_column_int64(s, 3);
                row.visitCount = sqlite3_column_int(s, 4);
                rows.push_back(std::move(row));
            }
        }
        if (prepare) prepare(std::move(rows));
    });
}

void THistoryStore::Flush()
{
    if (!worker_->thread.joinable()) return;
    std::unique_lock lock(worker_->mutex);
    worker_->idle.wait(lock, [&] { return worker_->queue.empty() && !worker_->running; });
}

std::string HistoryFile()
{
    return (fs::path(UserDataDir()) / "history.sqlite").string();
}
