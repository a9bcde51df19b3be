/*
 * Keeps the visited pages in memory and answers word searches over them. Assign sorts the rows by
 * score and lays their folded texts end to end in text_; each text is a segment, tied to its slot
 * through segSlot_ and slotSeg_, which must stay in step. A text is not edited in place: a change
 * marks its segment dead and, unless the entry is removed, appends a new one past ordered_. Best
 * and Newest both search through Scan, and Best can stop early in the ordered part thanks to
 * bound_.
 */
#include "browsing/HistoryIndex.h"

#include <string.h>

#include <algorithm>
#include <cmath>
#include <queue>

#include "platform/base/Text.h"

namespace {

constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
constexpr double kMsPerDay = 86400000.0;

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

// Changes bytes one for one, so the UTF-8 sequences of non-ASCII characters, all bytes of 0x80 and
// up, pass through whole. As tabs and line feeds turn into blanks here, no folded word can hold
// the '\t' or '\n' that SearchText and Append put between texts.
std::string THistoryIndex::Fold(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    }
    return folded;
}

std::vector<std::string> THistoryIndex::Words(const std::string& typed)
{
    std::string spaced = typed;
    for (std::size_t at; (at = spaced.find(kIdeographicSpace)) != std::string::npos;)
        spaced.replace(at, kIdeographicSpace.size(), " ");
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < spaced.size()) {
        while (i < spaced.size() && IsBlank(spaced[i])) ++i;
        const std::size_t start = i;
        while (i < spaced.size() && !IsBlank(spaced[i])) ++i;
        if (i > start) words.push_back(Fold(std::string_view(spaced).substr(start, i - start)));
    }
    return words;
}

bool THistoryIndex::HasAll(const std::vector<std::string>& words, std::string_view folded)
{
    for (const std::string& word : words)
        if (folded.find(word) == std::string_view::npos) return false;
    return true;
}

std::string THistoryIndex::ReadableUrl(const std::string& url)
{
    if (url.find('%') == std::string::npos) return url;
    std::string decoded;
    decoded.reserve(url.size());
    bool escapedNonAscii = false;
    for (std::size_t i = 0; i < url.size(); ++i) {
        // Both hex digits must lie within the string, or the '%' is copied as it is. A high digit
        // of 8 or more means a byte of 0x80 and up: "%E3%81%82" turns into the three bytes of あ,
        // while "%2F" has a high digit of 2 and stays escaped.
        const int high = i + 2 < url.size() && url[i] == '%' ? HexValue(url[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(url[i + 2]) : -1;
        // Only the escapes of non-ASCII bytes: an escaped "/", "%" or blank
        // means something else than the character would.
        if (low < 0 || high < 8) {
            decoded += url[i];
            continue;
        }
        decoded += static_cast<char>(high * 16 + low);
        escapedNonAscii = true;
        i += 2;
    }
    if (!escapedNonAscii || ToValidUtf8(decoded) != decoded) return url;
    return decoded;
}

std::string THistoryIndex::SearchText(const std::string& url, const std::string& title)
{
    // A blank between the two: no word spans them.
    return Fold(ReadableUrl(url)) + '\t' + Fold(title);
}

void THistoryIndex::Assign(std::vector<THistoryRow>&& rows, std::int64_t now)
{
    Clear();
    laidOut_ = now;
    byUrl_.reserve(rows.size() * 2 + 1024);
    for (THistoryRow& row : rows) {
        // The first row of an address wins; later duplicates and rows with no address are dropped.
        if (row.url.empty() || byUrl_.count(row.url)) continue;
        const auto slot = static_cast<std::uint32_t>(slots_.size());
        const double weight = 1.0 + std::log(std::max(1, row.visitCount));
        slots_.push_back({std::move(row), weight, true});
        // The key is a view of the string the slot now owns, not of the moved-from row. A deque
        // leaves its elements in place as it grows at the end, so the view stays good.
        byUrl_.emplace(slots_.back().row.url, slot);
    }
    rows.clear();
    // Best first.
    std::vector<std::pair<double, std::uint32_t>> order;
    order.reserve(slots_.size());
    for (std::uint32_t slot = 0; slot < slots_.size(); ++slot) order.emplace_back(Score(slots_[slot], now), slot);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const std::size_t room = slots_.size() + slots_.size() / 4 + 1024;
    segStart_.reserve(room);
    segSlot_.reserve(room);
    slotSeg_.assign(slots_.size(), 0);
    slotSeg_.reserve(room);
    bound_.reserve(order.size());
    // Append adds one segment per turn, so bound_[n] is the score of segment n, and the values
    // never rise from one to the next.
    for (const auto& [score, slot] : order) {
        Append(slot);
        bound_.push_back(score);
    }
    ordered_ = segStart_.size();
    // The room for changes is a quarter of the text but at least 1 MiB: 8 MiB of text gives 10
    // MiB, 2 MiB gives 3 MiB.
    room_ = text_.size() + std::max<std::size_t>(text_.size() / 4, 1 << 20);
    text_.reserve(room_);
}

void THistoryIndex::Clear()
{
    byUrl_.clear();
    slots_.clear();
    text_.clear();
    segStart_.clear();
    segSlot_.clear();
    slotSeg_.clear();
    bound_.clear();
    ordered_ = 0;
    room_ = 1 << 20;
}

void THistoryIndex::Add(THistoryRow&& row)
{
    const auto slot = static_cast<std::uint32_t>(slots_.size());
    const double weight = 1.0 + std::log(std::max(1, row.visitCount));
    slots_.push_back({std::move(row), weight, true});
    slotSeg_.push_back(0);
    byUrl_.emplace(slots_.back().row.url, slot);
    Append(slot);
}

// The slot's former segment must be killed first, as slotSeg_ remembers just the newest one.
void THistoryIndex::Append(std::uint32_t slot)
{
    const THistoryRow& row = slots_[slot].row;
    slotSeg_[slot] = static_cast<std::uint32_t>(segStart_.size());
    segStart_.push_back(static_cast<std::uint32_t>(text_.size()));
    segSlot_.push_back(static_cast<std::int32_t>(slot));
    text_ += SearchText(row.url, row.title);
    text_ += '\n';
}

// The bytes stay in text_, so the starts of the other segments still hold; Scan passes over the
// -1.
void THistoryIndex::Kill(std::uint32_t slot) { segSlot_[slotSeg_[slot]] = -1; }

void THistoryIndex::Moved(std::uint32_t slot)
{
    Kill(slot);
    Append(slot);
}

void THistoryIndex::Visit(const std::string& url, std::int64_t when)
{
    if (url.empty()) return;
    if (const auto it = byUrl_.find(url); it != byUrl_.end()) {
        Slot& s = slots_[it->second];
        s.row.lastVisit = std::max(s.row.lastVisit, when);
        ++s.row.visitCount;
        // One visit weighs 1, two about 1.69. The higher score may exceed the bound_ of the
        // segment, and Best would then stop too early, so an ordered entry has to move; one past
        // ordered_ has no bound and stays.
        s.weight = 1.0 + std::log(s.row.visitCount);
        // Better now than where it lies.
        if (slotSeg_[it->second] < ordered_) Moved(it->second);
        return;
    }
    THistoryRow row;
    row.url = url;
    row.firstVisit = row.lastVisit = when;
    row.visitCount = 1;
    Add(std::move(row));
}

void THistoryIndex::SetTitle(const std::string& url, const std::string& title)
{
    const auto it = byUrl_.find(url);
    if (it == byUrl_.end() || slots_[it->second].row.title == title) return;
    slots_[it->second].row.title = title;
    Moved(it->second);
}

void THistoryIndex::Remove(const std::string& url)
{
    const auto it = byUrl_.find(url);
    if (it == byUrl_.end()) return;
    const std::uint32_t slot = it->second;
    // The map's key views row.url, so it must go before the row is emptied below. The slot number
    // isn't reused; the empty slot stays until Clear.
    byUrl_.erase(it);
    Kill(slot);
    slots_[slot].live = false;
    slots_[slot].row = THistoryRow();
}

const THistoryRow* THistoryIndex::Find(const std::string& url) const
{
    const auto it = byUrl_.find(url);
    return it == byUrl_.end() ? nullptr : &slots_[it->second].row;
}

template <typename Found>
void THistoryIndex::Scan(const std::vector<std::string>& words, std::size_t from, std::size_t to, Found&& found) const
{
    const std::size_t end = to < segStart_.size() ? segStart_[to] : text_.size();
    if (words.empty()) {
        for (std::size_t seg = from; seg < to; ++seg)
            if (segSlot_[seg] >= 0 && !found(seg, slots_[segSlot_[seg]])) return;
        return;
    }
    // With nothing appended since Assign, ordered_ equals the number of segments, and
    // segStart_[from] would lie past the end.
    if (from >= to) return;
    // The longest word is the rarest, as a rule: the pass looks for it, and
    // each text it is in is then checked for the others.
    const std::string& needle =
        *std::max_element(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
    const char* base = text_.data();
    std::size_t at = segStart_[from], seg = from;
    while (at < end) {
        const void* hit = memmem(base + at, end - at, needle.data(), needle.size());
        if (!hit) break;
        const auto offset = static_cast<std::uint32_t>(static_cast<const char*>(hit) - base);
        // The last segment starting at or before the hit: with starts 0, 40 and 95, a hit at 60
        // gives upper_bound 2, so segment 1. Hits only move forward, so the lookup starts at the
        // last segment found.
        seg = static_cast<std::size_t>(std::upper_bound(segStart_.begin() + seg, segStart_.begin() + to, offset) -
                                       segStart_.begin()) - 1;
        const std::size_t segEnd = seg + 1 < segStart_.size() ? segStart_[seg + 1] : text_.size();
        const std::int32_t slot = segSlot_[seg];
        if (slot >= 0 &&
            (words.size() == 1 || HasAll(words, std::string_view(base + segStart_[seg], segEnd - segStart_[seg]))) &&
            !found(seg, slots_[slot]))
            return;
        // Skips the rest of the segment, so an entry holding the word twice is reported once.
        at = segEnd;
    }
}

double THistoryIndex::Score(const THistoryRow& row, std::int64_t now)
{
    // A last visit later than `now` counts as zero days ago. One visit 14 days ago scores 1 / (1 +
    // 1) = 0.5.
    const double days = std::max<std::int64_t>(0, now - row.lastVisit) / kMsPerDay;
    return (1.0 + std::log(std::max(1, row.visitCount))) / (1.0 + days / 14.0);
}

double THistoryIndex::Score(const Slot& slot, std::int64_t now) const
{
    const double days = std::max<std::int64_t>(0, now - slot.row.lastVisit) / kMsPerDay;
    return slot.weight / (1.0 + days / 14.0);
}

std::vector<const THistoryRow*> THistoryIndex::Best(const std::vector<std::string>& words, std::size_t limit,
                                                    std::int64_t now) const
{
    // A limit of 0 would reach best.top() on an empty queue in consider.
    if (limit == 0) return {};
    // Scores only fall with time: the order of the layout holds from then on.
    now = std::max(now, laidOut_);
    struct Scored {
        double score;
        const THistoryRow* row;
    };
    // Better: a higher score, then the later visit.
    const auto better = [](const Scored& a, const Scored& b) {
        return a.score != b.score ? a.score > b.score : a.row->lastVisit > b.row->lastVisit;
    };
    // The worst of the best so far on top.
    std::priority_queue<Scored, std::vector<Scored>, decltype(better)> best(better);
    const auto consider = [&](const Slot& slot) {
        const Scored s{Score(slot, now), &slot.row};
        if (best.size() < limit) {
            best.push(s);
        } else if (better(s, best.top())) {
            best.pop();
            best.push(s);
        }
    };
    // What changed since the layout, then the layout until nothing further
    // on can beat the best found.
    Scan(words, ordered_, segStart_.size(), [&](std::size_t, const Slot& slot) { return consider(slot), true; });
    // bound_ doesn't rise along the layout, so once a full queue's worst score is 0.9 and the
    // segment's bound is 0.9 or less, nothing after it can score higher.
    Scan(words, 0, ordered_, [&](std::size_t seg, const Slot& slot) {
        if (best.size() >= limit && best.top().score >= bound_[seg]) return false;
        return consider(slot), true;
    });
    std::vector<const THistoryRow*> rows(best.size());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it, best.pop()) *it = best.top().row;
    return rows;
}

std::vector<const THistoryRow*> THistoryIndex::Newest(const std::vector<std::string>& words) const
{
    std::vector<const THistoryRow*> rows;
    Scan(words, 0, segStart_.size(), [&](std::size_t, const Slot& slot) { return rows.push_back(&slot.row), true; });
    std::sort(rows.begin(), rows.end(), [](const THistoryRow* a, const THistoryRow* b) {
        return a->lastVisit != b->lastVisit ? a->lastVisit > b->lastVisit : a->url < b->url;
    });
    return rows;
}
