#pragma once
// A regular file opened for reading, closed with the object. Anything else
// (a folder, a pipe, a device) is refused: it is opened without blocking,
// so that a pipe never holds the program up, and its type is asked of the
// open file, which spares a second look-up of the path.
#include <fcntl.h>
#include <sys/types.h>

#include <string>

class TRegularFile {
public:
    // `path` relative to the open folder `folder` (a file handle), or to
    // the working folder.
    explicit TRegularFile(const std::string& path, int folder = AT_FDCWD);
    ~TRegularFile();
    TRegularFile(const TRegularFile&) = delete;
    TRegularFile& operator=(const TRegularFile&) = delete;

    // The open file's descriptor; -1 when it is not open.
    int Fd() const { return fd_; }
    // Why it is not open: the system's error number (EISDIR for a folder),
    // or 0 for anything else that is no regular file.
    int Error() const { return error_; }
    // Its size when it was opened.
    off_t Size() const { return size_; }

private:
    int fd_ = -1;
    int error_ = 0;
    off_t size_ = 0;
};
