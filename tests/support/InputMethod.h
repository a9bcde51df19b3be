#pragma once
// A real Japanese input method on the test display, as our users run one:
// IBus or fcitx5 (Mozc, or Anthy where Mozc cannot run, as root), reached
// through the framework's GTK module or through XIM, or XIM with no
// framework at all (what GTK picks by itself under a Japanese locale when
// no framework is set up). Started in the test's own home and session bus
// by tests/support/ime-session.sh; the environment it prints is set in
// this process, so the toolkit's input method contexts made from then on
// use it. Stopped by the destructor.
#include <ostream>
#include <string>

namespace test {

struct InputMethodPath {
    std::string framework;  // "ibus", "fcitx5", or "" for none
    std::string path;       // "gtk" or "xim"
};
// Every framework through every path, and XIM alone.
const InputMethodPath kInputMethodPaths[] = {
    {"ibus", "gtk"}, {"ibus", "xim"}, {"fcitx5", "gtk"}, {"fcitx5", "xim"}, {"", "xim"},
};
// The frameworks, which compose, through both paths.
const InputMethodPath kComposingPaths[] = {
    {"ibus", "gtk"}, {"ibus", "xim"}, {"fcitx5", "gtk"}, {"fcitx5", "xim"},
};
// "ibus_xim", "none_xim", ...: a test parameter's name.
std::string InputMethodPathName(const InputMethodPath& path);
void PrintTo(const InputMethodPath& path, std::ostream* out);

class InputMethod {
public:
    // Starts the method, after the test has set its scratch HOME; a test
    // fails here when it cannot, or when the process does not run under
    // the Japanese UTF-8 locale that XIM and our users need.
    explicit InputMethod(const InputMethodPath& path);
    ~InputMethod();
    InputMethod(const InputMethod&) = delete;
    InputMethod& operator=(const InputMethod&) = delete;

    // The method composes: romaji typed become kana, space converts,
    // Return commits. False for XIM alone.
    bool Composes() const { return !path_.framework.empty(); }
    bool Started() const { return started_; }

private:
    InputMethodPath path_;
    bool started_ = false;
    int busPid_ = -1;
};

}  // namespace test
