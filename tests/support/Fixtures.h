#pragma once
// Small helpers shared by the tests: temporary folders and files, the
// source tree, and a guard for tests that need a display.
#include <filesystem>
#include <string>

namespace test {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& Path() const { return path_; }
    std::string operator/(const std::string& rel) const { return (path_ / rel).string(); }

private:
    fs::path path_;
};

// Makes the working directory `dir` for the lifetime of the object.
class ScopedCwd {
public:
    explicit ScopedCwd(const fs::path& dir);
    ~ScopedCwd();

private:
    fs::path old_;
};

// Writes `content` to `path`, creating missing parent folders.
void WriteFile(const fs::path& path, const std::string& content);
std::string ReadFile(const fs::path& path);

// The repository root, for tests that use the bundled themes.
fs::path SourceDir();

// Limits the size of files this process writes, so that a write fails part
// way, also for root, who ignores file permissions.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();

private:
    unsigned long oldCur_ = 0;
    void (*oldHandler_)(int) = nullptr;
};

void SetDisplayAvailable(bool available);
bool DisplayAvailable();

}  // namespace test

// Skips a GUI test where no display is there.
#define REQUIRE_DISPLAY()                                                    \
    do {                                                                     \
        if (!test::DisplayAvailable()) GTEST_SKIP() << "needs a display";   \
    } while (0)
