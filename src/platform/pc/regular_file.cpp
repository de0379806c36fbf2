#include "platform/pc/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pc {
namespace {

const char* notRegularBecause(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory, not a regular file";
    if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
    if (S_ISSOCK(mode)) return "a socket, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
    return "not a regular file";
}

OpenedFile failed(int error) { return {nullptr, error, std::strerror(error)}; }
OpenedFile notRegular(mode_t mode) { return {nullptr, 0, notRegularBecause(mode)}; }

OpenedFile closedAfter(int fd, OpenedFile result) {
    close(fd);
    return result;
}

}  // namespace

OpenedFile openRegularFile(const char* name) {
    // The look before the open keeps a device from being opened at all, since
    // opening some devices does something; the look at the open descriptor
    // covers a name that changed in between.
    struct stat status {};
    if (stat(name, &status) != 0) return failed(errno);
    if (!S_ISREG(status.st_mode)) return notRegular(status.st_mode);

    // Non-blocking, so that a FIFO put in the file's place cannot hold the open.
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failed(errno);
    if (fstat(fd, &status) != 0) return closedAfter(fd, failed(errno));
    if (!S_ISREG(status.st_mode)) return closedAfter(fd, notRegular(status.st_mode));
    // A regular file's reads never wait; the stream reads it in the plain way.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* stream = fdopen(fd, "rb");
    if (stream == nullptr) return closedAfter(fd, failed(errno));
    return {stream, 0, nullptr};
}

}  // namespace pc
