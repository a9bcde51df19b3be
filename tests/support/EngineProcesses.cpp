/*
 * Walks the process tree below this test process and keeps the pids of web processes that have not
 * ended.
 */
#include "support/EngineProcesses.h"

#include <unistd.h>

#include "bench/ProcessTree.h"

namespace test {

std::set<int> WebProcesses()
{
    const auto all = bench::Processes(false);
    std::set<int> found;
    for (int pid : bench::Descendants(all, getpid())) {
        const bench::Process& p = all.at(pid);
        if (p.name == "WebKitWebProcess" && !p.ended) found.insert(pid);
    }
    return found;
}

}  // namespace test
