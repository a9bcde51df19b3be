#include "support/SecretService.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <gio/gio.h>

#include "support/WaitUntil.h"

namespace test {

namespace {
// Starts `argv` with the environment variables `env` (name, value, ...,
// null) set, its stdin from a pipe whose write end comes back in `input`
// (closed when null), its stdout to a pipe whose read end comes back in
// `output` (closed when null).
pid_t Start(const char* const* argv, const char* const* env, int* input, int* output)
{
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        for (const char* const* e = env; e && *e; e += 2) setenv(e[0], e[1], 1);
        execvp(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (input) *input = in[1]; else close(in[1]);
    if (output) *output = out[0]; else close(out[0]);
    return pid;
}

void End(pid_t pid)
{
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

bool NameOwned(const char* name)
{
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return false;
    GVariant* answer = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                   "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
                                                   G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr,
                                                   nullptr);
    g_object_unref(bus);
    if (!answer) return false;
    gboolean owned = FALSE;
    g_variant_get(answer, "(b)", &owned);
    g_variant_unref(answer);
    return owned;
}
}  // namespace

SecretService::SecretService()
{
    const std::string address = "unix:path=" + (dir_ / "bus");
    const std::string addressOption = "--address=" + address;
    const char* bus[] = {"dbus-daemon",   "--session", "--nofork", "--nopidfile", "--print-address=1",
                         addressOption.c_str(), nullptr};
    int printed = -1;
    bus_ = Start(bus, nullptr, nullptr, &printed);
    if (bus_ <= 0) return;
    // The address line says the bus is there.
    char line[512];
    const ssize_t n = read(printed, line, sizeof line);
    close(printed);
    if (n <= 0) return;
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    // The keyrings and the daemon's sockets live in the service's own folder.
    const std::string data = dir_ / "data", run = dir_ / "run";
    mkdir(run.c_str(), 0700);
    const char* env[] = {"XDG_DATA_HOME", data.c_str(), "XDG_RUNTIME_DIR", run.c_str(), nullptr};
    const char* keyring[] = {"gnome-keyring-daemon", "--unlock", "--components=secrets", "--foreground", nullptr};
    int password = -1;
    keyring_ = Start(keyring, env, &password, nullptr);
    if (keyring_ <= 0) return;
    // A new login keyring, unlocked with what comes on stdin.
    const char secret[] = "test-password";
    (void)!write(password, secret, sizeof secret - 1);
    close(password);
    running_ = WaitUntil([] { return NameOwned("org.freedesktop.secrets"); }, 10000);
}

SecretService::~SecretService()
{
    End(keyring_);
    End(bus_);
}

}  // namespace test
