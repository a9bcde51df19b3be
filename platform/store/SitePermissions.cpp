/*
 * Stores yes-or-no answers per site in a small INI text file. All() parses the whole file into a
 * map, and a question is a lookup in it. A change loads that map, alters it and writes everything
 * back, with no copy kept between calls.
 */
#include "platform/store/SitePermissions.h"

#include <sstream>

#include "platform/base/Error.h"
#include "platform/store/IniFile.h"
#include "platform/store/Registry.h"

namespace {
constexpr const char* kAllow = "allow";
constexpr const char* kDeny = "deny";

std::string Trimmed(const std::string& text)
{
    const size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string::npos) return "";
    // For " ab " the start is 1 and the last kept character is at 2, so 2 + 1 - 1 = 2 characters
    // remain.
    return text.substr(start, text.find_last_not_of(" \t\r") + 1 - start);
}

// A name that the file's layout keeps as it is.
bool Writable(const std::string& name)
{
    // Brackets, "=" or a line end would be read back as layout, and outer blanks would be trimmed,
    // so the answer could not be found again.
    return !name.empty() && name.find_first_of("[]=\r\n;") == std::string::npos && Trimmed(name) == name;
}
}  // namespace

TSitePermissions::Answers TSitePermissions::All() const
{
    Answers answers;
    std::istringstream lines(ReadIniBytes(fileName_));
    std::string line, section;
    while (std::getline(lines, line)) {
        line = Trimmed(line);
        // The size test comes first because front() and back() need a line that is not empty.
        if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t equals = line.find('=');
        // Keys before the first section, or under an empty "[]", belong to no site.
        if (section.empty() || equals == std::string::npos) continue;
        const std::string value = Trimmed(line.substr(equals + 1));
        // Anything else is no answer of the user's.
        if (value == kAllow || value == kDeny) answers[section][Trimmed(line.substr(0, equals))] = value == kAllow;
    }
    return answers;
}

std::optional<bool> TSitePermissions::Answer(const std::string& origin, const std::string& permission) const
{
    const Answers answers = All();
    const auto site = answers.find(origin);
    if (site == answers.end()) return std::nullopt;
    const auto answer = site->second.find(permission);
    if (answer == site->second.end()) return std::nullopt;
    return answer->second;
}

void TSitePermissions::Set(const std::string& origin, const std::string& permission, bool allow)
{
    if (!Writable(origin) || !Writable(permission))
        throw Exception(PlatformMessages::CannotWrite(fileName_));
    Answers answers = All();
    answers[origin][permission] = allow;
    Write(answers);
}

void TSitePermissions::Reset(const std::string& origin)
{
    Answers answers = All();
    // An origin without answers leaves the file untouched.
    if (answers.erase(origin) > 0) Write(answers);
}

void TSitePermissions::Write(const Answers& answers) const
{
    std::string text;
    // Only what All() understood is written back; other lines do not survive a change.
    for (const auto& [origin, kept] : answers) {
        text += "[" + origin + "]\n";
        for (const auto& [permission, allow] : kept) text += permission + "=" + (allow ? kAllow : kDeny) + "\n";
    }
    SaveFileAtomically(fileName_, text, 0600);
}

TSitePermissions SitePermissions()
{
    return TSitePermissions(UserDataDir() + "/site-permissions");
}
