/*
 * Keeps the web memory limits in the registry as decimal text under kHomePageKey; if the key can't
 * be opened, reading gives the limits as constructed.
 */
#include "browsing/MemorySetting.h"

#include <string>

#include "browsing/BrowserSettings.h"
#include "platform/store/Registry.h"

namespace {
constexpr const char* kLimitValue = "MemoryLimit";
constexpr const char* kIntervalValue = "MemoryCheckInterval";

// A kept count, or 0 when it is missing or no number.
unsigned Count(const std::string& text)
{
    // Nine digits reach 999999999 at most, which fits in 32 bits, so the conversion can't
    // overflow; signs and blanks are refused too.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
    return static_cast<unsigned>(std::stoul(text));
}
}  // namespace

WebMemoryLimits ReadMemorySetting()
{
    WebMemoryLimits limits;
    TRegistry registry;
    if (!registry.OpenKeyReadOnly(kHomePageKey)) return limits;
    limits.limitMiB = Count(registry.ReadString(kLimitValue));
    // A missing, malformed or zero interval keeps the default, whereas the limit above takes that
    // 0.
    if (const unsigned interval = Count(registry.ReadString(kIntervalValue))) limits.checkSeconds = interval;
    return limits;
}

void WriteMemorySetting(const WebMemoryLimits& limits)
{
    TRegistry registry;
    registry.OpenKey(kHomePageKey, true);
    registry.WriteString(kLimitValue, std::to_string(limits.limitMiB));
    registry.WriteString(kIntervalValue, std::to_string(limits.checkSeconds));
}
