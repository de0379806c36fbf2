// The page's files: the few the program opens (texture.png), kept in
// memory, and stdout and stderr, which go to the page's console. The page is
// built without emscripten's JavaScript file system (-sFILESYSTEM=0): its
// set-up, a few dozen functions each run for the first time, took some 5 ms
// of the page's start, for one file. These are the calls the C library makes
// to open, read, write, seek and close, answered here in the way a POSIX
// system would for regular files in one folder.
#include <emscripten.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <wasi/api.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/page.h"

namespace pc {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct OpenFile {
    std::shared_ptr<Bytes> bytes;  // kept while open, even if the name is replaced
    std::size_t position = 0;
    int flags = 0;
};

std::map<std::string, std::shared_ptr<Bytes>> files;
std::map<int, OpenFile> openFiles;  // by descriptor, from 3 on
constexpr int kFirstDescriptor = 3;

EM_JS(void, jsConsoleWrite, (const std::uint8_t* bytes, std::size_t count), {
    for (var i = 0; i < count; ++i) page.console.put(HEAPU8[bytes + i]);
});
// The size of the texture that came, or -1 for none, -2 for a refusal; its
// bytes then go to `into` with jsTakeDroppedTexture.
EM_JS(int, jsDroppedTextureSize, (), { return page.placeTexture(); });
EM_JS(void, jsTakeDroppedTexture, (std::uint8_t* into), { HEAPU8.set(page.takePlacedTexture(), into); });

bool isConsole(int fd) { return fd == 1 || fd == 2; }
bool readable(const OpenFile& file) { return (file.flags & O_ACCMODE) != O_WRONLY; }
bool writable(const OpenFile& file) { return (file.flags & O_ACCMODE) != O_RDONLY; }

OpenFile* openFile(long fd) {
    const auto found = openFiles.find(static_cast<int>(fd));
    return found == openFiles.end() ? nullptr : &found->second;
}

void describe(const Bytes& bytes, struct stat* status) {
    *status = {};
    status->st_mode = S_IFREG | 0644;
    status->st_nlink = 1;
    status->st_size = static_cast<off_t>(bytes.size());
    status->st_blksize = 4096;
    status->st_blocks = static_cast<blkcnt_t>((bytes.size() + 511) / 512);
}

// The folder the files are in, for a name that ends at "." or "/".
void describeFolder(struct stat* status) {
    *status = {};
    status->st_mode = S_IFDIR | 0755;
    status->st_nlink = 2;
    status->st_blksize = 4096;
}

long statName(long path, long buf) {
    const char* name = reinterpret_cast<const char*>(path);
    auto* status = reinterpret_cast<struct stat*>(buf);
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "/") == 0) {
        describeFolder(status);
        return 0;
    }
    const auto found = files.find(name);
    if (found == files.end()) return -ENOENT;
    describe(*found->second, status);
    return 0;
}

std::size_t copyOut(OpenFile& file, std::uint8_t* into, std::size_t count) {
    const Bytes& bytes = *file.bytes;
    if (file.position >= bytes.size()) return 0;
    const std::size_t got = std::min(count, bytes.size() - file.position);
    std::memcpy(into, bytes.data() + file.position, got);
    file.position += got;
    return got;
}

void copyIn(OpenFile& file, const std::uint8_t* from, std::size_t count) {
    Bytes& bytes = *file.bytes;
    if (file.flags & O_APPEND) file.position = bytes.size();
    if (bytes.size() < file.position + count) bytes.resize(file.position + count);
    std::memcpy(bytes.data() + file.position, from, count);
    file.position += count;
}

}  // namespace

DroppedTexture placeDroppedTexture(const char* fileName) {
    const int size = jsDroppedTextureSize();
    if (size == -1) return DroppedTexture::none;
    if (size == -2) return DroppedTexture::refused;
    auto bytes = std::make_shared<Bytes>(static_cast<std::size_t>(size));
    jsTakeDroppedTexture(bytes->data());
    files[fileName] = std::move(bytes);
    return DroppedTexture::placed;
}

}  // namespace pc

using pc::OpenFile;

extern "C" {

long __syscall_open(long path, long flags, ...) {
    const char* name = reinterpret_cast<const char*>(path);
    if (std::strchr(name, '/') != nullptr || std::strcmp(name, ".") == 0) return -EACCES;
    auto found = pc::files.find(name);
    if (found == pc::files.end()) {
        if (!(flags & O_CREAT)) return -ENOENT;
        found = pc::files.emplace(name, std::make_shared<pc::Bytes>()).first;
    } else if ((flags & O_CREAT) && (flags & O_EXCL)) {
        return -EEXIST;
    }
    if ((flags & O_TRUNC) && (flags & O_ACCMODE) != O_RDONLY) found->second->clear();
    int fd = pc::kFirstDescriptor;
    while (pc::openFiles.count(fd) != 0) ++fd;
    pc::openFiles[fd] = OpenFile{found->second, 0, static_cast<int>(flags)};
    return fd;
}

long __syscall_stat64(long path, long buf) { return pc::statName(path, buf); }
long __syscall_lstat64(long path, long buf) { return pc::statName(path, buf); }
long __syscall_fstatat64(long, long path, long buf, long) { return pc::statName(path, buf); }

long __syscall_fstat64(long fd, long buf) {
    auto* status = reinterpret_cast<struct stat*>(buf);
    if (pc::isConsole(static_cast<int>(fd)) || fd == 0) {
        *status = {};
        status->st_mode = S_IFCHR | 0620;
        return 0;
    }
    const OpenFile* file = pc::openFile(fd);
    if (file == nullptr) return -EBADF;
    pc::describe(*file->bytes, status);
    return 0;
}

long __syscall_fcntl64(long fd, long cmd, ...) {
    OpenFile* file = pc::openFile(fd);
    if (file == nullptr && !(fd >= 0 && fd <= 2)) return -EBADF;
    std::va_list arguments;
    va_start(arguments, cmd);
    const int argument = va_arg(arguments, int);
    va_end(arguments);
    switch (cmd) {
    case F_GETFL: return file != nullptr ? file->flags : O_RDWR;
    case F_SETFL:
        if (file != nullptr) file->flags = (file->flags & ~(O_APPEND | O_NONBLOCK)) | (argument & (O_APPEND | O_NONBLOCK));
        return 0;
    case F_GETFD:
    case F_SETFD: return 0;
    default: return -EINVAL;
    }
}

// stdout and stderr are a terminal, so that stdout is line-buffered: the
// console shows each line as it is printed, as a terminal would.
long __syscall_ioctl(long fd, long request, ...) {
    if (pc::isConsole(static_cast<int>(fd)) && request == TIOCGWINSZ) {
        std::va_list arguments;
        va_start(arguments, request);
        auto* size = va_arg(arguments, struct winsize*);
        va_end(arguments);
        *size = winsize{25, 80, 0, 0};
        return 0;
    }
    return pc::openFile(fd) != nullptr || (fd >= 0 && fd <= 2) ? -ENOTTY : -EBADF;
}

long __syscall_poll(long fds, long count, long) {
    auto* polled = reinterpret_cast<struct pollfd*>(fds);
    for (long i = 0; i < count; ++i) polled[i].revents = 0;
    return 0;
}

__wasi_errno_t __wasi_fd_write(__wasi_fd_t fd, const __wasi_ciovec_t* pieces, size_t count, __wasi_size_t* written) {
    OpenFile* file = pc::openFile(fd);
    if (file == nullptr && !pc::isConsole(static_cast<int>(fd))) return __WASI_ERRNO_BADF;
    if (file != nullptr && !pc::writable(*file)) return __WASI_ERRNO_BADF;
    __wasi_size_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        if (file != nullptr) pc::copyIn(*file, pieces[i].buf, pieces[i].buf_len);
        else pc::jsConsoleWrite(pieces[i].buf, pieces[i].buf_len);
        total += pieces[i].buf_len;
    }
    *written = total;
    return __WASI_ERRNO_SUCCESS;
}

__wasi_errno_t __wasi_fd_read(__wasi_fd_t fd, const __wasi_iovec_t* pieces, size_t count, __wasi_size_t* got) {
    *got = 0;
    if (fd == 0) return __WASI_ERRNO_SUCCESS;  // no input: at its end at once
    OpenFile* file = pc::openFile(fd);
    if (file == nullptr || !pc::readable(*file)) return __WASI_ERRNO_BADF;
    for (size_t i = 0; i < count; ++i) *got += pc::copyOut(*file, pieces[i].buf, pieces[i].buf_len);
    return __WASI_ERRNO_SUCCESS;
}

__wasi_errno_t __wasi_fd_seek(__wasi_fd_t fd, __wasi_filedelta_t offset, __wasi_whence_t whence,
                              __wasi_filesize_t* position) {
    OpenFile* file = pc::openFile(fd);
    if (file == nullptr) return pc::isConsole(static_cast<int>(fd)) || fd == 0 ? __WASI_ERRNO_SPIPE : __WASI_ERRNO_BADF;
    std::int64_t from = 0;
    switch (whence) {
    case __WASI_WHENCE_SET: from = 0; break;
    case __WASI_WHENCE_CUR: from = static_cast<std::int64_t>(file->position); break;
    case __WASI_WHENCE_END: from = static_cast<std::int64_t>(file->bytes->size()); break;
    default: return __WASI_ERRNO_INVAL;
    }
    if (offset < -from || offset > INT64_MAX - from) return __WASI_ERRNO_INVAL;
    file->position = static_cast<std::size_t>(from + offset);
    *position = file->position;
    return __WASI_ERRNO_SUCCESS;
}

__wasi_errno_t __wasi_fd_close(__wasi_fd_t fd) {
    if (pc::openFiles.erase(static_cast<int>(fd)) == 0 && !(fd <= 2)) return __WASI_ERRNO_BADF;
    return __WASI_ERRNO_SUCCESS;
}

}  // extern "C"
