#pragma once
// Spins the GLib main loop until a condition holds or time runs out, so
// tests wait for the engine and the toolkit without sleeping blindly.
#include <functional>

namespace test {

// Returns true as soon as `done()` holds, false after `ms` milliseconds.
// `done` is checked at least every 10 ms, also when no event arrives.
bool WaitUntil(const std::function<bool()>& done, int ms);

}  // namespace test
