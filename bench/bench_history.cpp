// The history at 100,000 pages, made here with realistic addresses and
// titles (a third of them Japanese):
//   keystroke     from a key sent to the X server to the completion list
//                 drawn, over 200 typed prefixes: ASCII keys, and Japanese
//                 characters committed by the toolkit's input method (the
//                 space that commits is the keystroke); median and slowest.
//                 Goals: median under 8 ms, slowest under 16 ms (one frame).
//   record        the main thread's cost of recording a visit (RecordVisit,
//                 with the history in memory) and of its title arriving,
//                 over 1,000 new pages; median and slowest. Goal: under
//                 0.5 ms.
//   read          opening and reading the database at first need, on the
//                 store's thread (for information).
// Keys are typed a user's 60 ms apart, under openbox, which gives the
// window the focus. Run on a display, e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_history
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/MAIN.h"
#include "bench/BenchHome.h"
#include "bench/BenchWindow.h"
#include "browsing/AddressCompletion.h"
#include "browsing/History.h"
#include "support/WindowManager.h"

// Last: their macros would change the names above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace {
using Clock = std::chrono::steady_clock;

// kPrefixes serves twice in main: as the number of keystroke samples wanted and as the number of
// misses after which the typing gives up. kDay is in milliseconds, 24 * 60 * 60 * 1000, the unit
// of the visit times in MakeHistory.
constexpr int kPages = 100000;
constexpr int kPrefixes = 200;
constexpr int kRecorded = 1000;
constexpr std::int64_t kDay = 86400000;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Turns the main loop for `ms` milliseconds. The iterations do not block, so the end is noticed
// even when no event arrives; one long callback can still overrun it.
void Pump(int ms)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) g_main_context_iteration(nullptr, FALSE);
}

// Turns the main loop until `done` holds, or gives false after `ms` milliseconds. The condition is
// tested before the clock, so one that already holds, or that the last turn fulfilled, counts as
// met even when the time is up.
template <typename Done>
bool PumpUntil(Done done, int ms)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() >= end) return false;
        g_main_context_iteration(nullptr, FALSE);
    }
    return true;
}

// ---------------------------------------------------------------------------
// The history.

const char* const kSites[] = {
    "www.google.co.jp",  "ja.wikipedia.org",   "news.yahoo.co.jp",      "github.com",        "stackoverflow.com",
    "www.amazon.co.jp",  "www.youtube.com",    "qiita.com",             "zenn.dev",          "www.nikkei.com",
    "www3.nhk.or.jp",    "tenki.jp",           "cookpad.com",           "kakaku.com",        "www.asahi.com",
    "docs.python.org",   "developer.mozilla.org", "www.rakuten.co.jp",  "www.reddit.com",    "news.ycombinator.com",
    "www.bbc.co.uk",     "maps.google.co.jp",  "mail.google.com",       "www.jalan.net",     "tabelog.com",
    "www.jma.go.jp",     "www.mhlw.go.jp",     "ja.stackoverflow.com",  "www.itmedia.co.jp", "gigazine.net",
};
const char* const kPathWords[] = {"news", "article", "wiki", "search", "item", "questions", "watch", "docs",
                                  "blog", "recipe", "weather", "review", "ranking", "map", "hotel", "release"};
const char* const kJapaneseWords[] = {"東京", "大阪", "天気", "ニュース", "速報", "経済", "料理", "レシピ", "地図",
                                      "ランキング", "口コミ", "旅行", "ホテル", "株価", "為替", "入門", "使い方",
                                      "京都", "新幹線", "予報", "比較", "評判", "まとめ", "最新"};
const char* const kEnglishWords[] = {"How to", "Python", "release notes", "review", "guide", "tutorial", "JavaScript",
                                     "weather", "news", "best", "recipes", "API", "documentation", "forum"};

// Percent-escaped UTF-8, as the engine gives addresses.
std::string Escaped(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Bytes are taken unsigned: as a negative char, a UTF-8 byte would be out of range for isalnum
    // and would index outside `hex`. 東 is the bytes E6 9D B1 and becomes %E6%9D%B1.
    for (unsigned char c : text)
        if (c < 0x80 && (std::isalnum(c) || c == '-' || c == '_'))
            out += static_cast<char>(c);
        else
            out += std::string("%") + hex[c >> 4] + hex[c & 15];
    return out;
}

// Fills the store with kPages different pages. Site, words and query are drawn at random, but the
// running number `i` stands in each address, so no two pages fall together.
void MakeHistory(THistoryStore& store)
{
    // A fixed seed, so that the random sequence is the same in each run; only the visit times
    // move, with `now`.
    std::mt19937 random(26);
    const std::int64_t now = g_get_real_time() / 1000;
    for (int i = 0; i < kPages; ++i) {
        // A third of the pages are spread over up to 2,000 blog hosts, the rest share the 30 sites
        // of kSites, so a site's name can match very many pages or only a few.
        const bool longTail = random() % 3 == 0;
        const std::string site = longTail ? "blog" + std::to_string(random() % 2000) + ".example.jp"
                                          : kSites[random() % std::size(kSites)];
        const bool japanese = random() % 3 == 0;
        const std::string word = japanese ? kJapaneseWords[random() % std::size(kJapaneseWords)]
                                          : kEnglishWords[random() % std::size(kEnglishWords)];
        const std::string url = "https://" + site + "/" + kPathWords[random() % std::size(kPathWords)] + "/" +
                                (japanese ? Escaped(word) + "/" : "") + std::to_string(i) +
                                (random() % 4 == 0 ? "?q=" + std::to_string(random() % 100000) : "");
        std::string title;
        if (japanese)
            title = word + "の" + kJapaneseWords[random() % std::size(kJapaneseWords)] + " - " +
                    kJapaneseWords[random() % std::size(kJapaneseWords)] + " | " + site;
        else
            title = word + " " + kEnglishWords[random() % std::size(kEnglishWords)] + " - " + site;
        // Most pages once, a few often; most visits lately.
        const int visits = random() % 10 == 0 ? 2 + random() % 40 : 1 + random() % 2;
        // Squaring the fraction crowds the pages towards today: a draw of 500 gives 0.25 * 365,
        // about 91 days, so half of the pages are younger than that although the range is a year.
        const std::int64_t age = static_cast<std::int64_t>(std::pow((random() % 1000) / 1000.0, 2) * 365 * kDay);
        // The visits go in oldest first, a minute apart: three visits fall 3, 2 and 1 minutes
        // before `age`. Even at age 0 the last is a minute in the past, so none lies in the
        // future.
        for (int v = 0; v < visits; ++v) store.RecordVisit(url, now - age - (visits - v) * 60000);
        store.SetTitle(url, title);
    }
    // Flushed here so that the time main prints for the writing includes it, and so that it comes
    // before main's Load.
    store.Flush();
}

// ---------------------------------------------------------------------------
// Keys, through the X server's test extension.

Display* XDisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

// Presses and releases the key of an X keysym name, with Shift held around it when the key's
// unshifted symbol is a different one: "a" goes alone, "A" with Shift. The name must be one the
// keyboard map has a key for.
void Key(const std::string& name)
{
    Display* d = XDisplay();
    const KeySym sym = XStringToKeysym(name.c_str());
    const KeyCode code = XKeysymToKeycode(d, sym);
    const bool shifted = XkbKeycodeToKeysym(d, code, 0, 0) != sym;
    const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
    // The last argument is a delay in milliseconds, not a time stamp; CurrentTime is 0, so the
    // event goes out at once.
    if (shifted) XTestFakeKeyEvent(d, shift, True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(d, shift, False, CurrentTime);
    // Xlib buffers requests; without the flush the key could wait there while the latency is
    // already being counted.
    XFlush(d);
}

// Presses the keys in order and releases them in reverse, so that the modifiers named first are
// still down when the last key is struck.
void Chord(const std::vector<std::string>& names)
{
    Display* d = XDisplay();
    for (const std::string& n : names) XTestFakeKeyEvent(d, XKeysymToKeycode(d, XStringToKeysym(n.c_str())), True, CurrentTime);
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, XStringToKeysym(it->c_str())), False, CurrentTime);
    XFlush(d);
}

// Letters and digits are their own keysym names, while punctuation has words for names. Other
// punctuation in kTyped would need a line here.
std::string KeyName(char c)
{
    if (c == ' ') return "space";
    if (c == '.') return "period";
    if (c == '/') return "slash";
    return std::string(1, c);
}

// The typed words: ASCII key by key, Japanese character by character.
const char* const kTyped[] = {"github",  "wiki",    "東京",   "news",   "python", "天気",   "stack",  "amazon",
                              "料理",    "youtube", "qiita",  "tenki",  "大阪",   "cookpad", "nikkei", "docs",
                              "ランキング", "mail",  "tabelog", "jma",  "weather", "recipe", "review", "京都",
                              "google",  "rakuten", "blog12", "ホテル", "release", "hotel",  "forum"};

// One step of typing a word. Steps that only prepare a character, the chord and the hex digits,
// have `measured` false and an empty `typed`, and main sends them without waiting for the list.
struct Keystroke {
    std::string typed;  // what the box shows after it
    std::function<void()> send;
    bool measured;
};

// Splits a word into steps by code point, not by byte. "wiki" gives four measured steps expecting
// w, wi, wik and wiki. 東 is U+6771 and gives six: the chord, the digits 6, 7, 7, 1, and the space,
// which alone is measured.
std::vector<Keystroke> Keystrokes(const std::string& word)
{
    std::vector<Keystroke> keys;
    std::string typed;
    const Glib::ustring chars(word);
    for (gunichar c : chars) {
        typed += Glib::ustring(1, c);
        if (c < 0x80) {
            keys.push_back({typed, [c] { Key(KeyName(static_cast<char>(c))); }, true});
            continue;
        }
        char hex[16];
        // Lower-case digits, so that Key needs no Shift for a to f.
        std::snprintf(hex, sizeof hex, "%x", c);
        keys.push_back({"", [] { Chord({"Control_L", "Shift_L", "u"}); }, false});
        // The digit is captured by value, since `hex` is gone by the time the step is sent.
        for (const char* h = hex; *h; ++h) keys.push_back({"", [d = *h] { Key(std::string(1, d)); }, false});
        keys.push_back({typed, [] { Key("space"); }, true});
    }
    return keys;
}

// Takes the samples by value because it sorts them; there must be at least one. Of 200 samples the
// median is the one at index 100, the 90% figure at 180 and the slowest at 199. The verdict rests
// on the median alone; main judges the slowest keystroke itself.
void Report(const char* what, std::vector<double> ms, double goal, const char* goalText)
{
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2], slowest = ms.back();
    std::printf("%-34s median %7.3f ms   90%% %7.3f ms   slowest %7.3f ms   (%zu samples; goal %s: %s)\n", what, median,
                ms[ms.size() * 9 / 10], slowest, ms.size(), goalText, median < goal ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    // The toolkit's own input method: Ctrl+Shift+U, hex digits, space.
    setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
    TMainForm* form = CreateBenchWindow(argc, argv);
    // Without a display there is nothing for XDisplay to hand to the key functions.
    if (!gdk_display_get_default()) return 1;
    THistory& history = form->History;

    auto start = Clock::now();
    MakeHistory(history.Store());
    std::printf("history of %d pages written in %.1f s\n", kPages, Ms(Clock::now() - start) / 1000);

    start = Clock::now();
    history.Load();
    // The main loop turns while the store's thread reads. The page count printed next shows how
    // much came in.
    PumpUntil([&] { return history.Loaded(); }, 60000);
    std::printf("read at first need (the store's thread): %.0f ms, %zu pages\n", Ms(Clock::now() - start),
                history.Index().Size());

    // Keys go where a window manager puts the focus.
    test::WindowManager wm;
    if (!wm.Running() || !test::ShowManaged(*form)) {
        std::fprintf(stderr, "bench_history: no window manager (openbox) to give the window the focus\n");
        return 1;
    }
    form->Addressbar->SetFocus();
    // The fake keys go to whichever window has the focus, so typing must not start before the
    // entry really has it.
    PumpUntil([&] { return form->Addressbar->Entry().has_focus(); }, 5000);

    TCompletionList& list = form->AddressCompletion->List();
    Clock::time_point drawn;
    // Connected to run after the default drawing, so `drawn` is taken when the list's own draw
    // handler is through. Returning false lets the signal go on.
    list.Area().signal_draw().connect(
        [&](const Cairo::RefPtr<Cairo::Context>&) {
            drawn = Clock::now();
            return false;
        },
        true);

    std::vector<double> latencies;
    int missed = 0;
    // One pass over kTyped gives 152 measured keystrokes, so 200 samples need part of a second
    // pass. The limit on misses ends the loop when no key arrives at all.
    for (std::size_t w = 0; latencies.size() < kPrefixes && missed < kPrefixes; ++w) {
        // Each word starts from an empty box and a closed list; the pause lets the drawing this
        // causes finish before the first key is timed.
        form->Addressbar->SetText("");
        form->AddressCompletion->Close();
        Pump(60);
        for (const Keystroke& key : Keystrokes(kTyped[w % std::size(kTyped)])) {
            if (latencies.size() >= kPrefixes) break;
            const auto sent = Clock::now();
            key.send();
            if (key.measured) {
                const bool shown = PumpUntil(
                    [&] {
                        // Both conditions are needed: a draw later than the key, and a box that
                        // already holds the typed text. Only the beginning is compared, so text
                        // after the typed part does no harm.
                        const std::string text = form->Addressbar->Text();
                        return drawn > sent && text.rfind(key.typed, 0) == 0;
                    },
                    1000);
                if (shown)
                    latencies.push_back(Ms(drawn - sent));
                else
                    ++missed;
            }
            // Unmeasured keys get the same pause, so the input method has time for each before the
            // next.
            Pump(60);
        }
    }
    // Report and the search for the slowest below need at least one sample.
    if (latencies.empty()) {
        std::fprintf(stderr, "bench_history: no keystroke reached the address box\n");
        return 1;
    }
    Report("keystroke to list drawn", latencies, 8, "median < 8 ms, slowest < 16 ms");
    if (missed) std::printf("  %d keystrokes drew no list within a second\n", missed);
    std::printf("  slowest %s the 16 ms goal\n",
                *std::max_element(latencies.begin(), latencies.end()) < 16 ? "meets" : "MISSES");

    std::vector<double> visits, titles;
    for (int i = 0; i < kRecorded; ++i) {
        const std::string url = "https://recorded.example.com/page/" + std::to_string(i);
        auto t0 = Clock::now();
        history.RecordVisit(url);
        visits.push_back(Ms(Clock::now() - t0));
        t0 = Clock::now();
        history.RecordTitle(url, "記録されたページ " + std::to_string(i));
        titles.push_back(Ms(Clock::now() - t0));
        // Work the two calls left to the main loop gets a turn here, outside both timed spans.
        Pump(1);
    }
    Report("recording a visit (main thread)", visits, 0.5, "< 0.5 ms");
    Report("recording its title (main thread)", titles, 0.5, "< 0.5 ms");
    history.Store().Flush();
    Application().DestroyComponent(form);
    return 0;
}
