#pragma once
// A shown main window under a real Japanese input method (one test for each
// framework and path, see InputMethod.h), its keys coming from the X server
// through a window manager, the toolkit, the method and the application's
// message hook, as a user's do.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/BrowsingFixture.h"
#include "support/InputMethod.h"
#include "support/WindowManager.h"

namespace test {

class JapaneseInput : public BrowsingTest, public testing::WithParamInterface<InputMethodPath> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Types `romaji` key by key, converts with space and commits with
    // Return; with XIM alone, which has no conversion, types `plain` instead.
    void Compose(const std::string& romaji, const std::string& plain = "abc");
    // What Compose commits.
    std::string Composed(const std::string& japanese = "日本語", const std::string& plain = "abc") const;
    // Types `romaji` and converts it, leaving the composition open.
    void StartComposing(const std::string& romaji = "nihongo");

    std::string Script(TIEWindow* view, const std::string& script);
    // Waits for `script` to give `expected` in `view`'s page.
    bool WaitScript(TIEWindow* view, const std::string& script, const std::string& expected);

    WindowManager wm;
    std::unique_ptr<InputMethod> ime;
};

// The test's parameter name: ibus_gtk, fcitx5_xim, none_xim, ...
struct InputMethodPathNamer {
    std::string operator()(const testing::TestParamInfo<InputMethodPath>& info) const
    {
        return InputMethodPathName(info.param);
    }
};

}  // namespace test
