#include "support/WebProcesses.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <unistd.h>

#include "support/WaitUntil.h"

namespace test {

namespace {

struct Stat {
    int ppid = 0;
    char state = '?';
    std::string name;
    long long cpuTicks = 0;
};

// /proc/<pid>/stat: "pid (name) state ppid ... utime stime ...", where the
// name may hold spaces and parentheses.
bool ReadStat(int pid, Stat& stat)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line)) return false;
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return false;
    stat.name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    rest >> stat.state >> stat.ppid;
    // Fields 5 to 13 lie between ppid and utime.
    for (int i = 5; i <= 13; ++i) rest >> field;
    long long utime = 0, stime = 0;
    rest >> utime >> stime;
    stat.cpuTicks = utime + stime;
    return true;
}

}  // namespace

std::vector<WebProcess> WebProcesses()
{
    std::map<int, Stat> all;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        Stat stat;
        if (ReadStat(std::stoi(name), stat)) all[std::stoi(name)] = stat;
    }
    auto below = [&](int pid) {
        for (int at = pid; at > 1;) {
            const auto it = all.find(at);
            if (it == all.end()) return false;
            at = it->second.ppid;
            if (at == getpid()) return true;
        }
        return false;
    };
    std::vector<WebProcess> found;
    for (const auto& [pid, stat] : all)
        if (stat.name.rfind("WebKitWebProces", 0) == 0 && stat.state != 'Z' && below(pid))
            found.push_back({pid, stat.cpuTicks});
    return found;
}

bool ProcessAlive(int pid)
{
    Stat stat;
    return ReadStat(pid, stat) && stat.state != 'Z';
}

int WaitForBusyWebProcess()
{
    const long long second = sysconf(_SC_CLK_TCK);
    int busy = 0;
    WaitUntil(
        [&] {
            for (const WebProcess& p : WebProcesses())
                if (p.cpuTicks >= second) busy = p.pid;
            return busy != 0;
        },
        30000);
    return busy;
}

}  // namespace test
