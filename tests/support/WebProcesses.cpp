/*
 * Picks living WebKitWebProcess entries out of a process listing and tells them apart by processor
 * ticks. Each query reads a new listing, so an id may be stale once returned. ProcessOfPage
 * compares ticks before and after a script, while WaitForBusyWebProcess looks at the total.
 */
#include "support/WebProcesses.h"

#include <unistd.h>

#include <map>

#include "support/ProcessTree.h"
#include "support/RunScript.h"
#include "support/WaitUntil.h"

namespace test {

std::vector<WebProcess> WebProcesses() { return WebProcessesBelow(getpid()); }

std::vector<WebProcess> WebProcessesBelow(int root)
{
    const auto all = test::Processes(false);
    std::vector<WebProcess> found;
    for (int pid : test::Descendants(all, root)) {
        const test::Process& p = all.at(pid);
        if (p.name == "WebKitWebProcess" && !p.ended) found.push_back({pid, p.cpuTicks});
    }
    return found;
}

std::set<int> WebProcessIds()
{
    std::set<int> ids;
    for (const WebProcess& p : WebProcesses()) ids.insert(p.pid);
    return ids;
}

bool ProcessAlive(int pid)
{
    const auto all = test::Processes(false);
    const auto it = all.find(pid);
    return it != all.end() && !it->second.ended;
}

int ProcessOfPage(WebKitWebView* view)
{
    std::map<int, long long> before;
    for (const WebProcess& p : WebProcesses()) before[p.pid] = p.cpuTicks;
    RunScript(view, "const until = Date.now() + 400; while (Date.now() < until); 0");
    // A tenth of a second of it at the least; the others are idle.
    long long most = sysconf(_SC_CLK_TCK) / 10;
    int busiest = 0;
    for (const WebProcess& p : WebProcesses()) {
        const auto known = before.find(p.pid);
        // A process missing from the first listing counts from zero, so its whole time is taken as
        // spent.
        const long long spent = p.cpuTicks - (known == before.end() ? 0 : known->second);
        // At 100 ticks a second the bar starts at 10: of processes that spent 3, 12 and 38, the
        // last is chosen.
        if (spent >= most) {
            most = spent;
            busiest = p.pid;
        }
    }
    return busiest;
}

int WaitForBusyWebProcess()
{
    const long long second = sysconf(_SC_CLK_TCK);
    int busy = 0;
    WaitUntil(
        [&] {
            // Time used before this call counts too; if several processes qualify, the last listed
            // wins.
            for (const WebProcess& p : WebProcesses())
                if (p.cpuTicks >= second) busy = p.pid;
            return busy != 0;
        },
        30000);
    return busy;
}

}  // namespace test
