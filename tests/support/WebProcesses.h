#pragma once
// The web engine's processes that this test process started, as /proc
// shows them: to find the one a page runs in and see when it ends.
#include <set>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;

namespace test {

struct WebProcess {
    int pid;
    long long cpuTicks;  // user and system time so far, in clock ticks
};

// Every living web process below this process (a zombie counts as ended).
std::vector<WebProcess> WebProcesses();
// Every living web process below the process `root`.
std::vector<WebProcess> WebProcessesBelow(int root);
// The same processes' ids.
std::set<int> WebProcessIds();
// Whether `pid` is still a living process.
bool ProcessAlive(int pid);
// The web process the page of `view` runs in, found by the processor time
// it spends on a script that keeps it busy for a while; 0 when no process
// did.
int ProcessOfPage(WebKitWebView* view);
// Waits for a web process that has used a second of processor time: the
// one a page busy without end runs in. 0 when none has within half a
// minute, long enough for a busy machine to give it that second.
int WaitForBusyWebProcess();

}  // namespace test
