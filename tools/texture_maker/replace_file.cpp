#include "replace_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

std::string replaceFile(const std::string& path, const std::function<std::string(const char* tempPath)>& write) {
    std::string pattern = path + ".partial-XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    const int fd = mkstemp(temp.data());
    if (fd < 0) return std::strerror(errno);
    close(fd);
    std::string why = write(temp.data());
    if (why.empty() && std::rename(temp.data(), path.c_str()) != 0) why = std::strerror(errno);
    if (!why.empty()) std::remove(temp.data());
    return why;
}
