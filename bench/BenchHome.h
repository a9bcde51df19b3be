#pragma once
// A home folder of the benchmark's own: the registry stand-in, the
// Favorites folder and the engine's data start empty there, the user's own
// are left alone, and the folder goes when the benchmark ends.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/ProgramNames.h"
#include "platform/store/Registry.h"

class BenchHome {
public:
    BenchHome()
    {
        path_ = MadeTempFolder();
        // Where no runtime folder is set, the accessibility bus that the
        // first program starts keeps its socket in that program's home and
        // names it on the display: the later programs, each in a home of
        // its own, would find the socket gone and the engine's sandbox
        // would not start. One runtime folder serves the whole benchmark,
        // as a desktop session's does.
        static const RuntimeFolder runtime;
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
    static std::filesystem::path MadeTempFolder()
    {
        std::string temp = (std::filesystem::temp_directory_path() / "vornix-bench-XXXXXX").string();
        if (!mkdtemp(temp.data())) std::abort();
        return temp;
    }

    struct RuntimeFolder {
        RuntimeFolder()
        {
            if (std::getenv("XDG_RUNTIME_DIR")) return;
            path = MadeTempFolder();
            setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
        }
        ~RuntimeFolder()
        {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
        std::filesystem::path path;
    };

    std::filesystem::path path_;
};
