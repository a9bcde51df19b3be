#include "support/InputMethod.h"

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include <gio/gio.h>
#include <glib.h>
#include <gtest/gtest.h>

#include "support/Fixtures.h"

namespace test {

namespace {

// Runs `argv`; its output, or nothing when it failed (reported).
std::optional<std::string> Run(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    gchar *out = nullptr, *err = nullptr;
    gint status = 0;
    GError* error = nullptr;
    const bool ran = g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err,
                                  &status, &error);
    std::optional<std::string> result;
    if (!ran)
        ADD_FAILURE() << argv[0] << ": " << error->message;
    else if (!g_spawn_check_wait_status(status, nullptr))
        ADD_FAILURE() << argv[0] << " failed: " << (err ? err : "");
    else
        result = out ? out : "";
    if (error) g_error_free(error);
    g_free(out);
    g_free(err);
    return result;
}

fs::path Script() { return SourceDir() / "tests/support/ime-session.sh"; }

}  // namespace

void PrintTo(const InputMethodPath& path, std::ostream* out) { *out << InputMethodPathName(path); }

std::string InputMethodPathName(const InputMethodPath& path)
{
    return (path.framework.empty() ? "none" : path.framework) + "_" + path.path;
}

InputMethod::InputMethod(const InputMethodPath& path) : path_(path)
{
    // XIM reads the locale, and our users' is Japanese: a test that ran in C
    // would prove nothing for them. The test program is started under it.
    const std::string locale = setlocale(LC_CTYPE, nullptr);
    if (locale.rfind("ja_JP", 0) != 0 || (locale.find("UTF-8") == std::string::npos && locale.find("utf8") == std::string::npos)) {
        ADD_FAILURE() << "runs under " << locale << ", not ja_JP.UTF-8 (scripts/deps.sh makes it)";
        return;
    }
    // A session bus of the test's own, which the frameworks and their GTK
    // modules meet on.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        const auto bus = Run({"dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"});
        if (!bus) return;
        std::istringstream lines(*bus);
        std::string address;
        lines >> address >> busPid_;
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    if (path.framework.empty()) {
        setenv("GTK_IM_MODULE", "xim", 1);
        unsetenv("XMODIFIERS");
        started_ = true;
        return;
    }
    const char* display = std::getenv("DISPLAY");
    const auto exports = Run({Script().string(), display ? display : "", path.framework, path.path});
    if (!exports) return;
    std::istringstream lines(*exports);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("export ", 0) != 0) continue;
        std::istringstream words(line.substr(7));
        for (std::string word; words >> word;)
            if (const size_t equals = word.find('='); equals != std::string::npos)
                setenv(word.substr(0, equals).c_str(), word.substr(equals + 1).c_str(), 1);
    }
    // The toolkit looked up the user's folders before the test moved its
    // home; IBus's GTK module finds the daemon by its address instead.
    if (path.framework == "ibus") {
        const char* config = std::getenv("XDG_CONFIG_HOME");
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(fs::path(config ? config : "") / "ibus/bus", error)) {
            std::ifstream file(entry.path());
            for (std::string line; std::getline(file, line);)
                if (line.rfind("IBUS_ADDRESS=", 0) == 0) setenv("IBUS_ADDRESS", line.substr(13).c_str(), 1);
        }
        if (!std::getenv("IBUS_ADDRESS")) ADD_FAILURE() << "ibus-daemon wrote no address";
    }
    started_ = true;
}

InputMethod::~InputMethod()
{
    if (started_ && !path_.framework.empty()) {
        const char* display = std::getenv("DISPLAY");
        Run({Script().string(), display ? display : "", path_.framework, "stop"});
    }
    if (busPid_ > 0) {
        // The toolkit's modules met on the bus: its end must not end us too.
        if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            g_dbus_connection_set_exit_on_close(bus, FALSE);
            g_object_unref(bus);
        }
        kill(busPid_, SIGTERM);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
}

}  // namespace test
