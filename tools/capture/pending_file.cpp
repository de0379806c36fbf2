#include "capture/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// Read by the signal handler: a fixed buffer and a flag, nothing that allocates.
char temporaryPath[8192];
volatile std::sig_atomic_t temporaryExists = 0;

void removeTemporary() {
    if (!temporaryExists) return;
    temporaryExists = 0;
    unlink(temporaryPath);
}

void onSignal(int signal) {
    removeTemporary();  // unlink is async-signal-safe
    raise(signal);      // SA_RESETHAND put the default back: ends the process as the signal would have
}

void installCleanup() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    std::atexit(removeTemporary);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous {};
        sigaction(signal, nullptr, &previous);
        if (previous.sa_handler == SIG_IGN) continue;  // e.g. under nohup: stays ignored
        struct sigaction action {};
        action.sa_handler = onSignal;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

std::string errorText(int error) { return std::strerror(error); }

// The mode a newly created file gets: 0666 less the umask.
mode_t newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string openPendingFile(const std::string& path, PendingFile& pending) {
    const std::filesystem::path final(path);
    if (path.empty() || !final.has_filename()) return "not a file name";
    std::error_code error;
    if (std::filesystem::is_directory(final, error)) return "it is a folder";
    std::string hidden = final.filename().string();
    hidden.insert(0, 1, '.');
    const std::string name = (final.parent_path() / (hidden + ".XXXXXX")).string();
    if (name.size() >= sizeof temporaryPath) return errorText(ENAMETOOLONG);
    installCleanup();
    std::memcpy(temporaryPath, name.c_str(), name.size() + 1);
    const int fd = mkstemp(temporaryPath);
    if (fd < 0) return errorText(errno);
    temporaryExists = 1;
    std::FILE* file = fdopen(fd, "wb");
    if (!file || fchmod(fd, newFileMode()) != 0) {
        const int saved = errno;
        if (file) std::fclose(file); else close(fd);
        removeTemporary();
        return errorText(saved);
    }
    pending.file = file;
    pending.path = path;
    return {};
}

std::string commitPendingFile(PendingFile& pending) {
    const bool written = std::fflush(pending.file) == 0 && !std::ferror(pending.file);
    const int writeError = errno;
    const bool closed = std::fclose(pending.file) == 0;
    const int closeError = errno;
    pending.file = nullptr;
    if (!written || !closed) {
        removeTemporary();
        return errorText(written ? closeError : writeError);
    }
    if (std::rename(temporaryPath, pending.path.c_str()) != 0) {
        const int saved = errno;
        removeTemporary();
        return errorText(saved);
    }
    temporaryExists = 0;
    return {};
}

void discardPendingFile(PendingFile& pending) {
    if (pending.file) std::fclose(pending.file);
    pending.file = nullptr;
    removeTemporary();
}

std::string writePendingFile(const std::string& path, const std::function<std::string(std::FILE*)>& write) {
    PendingFile pending;
    std::string error = openPendingFile(path, pending);
    if (!error.empty()) return error;
    error = write(pending.file);
    if (!error.empty()) {
        discardPendingFile(pending);
        return error;
    }
    return commitPendingFile(pending);
}
