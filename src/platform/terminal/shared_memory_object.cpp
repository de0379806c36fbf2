#include "platform/terminal/shared_memory_object.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

namespace pc {

int createSharedObject(const char* name, char* path, std::size_t pathSize) {
    const int fd = shm_open(name, O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) std::snprintf(path, pathSize, "/dev/shm%s", name);
    return fd;
}

void removeSharedObject(char* path) {
    if (path[0] != '\0') unlink(path);  // unlink alone: signal-safe
    path[0] = '\0';
}

}  // namespace pc
