/*
 * Keeps the list of downloads in memory and mirrors it in a key file. Add, Update, Remove and
 * Clear change the entries, save them where needed and then emit SignalChanged. A file watch calls
 * ReadAgain, which compares the file with the bytes last read or written to tell outside changes
 * from the store's own. Ids are not saved, so entries read from the file get new ones each time.
 */
#include "platform/store/DownloadStore.h"

#include <algorithm>
#include <filesystem>
#include <glibmm/fileutils.h>
#include <glibmm/keyfile.h>

#include "platform/base/Error.h"
#include "platform/store/FileWatch.h"
#include "platform/store/IniFile.h"
#include "platform/store/Registry.h"

namespace {

using State = TDownloadEntry::State;

// The states as the file names them.
const std::pair<State, const char*> kStates[] = {
    {State::Running, "running"}, {State::Done, "done"}, {State::Failed, "failed"}, {State::Cancelled, "cancelled"}};

const char* StateName(State state)
{
    for (const auto& [s, name] : kStates)
        if (s == state) return name;
    // A state missing from the table is saved as "failed", and StateOf reads an unknown name as
    // Failed, so both directions fall back to the same state.
    return "failed";
}

State StateOf(const std::string& name)
{
    for (const auto& [s, n] : kStates)
        if (name == n) return s;
    return State::Failed;
}

// What the file keeps of an entry differs from what it had.
bool Kept(const TDownloadEntry& a, const TDownloadEntry& b)
{
    // True when the two agree. Size and received bytes are not compared, so that progress alone
    // does not make Update rewrite the file.
    return a.state == b.state && a.name == b.name && a.path == b.path && a.url == b.url;
}

}  // namespace

std::string DownloadListFile() { return UserDataDir() + "/downloads"; }

TDownloadStore::TDownloadStore(std::string path) : path_(std::move(path))
{
    Read();
    // A download still on its way when an earlier run ended never ended.
    for (TDownloadEntry& entry : entries_)
        if (entry.state == State::Running) {
            // Changed in memory here; the file follows with the next write.
            entry.state = State::Failed;
            entry.reason = "Vornix の終了で中断されました";
        }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    // The callback captures `this`, so the store must stay at its address while the watch lives.
    watch_ = std::make_unique<TFileWatch>(path_, [this] { ReadAgain(); });
}

TDownloadStore::~TDownloadStore() = default;

TDownloadStore& TDownloadStore::Shared()
{
    static TDownloadStore store(DownloadListFile());
    return store;
}

void TDownloadStore::Read()
{
    entries_.clear();
    std::string bytes;
    try {
        bytes = Glib::file_get_contents(path_);
    } catch (const Glib::Error&) {
        return;
    }
    // Remembered before parsing, so ReadAgain leaves a file that does not parse alone until its
    // bytes change.
    written_ = bytes;
    Glib::KeyFile file;
    try {
        file.load_from_data(bytes);
    } catch (const Glib::Error&) {
        return;
    }
    for (const Glib::ustring& group : file.get_groups()) {
        if (entries_.size() == kMaxEntries) break;
        TDownloadEntry e;
        try {
            e.url = file.get_string(group, "URL");
            e.path = file.get_string(group, "Path");
            e.name = file.get_string(group, "Name");
            e.started = file.get_int64(group, "Started");
            e.size = file.get_uint64(group, "Size");
            e.received = file.get_uint64(group, "Received");
            e.state = StateOf(file.get_string(group, "State"));
            e.reason = file.has_key(group, "Reason") ? file.get_string(group, "Reason") : "";
        } catch (const Glib::Error&) {
            continue;  // an entry cut short or edited by hand
        }
        // Numbered once all keys are read, so a skipped entry uses up no id.
        e.id = next_++;
        entries_.push_back(std::move(e));
    }
}

void TDownloadStore::Write()
{
    Glib::KeyFile file;
    int n = 0;
    for (const TDownloadEntry& e : entries_) {
        // The groups are numbered by place, which lets Read restore the order of the list.
        const Glib::ustring group = std::to_string(++n);
        file.set_string(group, "URL", e.url);
        file.set_string(group, "Path", e.path);
        file.set_string(group, "Name", e.name);
        file.set_int64(group, "Started", e.started);
        file.set_uint64(group, "Size", e.size);
        file.set_uint64(group, "Received", e.received);
        file.set_string(group, "State", StateName(e.state));
        if (!e.reason.empty()) file.set_string(group, "Reason", e.reason);
    }
    const std::string bytes = file.to_data();
    SaveFileAtomically(path_, bytes, 0600);
    // Set after the save: when that throws, the store still remembers the earlier bytes.
    written_ = bytes;
}

void TDownloadStore::WriteOrTell()
{
    try {
        Write();
    } catch (const Exception& e) {
        // One message is given, not one for each failed write; the entries in memory stay as they
        // are.
        if (OnMessage && !std::exchange(told_, true)) OnMessage(e.Message());
    }
}

void TDownloadStore::ReadAgain()
{
    std::string bytes;
    try {
        bytes = Glib::file_get_contents(path_);
    } catch (const Glib::Error&) {
    }
    // The store's own writes end here, since Write has remembered their bytes.
    if (bytes == written_) return;
    // What is on its way stays, above what the file lists now.
    std::vector<TDownloadEntry> running;
    // These copies keep their ids, so a later Update still finds them.
    for (const TDownloadEntry& e : entries_)
        if (e.state == State::Running) running.push_back(e);
    const int next = next_;
    Read();
    next_ = std::max(next_, next);
    entries_.insert(entries_.begin(), running.begin(), running.end());
    if (entries_.size() > kMaxEntries) entries_.resize(kMaxEntries);
    SignalChanged.emit();
}

const TDownloadEntry* TDownloadStore::Find(int id) const
{
    // The pointer leads into the vector, so a change to the list can invalidate it.
    const auto it = std::find_if(entries_.begin(), entries_.end(), [id](const auto& e) { return e.id == id; });
    return it == entries_.end() ? nullptr : &*it;
}

int TDownloadStore::Add(TDownloadEntry entry)
{
    // Replaces whatever id the caller set, and is kept apart because `entry` is moved from next.
    const int id = entry.id = next_++;
    entries_.insert(entries_.begin(), std::move(entry));
    if (entries_.size() > kMaxEntries) entries_.resize(kMaxEntries);
    WriteOrTell();
    SignalChanged.emit();
    return id;
}

void TDownloadStore::Update(const TDownloadEntry& entry)
{
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.id == entry.id; });
    // Late progress does not bring back an entry that was removed or pushed off the end of the
    // list.
    if (it == entries_.end()) return;
    const bool write = !Kept(*it, entry);
    *it = entry;
    if (write) WriteOrTell();
    SignalChanged.emit();
}

void TDownloadStore::Remove(int id)
{
    const auto it = std::find_if(entries_.begin(), entries_.end(), [id](const auto& e) { return e.id == id; });
    if (it == entries_.end()) return;
    entries_.erase(it);
    WriteOrTell();
    SignalChanged.emit();
}

void TDownloadStore::Clear()
{
    std::erase_if(entries_, [](const TDownloadEntry& e) { return e.state != State::Running; });
    // Calls Write directly, so a failed save reaches the caller as an exception instead of going
    // to OnMessage.
    Write();
    SignalChanged.emit();
}
