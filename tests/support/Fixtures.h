#pragma once
// Small helpers shared by the tests: temporary folders and files, the
// source tree, and a guard for tests that need a display.
#include <sys/types.h>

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
// Points HOME and the XDG folders at `home` (created) and makes the user's
// registry there, as a first start does.
void UseHome(const fs::path& home);

void WriteFile(const fs::path& path, const std::string& content);
std::string ReadFile(const fs::path& path);
// The UTF-8 `text` in the encoding `charset` (GLib's converter's name for
// it, e.g. "SHIFT_JIS"); throws when it cannot be written so.
std::string Encoded(const std::string& text, const std::string& charset);
// The lines of an INI file's section `name`, its header included, byte for
// byte as `text` holds them; empty when there is none.
std::string IniSectionText(const std::string& text, const std::string& name);

// Hostile Favorites folders. Folders L00 to L<levels> side by side, each
// holding a page (`shortcut` as its bytes) and two links to the next one:
// 2^levels paths lead to the last folder.
void MakeJoinedLinks(const fs::path& root, int levels, const std::string& shortcut);
// `depth` folders "d", each inside the one before, below `root`: deeper than
// a path may be long, so they are made and removed folder by folder.
void MakeFolderChain(const fs::path& root, int depth);
void RemoveFolderChain(const fs::path& root);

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

// Permission checks as another user, for this thread: while the file-system
// user is not root, root's power to ignore file permissions is suspended.
class ScopedFsUser {
public:
    explicit ScopedFsUser(uid_t uid);
    ~ScopedFsUser();
    ScopedFsUser(const ScopedFsUser&) = delete;
    ScopedFsUser& operator=(const ScopedFsUser&) = delete;

private:
    uid_t old_;
};
inline constexpr uid_t kNobody = 65534;

void SetDisplayAvailable(bool available);
bool DisplayAvailable();

}  // namespace test

// Skips a GUI test where no display is there.
#define REQUIRE_DISPLAY()                                                    \
    do {                                                                     \
        if (!test::DisplayAvailable()) GTEST_SKIP() << "needs a display";   \
    } while (0)
