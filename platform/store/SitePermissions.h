#pragma once
// What the user allowed or refused each site (an origin, "https://host:port"):
// popups, and the permissions pages ask for. Kept in one file of the user's
// data folder, readable by the user alone and always written whole, in INI
// layout: a section per origin, a key per permission, "allow" or "deny".
// Every question reads the file afresh, so that a change made by another
// program (the Internet options) counts at once.
#include <map>
#include <optional>
#include <string>
#include <utility>

// The permissions kept, by their keys in the file.
inline constexpr const char* kPopups = "popups";

class TSitePermissions {
public:
    explicit TSitePermissions(std::string fileName) : fileName_(std::move(fileName)) {}

    // The user's answer for `origin` and `permission`, if there is one.
    std::optional<bool> Answer(const std::string& origin, const std::string& permission) const;
    bool Allowed(const std::string& origin, const std::string& permission) const
    {
        return Answer(origin, permission).value_or(false);
    }
    // Keeps the answer; throws the platform's error when the file cannot be
    // written, or for an origin or permission that is no name of one line.
    void Set(const std::string& origin, const std::string& permission, bool allow);
    // Forgets every answer for `origin`.
    void Reset(const std::string& origin);
    // Every site with its answers.
    using Answers = std::map<std::string, std::map<std::string, bool>>;
    Answers All() const;

private:
    void Write(const Answers& answers) const;
    std::string fileName_;
};

// The user's own: UserDataDir()/site-permissions.
TSitePermissions SitePermissions();
