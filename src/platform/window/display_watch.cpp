#include "platform/window/display_watch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <setjmp.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace pc {
namespace {

std::atomic<bool> lost{false};

// Talking to the display under guard: the thread doing it, where to go back
// to, and a connection of our own to the same server, which tells from a
// signal handler whether the server is still there. The opening is one such
// talk, and there an I/O error abandons it too.
std::atomic<bool> guarded{false};
std::atomic<bool> opening{false};
std::atomic<long> guardedThread{0};
std::atomic<int> probeFd{-1};
Display* probe = nullptr;
sigjmp_buf abandonTalk;

long thisThread() { return syscall(SYS_gettid); }
bool onGuardedThread() { return guarded.load() && guardedThread.load() == thisThread(); }

// Nothing was asked on the probe connection, so anything to read there is
// the end of it. A server that is killed closes its connections one by one,
// so the one that failed may end a moment before the probe does: it is given
// a while, which only a fault that is not ours waits out. Safe in a signal
// handler.
bool serverGone() {
    constexpr int kProbeEndsWithinMs = 2000;
    const int fd = probeFd.load();
    if (fd < 0) return false;
    pollfd look{fd, POLLIN, 0};
    if (poll(&look, 1, kProbeEndsWithinMs) <= 0) return false;
    if (look.revents & (POLLHUP | POLLERR)) return true;
    char byte;
    return recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

// In place of Xlib's message and exit(). While the window opens, the call
// that met the error cannot be let return (the display's own exit handler
// is not set yet): the opening is abandoned. Later the watched display's
// exit handler below takes over.
int onIOError(Display*) {
    if (opening.load() && onGuardedThread()) siglongjmp(abandonTalk, 1);
    return 0;
}

// In place of Xlib's exit(): the call that met the error returns.
void noteLost(Display*, void*) { lost.store(true); }
void ignoreLost(Display*, void*) {}

constexpr int kFaults[] = {SIGSEGV, SIGBUS};
struct sigaction savedFault[std::size(kFaults)];

// A fault in a talk with the server gone is a library reading a reply that
// never came (Mesa's GLX, SDL's event pump). Any other fault is not ours: the
// handler that was there gets it, as if this one had never looked.
void onFault(int signal, siginfo_t* info, void*) {
    if (onGuardedThread() && (lost.load() || serverGone())) siglongjmp(abandonTalk, 1);
    for (std::size_t i = 0; i < std::size(kFaults); ++i)
        if (kFaults[i] == signal) sigaction(signal, &savedFault[i], nullptr);
    if (info->si_code <= 0) raise(signal);  // sent, not met: it would not come again
}

bool faultsGuarded = false;

void guardFaults() {
    faultsGuarded = true;
    struct sigaction guard {};
    guard.sa_sigaction = onFault;
    guard.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&guard.sa_mask);
    for (std::size_t i = 0; i < std::size(kFaults); ++i) sigaction(kFaults[i], &guard, &savedFault[i]);
}

void unguardFaults() {
    if (!faultsGuarded) return;
    faultsGuarded = false;
    for (std::size_t i = 0; i < std::size(kFaults); ++i) sigaction(kFaults[i], &savedFault[i], nullptr);
}

}  // namespace

void watchDisplay(SDL_Window* window) {
    lost.store(false);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XSetIOErrorHandler(onIOError);
    XSetIOErrorExitHandler(info.info.x11.display, noteLost, nullptr);
}

bool displayLost() { return lost.load(); }

bool openUnlessDisplayLost(void (*open)(void* data), void* data) {
    XSetIOErrorHandler(onIOError);  // before anything connects: the process's one handler
    guardedThread.store(thisThread());
    guardFaults();
    volatile bool survived = false;
    if (sigsetjmp(abandonTalk, 1) == 0) {
        guarded.store(true);
        opening.store(true);
        if (std::getenv("DISPLAY")) probe = XOpenDisplay(nullptr);
        if (probe) {
            XSetIOErrorExitHandler(probe, ignoreLost, nullptr);
            probeFd.store(ConnectionNumber(probe));
        }
        open(data);
        survived = true;
    }
    opening.store(false);
    guarded.store(false);
    if (!survived) lost.store(true);
    return survived;
}

bool talkUnlessDisplayLost(void (*talk)(void* data), void* data) {
    if (lost.load()) return false;
    // No signal mask saved: a talk is every refresh, and a mask costs a
    // system call each time. The rare way back unblocks the fault itself.
    if (sigsetjmp(abandonTalk, 0) == 0) {
        guarded.store(true);
        talk(data);
        guarded.store(false);
        return true;
    }
    guarded.store(false);
    lost.store(true);
    sigset_t faults;
    sigemptyset(&faults);
    for (int fault : kFaults) sigaddset(&faults, fault);
    pthread_sigmask(SIG_UNBLOCK, &faults, nullptr);
    return false;
}

void endDisplayWatch() {
    // Closing talks to the server: not to one that went away.
    auto close = [] { XCloseDisplay(probe); };
    if (probe) talkUnlessDisplayLost(close);
    probe = nullptr;
    probeFd.store(-1);
    unguardFaults();
}

BrokenPipeIgnored::BrokenPipeIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &saved_);
}

BrokenPipeIgnored::~BrokenPipeIgnored() { sigaction(SIGPIPE, &saved_, nullptr); }

}  // namespace pc
