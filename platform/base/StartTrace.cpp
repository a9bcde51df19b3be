#include "platform/base/StartTrace.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace {

std::function<void(const char*)>& Sink()
{
    static std::function<void(const char*)> sink;
    return sink;
}

// The process's start on the clock since boot, in ms; the kernel keeps it
// in clock ticks.
double StartedAtMs()
{
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the program's name, which may hold blanks and
    // parentheses; the start is the 22nd field, the 20th after the name.
    std::size_t at = stat.rfind(')');
    if (at == std::string::npos) return 0;
    for (int field = 0; field < 20 && at != std::string::npos; ++field) at = stat.find(' ', at + 1);
    if (at == std::string::npos) return 0;
    return std::strtod(stat.c_str() + at + 1, nullptr) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

void SetStartTraceSink(std::function<void(const char*)> sink) { Sink() = std::move(sink); }

void TraceStartStep(const char* step)
{
    if (Sink()) {
        Sink()(step);
        return;
    }
    static const bool traced = std::getenv("VORNIX_TRACE_START") != nullptr;
    if (!traced) return;
    static const double started = StartedAtMs();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double ms = now.tv_sec * 1000.0 + now.tv_nsec / 1e6 - started;
    std::fprintf(stderr, "vornix: start %7.1f ms %s\n", ms, step);
}
