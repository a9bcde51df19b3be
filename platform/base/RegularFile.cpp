#include "platform/base/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace {

// fstat(), straight to the kernel where it has the call: the C library
// asks it as a look-up of an empty path, several times the cost, which
// shows in a Favorites folder of thousands of files.
int StatOpenFile(int fd, struct stat& st)
{
#if defined(__x86_64__)  // whose call takes the C library's struct stat as it is
    return static_cast<int>(syscall(SYS_fstat, fd, &st));
#else
    return fstat(fd, &st);
#endif
}

}  // namespace

TRegularFile::TRegularFile(const std::string& path, int folder)
{
    const int fd = openat(folder, path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error_ = errno;
        return;
    }
    struct stat st{};
    const int error = StatOpenFile(fd, st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (error != 0 || !S_ISREG(st.st_mode)) {
        error_ = error;
        close(fd);
        return;
    }
    fd_ = fd;
    size_ = st.st_size;
}

TRegularFile::~TRegularFile()
{
    if (fd_ >= 0) close(fd_);
}
