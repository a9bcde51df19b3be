#include "browsing/ContentFilterRegex.h"

#include <cstddef>

namespace {

bool IsAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Reads a character set from `at`, just past its "[", to just past its "]".
bool ReadSet(std::string_view p, std::size_t& at)
{
    if (at < p.size() && p[at] == '^') ++at;
    bool any = false;
    for (; at < p.size(); ++at) {
        const char c = p[at];
        // A "]" first in the set is a literal in JavaScript; the engine's
        // parser is stricter, so it is refused.
        if (c == ']') {
            ++at;
            return any;
        }
        if (c == '[') return false;
        if (c == '\\') {
            if (++at >= p.size() || IsAsciiAlnum(p[at])) return false;
        }
        any = true;
    }
    return false;
}

}  // namespace

bool IsEngineRegex(std::string_view p)
{
    if (p.empty()) return false;
    for (unsigned char c : p)
        if (c < 0x20 || c >= 0x7F) return false;
    int depth = 0;
    // Whether the last thing read can take a quantifier, and whether it
    // already has one.
    bool atom = false, quantified = false;
    // Whether the group just opened has anything in it yet.
    bool groupEmpty = false;
    for (std::size_t at = 0; at < p.size();) {
        const char c = p[at];
        switch (c) {
        case '^':
            if (at != 0) return false;
            ++at;
            atom = false;
            continue;
        case '$':
            if (at != p.size() - 1) return false;
            ++at;
            atom = false;
            continue;
        case '|':
        case '{':
        case '}':
        case ']':
            return false;
        case '*':
        case '+':
        case '?':
            if (!atom || quantified) return false;
            quantified = true;
            ++at;
            continue;
        case '(':
            if (at + 1 < p.size() && p[at + 1] == '?') return false;
            ++depth;
            ++at;
            atom = false;
            groupEmpty = true;
            continue;
        case ')':
            if (depth == 0 || groupEmpty) return false;
            --depth;
            ++at;
            atom = true;
            quantified = false;
            continue;
        case '[':
            ++at;
            if (!ReadSet(p, at)) return false;
            break;
        case '\\':
            if (at + 1 >= p.size() || IsAsciiAlnum(p[at + 1])) return false;
            at += 2;
            break;
        default:
            ++at;
            break;
        }
        // An atom was read.
        atom = true;
        quantified = false;
        groupEmpty = false;
    }
    return depth == 0;
}
