/*
 * Gives tests throwaway folders and files, a private home, and process-wide settings that are
 * undone when a guard object goes. The guards save the old value in the constructor and put it
 * back in the destructor, so nested ones must end in reverse order. Setup helpers mostly throw
 * when they fail, while cleanup ignores errors so that it cannot hide a test's result.
 */
#include "support/Fixtures.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include <glib.h>

#include "platform/base/Error.h"
#include "platform/store/Registry.h"

namespace test {

namespace {
// Stays false until SetDisplayAvailable is called, so REQUIRE_DISPLAY skips by default.
bool g_display = false;
}

TempDir::TempDir()
{
    // mkdtemp replaces the X's in place, so the string must be writable and afterwards holds the
    // real name.
    std::string templ = (fs::temp_directory_path() / "vornix-test-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    // Resolved, so that it compares equal to paths the system reports, such as the working
    // directory, even when the temporary folder is reached through a link.
    path_ = fs::canonical(templ);
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Tests may leave read-only folders behind; make them removable first.
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // The iterator enters a folder only when it is next incremented, so a locked folder is
        // opened up before the walk goes into it.
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

ScopedCwd::ScopedCwd(const fs::path& dir) : old_(fs::current_path())
{
    fs::current_path(dir);
}

ScopedCwd::~ScopedCwd()
{
    std::error_code ec;
    fs::current_path(old_, ec);
}

void UseHome(const fs::path& home)
{
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    // Comes last, as the registry is to be made under the new home.
    EnsureUserRegistry();
}

void WriteFile(const fs::path& path, const std::string& content)
{
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void MakeJoinedLinks(const fs::path& root, int levels, const std::string& shortcut)
{
    // Two digits, so 7 gives "L07" and 12 gives "L12"; levels may go up to 99.
    const auto name = [](int i) { return std::string("L") + char('0' + i / 10) + char('0' + i % 10); };
    for (int i = 0; i <= levels; ++i) {
        WriteFile(root / name(i) / "p.url", shortcut);
        if (i == levels) continue;
        // The target is relative to the folder holding the link and may not exist yet; the next
        // round makes it. With 3 levels, 2 * 2 * 2 = 8 paths reach L03.
        for (const char* link : {"a", "b"}) fs::create_directory_symlink("../" + name(i + 1), root / name(i) / link);
    }
}

void MakeFolderChain(const fs::path& root, int depth)
{
    fs::create_directories(root);
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < depth && fd >= 0; ++i) {
        // Working from the parent's descriptor keeps each name one character long, whatever the
        // depth. An existing "d" counts as a failure and ends in the throw below.
        const int made = mkdirat(fd, "d", 0700);
        const int next = made == 0 ? openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        close(fd);
        fd = next;
    }
    if (fd < 0) throw std::runtime_error("cannot make the folder chain in " + root.string());
    close(fd);
}

namespace {
void RemoveChainBelow(int fd)
{
    const int child = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (child < 0) return;
    // The deepest folder goes first, because unlinkat removes only empty ones. Each level keeps
    // its descriptor open until the level below is gone.
    RemoveChainBelow(child);
    close(child);
    unlinkat(fd, "d", AT_REMOVEDIR);
}
}  // namespace

// Removes the chain but leaves `root` itself; a root that cannot be opened is ignored.
void RemoveFolderChain(const fs::path& root)
{
    const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    RemoveChainBelow(fd);
    close(fd);
}

std::string Encoded(const std::string& text, const std::string& charset)
{
    gsize length = 0;
    gchar* bytes = g_convert(text.data(), static_cast<gssize>(text.size()), charset.c_str(), "UTF-8", nullptr,
                             &length, nullptr);
    if (!bytes) throw std::runtime_error("cannot write the text in " + charset);
    // Built from the length, since encodings such as UTF-16 contain zero bytes that would cut a C
    // string short.
    std::string out(bytes, length);
    g_free(bytes);
    return out;
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Shortcut(const std::string& url) { return "[InternetShortcut]\r\nURL=" + url + "\r\n"; }

fs::path Fav() { return DefaultFavoritesDir(); }

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Only Exception is caught; other types pass through to the test.
std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "";
}

std::string IniSectionText(const std::string& text, const std::string& name)
{
    const std::string header = "[" + name + "]";
    // A header counts only at the start of a line. In "[A]\nx=1\n[B]\ny=2\n", section B is found
    // at the line break at 7 and starts at 8; section A ends with the break before "[B]", 8
    // characters in all.
    size_t start = text.rfind(header, 0) == 0 ? 0 : text.find("\n" + header);
    if (start == std::string::npos) return "";
    if (start != 0) ++start;
    const size_t next = text.find("\n[", start);
    return text.substr(start, next == std::string::npos ? std::string::npos : next + 1 - start);
}

fs::path SourceDir()
{
    return fs::path(VORNIX_SOURCE_DIR);
}

FileSizeLimit::FileSizeLimit(unsigned long bytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    oldCur_ = limit.rlim_cur;
    // By default this signal ends the process. It is ignored before the limit drops, so that an
    // oversized write fails with an error instead.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes, as it can be raised again without privileges.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = oldCur_;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler_);
}

// setfsuid returns the previous user id, which is what the destructor needs to go back.
ScopedFsUser::ScopedFsUser(uid_t uid) : old_(setfsuid(uid)) {}
ScopedFsUser::~ScopedFsUser() { setfsuid(old_); }

void SetDisplayAvailable(bool available) { g_display = available; }
bool DisplayAvailable() { return g_display; }

}  // namespace test
