#pragma once
// The history in memory, as the address box and the history window search
// it: one entry per address, found by the words the user types. Every word
// (split at blanks, the ideographic one too) must appear in the entry's
// title or its address (escaped UTF-8 counts as the characters it stands
// for); letters of ASCII match either case, everything else exactly.
//
// The searched texts lie end to end in one buffer, so a search is one pass
// of memmem over it. They lie in the order of how good the entries were
// when the index was made, best first; as an entry's score only falls with
// time, a search for the best few stops once none further on can beat
// them. What changes later (a visit, a title) goes to the end, and is
// always searched whole; once that end outgrows the room made for it, the
// index wants to be made again (see WantsRebuild).
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/store/HistoryStore.h"

class THistoryIndex {
public:
    // The words of a search, folded as the searched texts are.
    static std::vector<std::string> Words(const std::string& typed);
    // ASCII letters in lower case, control characters as blanks.
    static std::string Fold(std::string_view text);
    // Whether every word lies in `folded`.
    static bool HasAll(const std::vector<std::string>& words, std::string_view folded);
    // `url` with its escaped UTF-8 as characters, as the user reads it; as
    // it is when the escapes are no UTF-8.
    static std::string ReadableUrl(const std::string& url);
    // The folded text an entry is found by.
    static std::string SearchText(const std::string& url, const std::string& title);

    // The index of `rows` at `now`, in place of what it held.
    void Assign(std::vector<THistoryRow>&& rows, std::int64_t now);
    void Clear();
    // A visit of `url` at `when`: a new entry, or one more visit of it.
    void Visit(const std::string& url, std::int64_t when);
    void SetTitle(const std::string& url, const std::string& title);
    void Remove(const std::string& url);

    // The entry of `url`, or null. Entries stay where they are until the
    // next change.
    const THistoryRow* Find(const std::string& url) const;
    std::size_t Size() const { return byUrl_.size(); }
    // The changes since Assign have filled the room made for them: searches
    // slow down from here on, and the buffer will grow.
    bool WantsRebuild() const { return text_.size() > room_; }

    // Up to `limit` entries holding every word, best first: those visited
    // more often and more lately (at `now`) before the others.
    std::vector<const THistoryRow*> Best(const std::vector<std::string>& words, std::size_t limit,
                                         std::int64_t now) const;
    // How good an entry is at `now`: its visits, weighed down by the days
    // since the last one.
    static double Score(const THistoryRow& row, std::int64_t now);
    // Every entry holding every word (every entry for none), the latest
    // visit first.
    std::vector<const THistoryRow*> Newest(const std::vector<std::string>& words) const;

private:
    struct Slot {
        THistoryRow row;
        double weight = 1;  // what its visits count for
        bool live = true;
    };
    // Calls `found(segment, slot)` with each live slot among the segments
    // [from, to) whose text holds every word, in their order, until it
    // answers false.
    template <typename Found>
    void Scan(const std::vector<std::string>& words, std::size_t from, std::size_t to, Found&& found) const;
    double Score(const Slot& slot, std::int64_t now) const;
    // Adds a slot for `row`, its text at the end.
    void Add(THistoryRow&& row);
    // Puts the slot's text at the end of the buffer.
    void Append(std::uint32_t slot);
    // The slot's text in the buffer is dead.
    void Kill(std::uint32_t slot);
    // The slot changed: its text goes to the end, where the order does not
    // hold.
    void Moved(std::uint32_t slot);

    std::deque<Slot> slots_;  // a deque: the map's keys point into it
    std::unordered_map<std::string_view, std::uint32_t> byUrl_;
    std::string text_;                      // every slot's text, '\n' after each
    std::vector<std::uint32_t> segStart_;   // where each text starts, ascending
    std::vector<std::int32_t> segSlot_;     // its slot, or -1 when dead
    std::vector<std::uint32_t> slotSeg_;    // each slot's segment
    // The segments laid out best first, and each one's score then: no later
    // score of theirs is higher.
    std::size_t ordered_ = 0;
    std::vector<double> bound_;
    std::int64_t laidOut_ = 0;  // when
    std::size_t room_ = 0;      // how far the buffer may grow before it wants a rebuild
};
