#pragma once
// The log-ins the user chose to keep, in the desktop's secret store (the
// Secret Service: GNOME Keyring, KWallet), under the program's own schema:
// one item per site, realm and user, its password the secret. Nothing of
// them is written to the program's own files. Without a secret store
// nothing is kept and nothing is found.
#include <optional>
#include <string>
#include <vector>

struct TLogin {
    std::string origin, realm, user, password;
};

class TLoginStore {
public:
    // The schema's name, as other programs (the Internet options) find it.
    static constexpr const char* kSchema = "io.github.vornix.Vornix.Login";

    // Whether a secret store answers on the session bus.
    static bool Available();
    // The log-in kept for `origin` and `realm`: the one last kept when there
    // are several users.
    static std::optional<TLogin> Find(const std::string& origin, const std::string& realm);
    // Keeps `login`, in place of one of the same site, realm and user.
    // Throws the platform's error with the store's message when it fails.
    static void Keep(const TLogin& login);
    // Every log-in kept, without their passwords.
    static std::vector<TLogin> All();
    // Forgets the log-ins of `origin` (of every site when "").
    static void Forget(const std::string& origin);
};
