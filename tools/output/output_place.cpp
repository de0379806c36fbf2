#include "output/output_place.h"

#include <climits>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kMostLinks = 40;  // as the kernel follows, before ELOOP
constexpr long kProcFsMagic = 0x9fa0;  // statfs's f_type of /proc (linux/magic.h)

std::string folderOf(const std::string& path) {
    const std::string parent = fs::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}

bool onProcFs(const std::string& folder) {
    struct statfs status {};
    return statfs(folder.c_str(), &status) == 0 && status.f_type == kProcFsMagic;
}

// N when `link` is /proc/<this process>/fd/N (or a thread's), otherwise -1.
int ownDescriptor(const std::string& link) {
    char* resolved = realpath(folderOf(link).c_str(), nullptr);
    if (!resolved) return -1;
    const std::string folder = resolved;
    std::free(resolved);
    const std::string own = "/proc/" + std::to_string(getpid());
    const bool ours = folder == own + "/fd" ||
                      (folder.starts_with(own + "/task/") && folder.ends_with("/fd"));
    const std::string name = fs::path(link).filename().string();
    if (!ours || name.empty() || name.find_first_not_of("0123456789") != std::string::npos || name.size() > 9) return -1;
    return std::atoi(name.c_str());
}

// The link's target as a path from here, or an empty string with errno set.
std::string readLink(const std::string& link) {
    std::vector<char> target(PATH_MAX);
    const ssize_t length = readlink(link.c_str(), target.data(), target.size());
    if (length <= 0) return {};
    if (static_cast<std::size_t>(length) >= target.size()) {
        errno = ENAMETOOLONG;
        return {};
    }
    const std::string text(target.data(), static_cast<std::size_t>(length));
    return text.front() == '/' ? text : (fs::path(folderOf(link)) / text).string();
}

// What a file of this type gets: a stream in place, or a refusal.
std::string placeForType(mode_t type, const std::string& path, OutputPlace& place) {
    if (S_ISDIR(type)) return "it is a folder";
    if (S_ISSOCK(type)) return "it is a socket, which this tool does not write to";
    if (S_ISBLK(type)) return "it is a disk (a block device), which this tool does not write to";
    place.kind = OutputPlace::Kind::stream;
    place.path = path;
    return {};
}

// A process's open file named through /proc: ours is written as it stands
// (its offset and append mode kept, as a shell redirection set them), another
// process's is opened in place.
std::string placeForOpenFile(const std::string& link, OutputPlace& place) {
    const int own = ownDescriptor(link);
    struct stat status {};
    if (own >= 0 ? fstat(own, &status) != 0 : stat(link.c_str(), &status) != 0) return std::strerror(errno);
    if (own < 0 || S_ISDIR(status.st_mode)) return placeForType(status.st_mode & S_IFMT, link, place);
    place.kind = OutputPlace::Kind::descriptor;
    place.descriptor = own;
    return {};
}

}  // namespace

std::string findOutputPlace(const std::string& name, OutputPlace& place) {
    place = OutputPlace{};
    if (name == "-") {
        place.kind = OutputPlace::Kind::descriptor;
        place.descriptor = STDOUT_FILENO;
        return {};
    }
    const fs::path given(name);
    if (name.empty() || !given.has_filename()) return "not a file name";
    std::string path = name;
    for (int links = 0; links <= kMostLinks; ++links) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0) {
            if (errno != ENOENT) return std::strerror(errno);
            place.path = path;  // a new file (the folder is checked when it is made)
            return {};
        }
        if (S_ISREG(status.st_mode)) {
            place.path = path;
            place.exists = true;
            place.mode = status.st_mode & 0777;
            place.owner = status.st_uid;
            place.group = status.st_gid;
            return {};
        }
        if (!S_ISLNK(status.st_mode)) return placeForType(status.st_mode & S_IFMT, path, place);
        if (onProcFs(folderOf(path))) return placeForOpenFile(path, place);
        path = readLink(path);
        if (path.empty()) return std::strerror(errno);
    }
    return std::strerror(ELOOP);
}

bool sameFile(const std::string& a, const std::string& b) {
    if (a == "-" || b == "-") return false;
    struct stat first {}, second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

std::string temporaryNameBeside(const std::string& path) {
    constexpr std::size_t kAdded = sizeof "." - 1 + sizeof ".XXXXXX" - 1;  // the dot before, the pattern after
    std::string name = fs::path(path).filename().string();
    if (name.size() > NAME_MAX - kAdded) {
        std::size_t keep = NAME_MAX - kAdded;
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;  // not inside a UTF-8 letter
        name.resize(keep);
    }
    const std::string folder = fs::path(path).parent_path().string();
    return (folder.empty() ? std::string() : folder + "/") + "." + name + ".XXXXXX";
}
