#include "platform/terminal/shared_memory_object.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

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

namespace {

bool allDigits(std::string_view text) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The process whose object `name` is, as the demo names them:
// vormistale-probe-PID, vormistale-PID-N, vormistale-PID-kN, vormistale-PID-sN;
// 0 for any other name.
long ownerOf(std::string_view name) {
    constexpr std::string_view prefix = "vormistale-", probe = "probe-";
    if (name.substr(0, prefix.size()) != prefix) return 0;
    name.remove_prefix(prefix.size());
    std::string_view pid = name;
    if (name.substr(0, probe.size()) == probe) {
        pid = name.substr(probe.size());
    } else {
        const std::size_t dash = name.find('-');
        if (dash == std::string_view::npos) return 0;
        pid = name.substr(0, dash);
        std::string_view slot = name.substr(dash + 1);
        if (!slot.empty() && (slot[0] == 'k' || slot[0] == 's')) slot.remove_prefix(1);
        if (!allDigits(slot)) return 0;
    }
    return allDigits(pid) ? std::strtol(std::string(pid).c_str(), nullptr, 10) : 0;
}

}  // namespace

void removeObjectsOfEndedRuns() {
    DIR* folder = opendir("/dev/shm");
    if (!folder) return;
    while (const dirent* entry = readdir(folder)) {
        const long pid = ownerOf(entry->d_name);
        if (pid <= 0) continue;
        struct stat object {};
        if (fstatat(dirfd(folder), entry->d_name, &object, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(object.st_mode) || object.st_uid != geteuid()) continue;
        // ESRCH alone: a process that exists under another user (EPERM) is alive.
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        unlinkat(dirfd(folder), entry->d_name, 0);
    }
    closedir(folder);
}

}  // namespace pc
