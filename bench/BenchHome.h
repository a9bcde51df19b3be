#pragma once
// A home folder of the benchmark's own: the registry stand-in, the
// Favorites folder and the engine's data start empty there, the user's own
// are left alone, and the folder goes when the benchmark ends.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/ProgramNames.h"
#include "platform/Registry.h"

class BenchHome {
public:
    BenchHome()
    {
        std::string temp = (std::filesystem::temp_directory_path() / "vornix-bench-XXXXXX").string();
        if (!mkdtemp(temp.data())) std::abort();
        path_ = temp;
        setenv("HOME", path_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (path_ / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (path_ / "data").c_str(), 1);
        UseProgramNames();
        EnsureUserRegistry();
    }
    ~BenchHome()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};
