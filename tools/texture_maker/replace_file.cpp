#include "replace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The temporary files being written, for a signal that ends the process
// while they exist: a texture and its preview at the most.
constexpr int kMostPending = 4;
char pendingPaths[kMostPending][4096];
volatile std::sig_atomic_t pendingInUse[kMostPending];
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Only async-signal-safe calls: unlink, then the signal's own default action.
void removePendingAndEnd(int signal) {
    for (int i = 0; i < kMostPending; ++i) {
        if (pendingInUse[i]) unlink(pendingPaths[i]);
    }
    std::signal(signal, SIG_DFL);
    raise(signal);
}

void catchEndingSignals() {
    static bool caught = false;
    if (caught) return;
    caught = true;
    struct sigaction action {};
    action.sa_handler = removePendingAndEnd;
    sigemptyset(&action.sa_mask);
    for (int s : kEndingSignals) sigaddset(&action.sa_mask, s);
    for (int s : kEndingSignals) sigaction(s, &action, nullptr);
}

// A slot for a temporary path while it exists, or -1 when all are taken
// (the file is then still removed on every ordinary way out).
int remember(const char* path) {
    for (int i = 0; i < kMostPending; ++i) {
        if (!pendingInUse[i] && std::strlen(path) < sizeof pendingPaths[i]) {
            std::strcpy(pendingPaths[i], path);
            pendingInUse[i] = 1;
            return i;
        }
    }
    return -1;
}
void forget(int slot) {
    if (slot >= 0) pendingInUse[slot] = 0;
}

// mkstemp makes the file for its owner alone; the finished file gets what a
// plain new file would get under the process's umask.
int permitAsNewFile(const char* path) {
    const mode_t mask = umask(0);
    umask(mask);
    return chmod(path, 0666 & ~mask);
}

}  // namespace

std::string replaceFile(const std::string& path, const std::function<std::string(const char* tempPath)>& write) {
    catchEndingSignals();
    std::string pattern = path + ".partial-XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    const int fd = mkstemp(temp.data());
    if (fd < 0) return std::strerror(errno);
    close(fd);
    const int slot = remember(temp.data());
    std::string why = write(temp.data());
    if (why.empty() && (permitAsNewFile(temp.data()) != 0 || std::rename(temp.data(), path.c_str()) != 0)) {
        why = std::strerror(errno);
    }
    if (!why.empty()) std::remove(temp.data());
    forget(slot);
    return why;
}
