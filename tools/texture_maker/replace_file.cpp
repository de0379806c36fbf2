#include "replace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// mkstemp makes the file for its owner alone; the finished file gets what a
// plain new file would get under the process's umask.
int permitAsNewFile(const char* path) {
    const mode_t mask = umask(0);
    umask(mask);
    return chmod(path, 0666 & ~mask);
}

}  // namespace

std::string replaceFile(const std::string& path, const std::function<std::string(const char* tempPath)>& write) {
    std::string pattern = path + ".partial-XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    const int fd = mkstemp(temp.data());
    if (fd < 0) return std::strerror(errno);
    close(fd);
    std::string why = write(temp.data());
    if (why.empty() && (permitAsNewFile(temp.data()) != 0 || std::rename(temp.data(), path.c_str()) != 0)) {
        why = std::strerror(errno);
    }
    if (!why.empty()) std::remove(temp.data());
    return why;
}
