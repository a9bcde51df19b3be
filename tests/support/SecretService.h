#pragma once
// A real Secret Service for a test: a session bus of the test's own
// (dbus-daemon) with gnome-keyring-daemon on it, its login keyring new and
// unlocked, in a folder of its own. The constructor points this process's
// session bus there: made before anything of the process has used the bus.
// The destructor ends both.
#include <sys/types.h>

#include <string>

#include "support/Fixtures.h"

namespace test {

class SecretService {
public:
    SecretService();
    ~SecretService();
    SecretService(const SecretService&) = delete;
    SecretService& operator=(const SecretService&) = delete;

    // The service answers on the bus.
    bool Running() const { return running_; }

private:
    TempDir dir_;
    pid_t bus_ = -1, keyring_ = -1;
    bool running_ = false;
};

}  // namespace test
