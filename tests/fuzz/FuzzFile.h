/*
 * Puts fuzz input into a temporary file named from the process id and a suffix; each Write
 * replaces the content and returns the path, and the destructor removes the file.
 */
#pragma once
// The fuzzers' input as a file on disk, where the code under test reads it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

class FuzzFile {
public:
    explicit FuzzFile(const char* suffix)
    {
        const char* dir = std::getenv("TMPDIR");
        path_ = std::string(dir && *dir ? dir : "/tmp") + "/vornix-fuzz-" + std::to_string(getpid()) + suffix;
    }
    ~FuzzFile() { unlink(path_.c_str()); }

    const std::string& Write(const std::uint8_t* data, std::size_t size)
    {
        FILE* f = std::fopen(path_.c_str(), "wb");
        if (!f) std::abort();
        // An empty input may come with a null pointer, so nothing is passed to fwrite.
        if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
        std::fclose(f);
        return path_;
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};
