#pragma once
// The processes on the machine as /proc shows them, and the memory of one
// process with everything it started (the engine's web and network
// processes, and the sandbox's helpers between).
#include <dirent.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace test {

// A process: its parent, its program's name, and its resident memory in
// kB: all of it (VmRSS), and its proportional share (Pss), which counts a
// page shared by n processes as 1/n in each, so that shares add up.
struct Process {
    int ppid = 0;
    bool ended = false;  // a zombie, not yet reaped
    std::string name;
    long long cpuTicks = 0;  // user and system time so far, in clock ticks
    long rssKb = 0, pssKb = 0;
};

// The value of the line that starts with `key` in a /proc file, in kB.
inline long KbField(const std::string& file, const std::string& key)
{
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    return 0;
}

// The file name of the program the process runs (the kernel's own name for
// it is cut at 15 characters).
inline std::string ProgramName(const std::string& pid)
{
    std::ifstream in("/proc/" + pid + "/cmdline");
    std::string argv0;
    std::getline(in, argv0, '\0');
    return std::filesystem::path(argv0).filename().string();
}

// The fields of the process's /proc stat after its program's name, which
// may hold blanks and parentheses: its state first, then its parent.
// Nothing once the process has gone.
inline std::optional<std::string> StatFields(const std::string& pid)
{
    std::string stat;
    try {
        std::ifstream statFile("/proc/" + pid + "/stat");
        stat.assign(std::istreambuf_iterator<char>(statFile), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return std::nullopt;  // the process ended while it was read
    }
    const auto close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return std::nullopt;
    return stat.substr(close + 2);
}

// With `memory` false, the memory figures are left 0 (reading them is the
// slow part).
inline std::map<int, Process> Processes(bool memory = true)
{
    std::map<int, Process> all;
    DIR* proc = opendir("/proc");
    if (!proc) return all;
    while (const dirent* entry = readdir(proc)) {
        const std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::optional<std::string> fields = StatFields(pid);
        if (!fields) continue;
        Process p;
        std::istringstream rest(*fields);
        std::string state;
        rest >> state >> p.ppid;
        p.ended = state == "Z";
        // Fields 5 to 13 lie between the parent and the user time.
        std::string skipped;
        for (int field = 5; field <= 13; ++field) rest >> skipped;
        long long utime = 0, stime = 0;
        rest >> utime >> stime;
        p.cpuTicks = utime + stime;
        p.name = ProgramName(pid);
        if (memory) {
            p.rssKb = KbField("/proc/" + pid + "/status", "VmRSS:");
            p.pssKb = KbField("/proc/" + pid + "/smaps_rollup", "Pss:");
        }
        all[std::stoi(pid)] = p;
    }
    closedir(proc);
    return all;
}

// Whether `pid` is a process that has not ended (nor become a zombie).
inline bool Running(int pid)
{
    const std::optional<std::string> fields = StatFields(std::to_string(pid));
    return fields && fields->front() != 'Z';
}

// The processes below `root`, at any depth.
inline std::vector<int> Descendants(const std::map<int, Process>& all, int root)
{
    std::vector<int> found, parents = {root};
    while (!parents.empty()) {
        const int parent = parents.back();
        parents.pop_back();
        for (const auto& [pid, p] : all) {
            if (p.ppid != parent) continue;
            parents.push_back(pid);
            found.push_back(pid);
        }
    }
    return found;
}

// The proportional share of `root` and everything below it, in kB.
inline long TreePssKb(int root)
{
    const std::map<int, Process> all = Processes();
    const auto self = all.find(root);
    long kb = self == all.end() ? 0 : self->second.pssKb;
    for (int pid : Descendants(all, root)) kb += all.at(pid).pssKb;
    return kb;
}

}  // namespace test
