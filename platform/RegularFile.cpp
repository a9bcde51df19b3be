/*
 * Opens a path for reading and keeps the descriptor and size only when it is a regular file.
 */
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

TRegularFile::TRegularFile(const std::string& path)
{
    // Without O_NONBLOCK, opening a pipe that has no writer would wait.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error_ = errno;
        return;
    }
    struct stat st{};
    const int error = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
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
