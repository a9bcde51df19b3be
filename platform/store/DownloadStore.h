#pragma once
// The list of downloads, this run's and earlier ones: the latest first, at
// most kMaxEntries, kept in the user's data folder (written whole, private
// to the user) whenever a download starts, ends or leaves the list.
// Progress is kept in memory only. Another program (the Internet options)
// may empty the file: a running program follows at once, keeping the
// downloads still on their way.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sigc++/signal.h>

class TFileWatch;

struct TDownloadEntry {
    enum class State { Running, Done, Failed, Cancelled };
    int id = 0;  // this run's number for it
    std::string url;
    std::string path;  // where it is saved; "" until the user chose
    std::string name;  // the file's name
    std::int64_t started = 0;  // milliseconds since the epoch
    std::uint64_t size = 0;    // as the server gave it; 0 when unknown
    std::uint64_t received = 0;
    State state = State::Running;
    std::string reason;         // why it failed
    std::uint64_t speed = 0;    // bytes a second, while on its way
};

class TDownloadStore {
public:
    static constexpr std::size_t kMaxEntries = 200;

    // Reads `path`, when it is there; a file that cannot be read is an
    // empty list, and is written over at the next change.
    explicit TDownloadStore(std::string path);
    ~TDownloadStore();
    TDownloadStore(const TDownloadStore&) = delete;
    TDownloadStore& operator=(const TDownloadStore&) = delete;

    // The store of the user's data folder, made when first asked for.
    static TDownloadStore& Shared();

    const std::vector<TDownloadEntry>& Entries() const { return entries_; }
    // The entry numbered `id`, or null.
    const TDownloadEntry* Find(int id) const;
    // A new entry at the top; returns its number. The oldest beyond
    // kMaxEntries go.
    int Add(TDownloadEntry entry);
    // Changes the entry of `entry.id`, if it is still listed; written when
    // its state, name or place changed.
    void Update(const TDownloadEntry& entry);
    // Takes entries off the list; the files stay.
    void Remove(int id);
    // Empties the list but for the downloads on their way. Throws the
    // platform's error when the file cannot be written.
    void Clear();

    // Whenever the list changed, progress included.
    sigc::signal<void()> SignalChanged;
    // Why the file could not be written, told once a run; the list goes on
    // in memory.
    std::function<void(const std::string& message)> OnMessage;

private:
    void Read();
    // Throws the platform's error when the file cannot be written.
    void Write();
    void WriteOrTell();
    // Another program wrote the file.
    void ReadAgain();

    std::string path_;
    std::vector<TDownloadEntry> entries_;
    int next_ = 1;
    std::string written_;  // what the file holds since our last write
    bool told_ = false;
    std::unique_ptr<TFileWatch> watch_;
};

// UserDataDir()/downloads.
std::string DownloadListFile();
