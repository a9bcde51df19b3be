/*
 * Looks for a program in the running executable's folder and starts it without waiting for it to
 * end. The access check and the spawn fail into the same Exception, built from the path and a
 * reason.
 */
#include "platform/store/InternetOptions.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <glibmm/spawn.h>

#include "platform/base/Error.h"

namespace fs = std::filesystem;

std::string InternetOptionsPath(const std::string& program)
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (self.parent_path() / program).string();
}

void ShowInternetOptions(const std::string& name)
{
    const std::string program = InternetOptionsPath(name);
    // errno is read straight after access fails, before another call can change it.
    if (access(program.c_str(), X_OK) != 0)
        throw Exception(PlatformMessages::FileOpen(program, PlatformMessages::SystemReason(errno)));
    try {
        // Without DO_NOT_REAP_CHILD the process is left to itself and never
        // lingers as a zombie of ours.
        Glib::spawn_async("", std::vector<std::string>{program},
                          Glib::SpawnFlags::SPAWN_DEFAULT);
    } catch (const Glib::SpawnError& e) {
        throw Exception(PlatformMessages::FileOpen(program, e.what()));
    }
}
