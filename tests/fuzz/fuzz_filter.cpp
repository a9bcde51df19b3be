// Filter lists of any bytes, converted into content filter rules: the
// result is an array of valid UTF-8 that the engine can read, and each
// rule's address expression is one the engine's subset takes, or one bad
// line would fail the whole filter.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <glibmm/ustring.h>

#include "browsing/ContentFilterRegex.h"
#include "browsing/ContentFilterRules.h"

namespace {

// The JSON string that starts at `at`, just past its opening quote, as it
// reads; `at` ends past its closing quote.
std::string ReadJsonString(const std::string& json, std::size_t& at)
{
    std::string text;
    for (; at < json.size() && json[at] != '"'; ++at) {
        if (static_cast<unsigned char>(json[at]) < 0x20) std::abort();  // raw control characters are no JSON
        if (json[at] != '\\') {
            text += json[at];
            continue;
        }
        if (++at >= json.size()) std::abort();
        if (json[at] == 'u') {
            if (at + 4 >= json.size()) std::abort();
            text += static_cast<char>(std::strtol(json.substr(at + 1, 4).c_str(), nullptr, 16));
            at += 4;
        } else if (json[at] == '"' || json[at] == '\\') {
            text += json[at];
        } else {
            std::abort();  // the converter writes no other escapes
        }
    }
    if (at >= json.size()) std::abort();
    ++at;
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TContentFilterRules rules;
    rules.AddList(std::string(reinterpret_cast<const char*>(data), size));
    // Small parts, so that the parting is tried as well.
    const TContentFilterRules::Converted converted = rules.Convert(3);
    if (converted.parts.empty() || (converted.made == 0) != (converted.parts == std::vector<std::string>{"[]"}))
        std::abort();
    int found = 0;
    for (const std::string& json : converted.parts) {
        if (json.size() < 2 || json.front() != '[' || json.back() != ']') std::abort();
        if (!Glib::ustring(json).validate()) std::abort();
        constexpr char kFilter[] = "{\"trigger\":{\"url-filter\":\"";
        for (std::size_t at = json.find(kFilter); at != std::string::npos; at = json.find(kFilter, at)) {
            at += sizeof kFilter - 1;
            if (!IsEngineRegex(ReadJsonString(json, at))) std::abort();
            ++found;
        }
    }
    // Every rule is in a part; only the exceptions are in more than one.
    if (found < converted.made) std::abort();
    return 0;
}
