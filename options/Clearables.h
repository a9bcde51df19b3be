#pragma once
// What the Internet options can clear, one entry each, in the order the
// window lists them: a check box of its own, what the report after
// clearing calls it, and how it is cleared. A kind of data that comes to
// Vornix gets its entry here, and the window shows and clears it.
#include <functional>
#include <string>
#include <vector>

struct TClearable {
    const char* name;     // the check box's widget name, for the tests
    const char* caption;  // the check box's caption, with its mnemonic
    const char* told;     // what the report names it
    bool checkedAtFirst;
    // A question of its own before it goes (what cannot be had again).
    const char* askFirst;
    // Clears it; `done` runs on the main thread with "" or why it failed.
    std::function<void(std::function<void(const std::string& error)> done)> clear;
};

const std::vector<TClearable>& Clearables();
