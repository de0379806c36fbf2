#include "output/ending_signals.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Read by the handler: fixed buffers and flags, nothing that allocates. Two
// files at once at the most (a texture and its preview), and room to spare.
constexpr int kSlots = 4;
char temporaryPaths[kSlots][kTemporaryPathMax];
volatile std::sig_atomic_t temporaryInUse[kSlots];
volatile std::sig_atomic_t erasableLine = 0;

// Safe in a signal handler: unlink only.
void removeTemporaries() {
    for (int i = 0; i < kSlots; ++i) {
        if (temporaryInUse[i]) unlink(temporaryPaths[i]);
        temporaryInUse[i] = 0;
    }
}

// Only async-signal-safe calls: unlink, write, then the signal's default.
void removeTemporariesAndEnd(int signal) {
    removeTemporaries();
    if (erasableLine) {
        constexpr char kErase[] = "\r\033[K";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kErase, sizeof kErase - 1);
    }
    // Pending while this handler blocks it, the signal is delivered with its
    // default action as the handler returns: the process ends as if never caught.
    std::signal(signal, SIG_DFL);
    raise(signal);
}

void removeTemporariesAtExit() {
    EndingSignalsHeld held;
    removeTemporaries();
}

void fillEndingSet(sigset_t& set) {
    sigemptyset(&set);
    for (int s : kEndingSignals) sigaddset(&set, s);
}

}  // namespace

void catchEndingSignals() {
    static bool caught = false;
    if (caught) return;
    caught = true;
    std::atexit(removeTemporariesAtExit);
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = removeTemporariesAndEnd;
    fillEndingSet(action.sa_mask);  // one at a time: each removes, the first ends the process
    for (int s : kEndingSignals) {
        struct sigaction inherited {};
        sigaction(s, nullptr, &inherited);
        if (!(inherited.sa_flags & SA_SIGINFO) && inherited.sa_handler == SIG_IGN) continue;
        sigaction(s, &action, nullptr);
    }
}

EndingSignalsHeld::EndingSignalsHeld() {
    sigset_t ending;
    fillEndingSet(ending);
    sigprocmask(SIG_BLOCK, &ending, &before_);
}

EndingSignalsHeld::~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

int recordTemporary(const char* path) {
    const std::size_t length = std::strlen(path);
    if (length >= kTemporaryPathMax) return -1;
    EndingSignalsHeld held;
    for (int i = 0; i < kSlots; ++i) {
        if (temporaryInUse[i]) continue;
        std::memcpy(temporaryPaths[i], path, length + 1);
        temporaryInUse[i] = 1;
        return i;
    }
    return -1;
}

void forgetTemporary(int slot) {
    if (slot >= 0 && slot < kSlots) temporaryInUse[slot] = 0;
}

void noteErasableLine(bool shown) { erasableLine = shown ? 1 : 0; }
