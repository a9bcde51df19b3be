#pragma once
// The engine's web processes that this test process started, however deep
// (the sandbox puts helpers between), as /proc shows them now.
#include <set>

namespace test {
std::set<int> WebProcesses();
}  // namespace test
