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

// The opening under guard: the thread doing it, where to go back to, and a
// connection of our own to the same server, which tells from a signal
// handler whether the server is still there.
std::atomic<bool> opening{false};
std::atomic<long> openingThread{0};
std::atomic<int> probeFd{-1};
sigjmp_buf abandonOpening;

long thisThread() { return syscall(SYS_gettid); }
bool onOpeningThread() { return opening.load() && openingThread.load() == thisThread(); }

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
    if (onOpeningThread()) siglongjmp(abandonOpening, 1);
    return 0;
}

// In place of Xlib's exit(): the call that met the error returns.
void noteLost(Display*, void*) { lost.store(true); }
void ignoreLost(Display*, void*) {}

constexpr int kFaults[] = {SIGSEGV, SIGBUS};
struct sigaction savedFault[std::size(kFaults)];

// A fault in the opening with the server gone is Mesa reading a reply that
// never came. Any other fault is not ours: the handler that was there gets
// it, as if this one had never looked.
void onFault(int signal, siginfo_t* info, void*) {
    if (onOpeningThread() && serverGone()) siglongjmp(abandonOpening, 1);
    for (std::size_t i = 0; i < std::size(kFaults); ++i)
        if (kFaults[i] == signal) sigaction(signal, &savedFault[i], nullptr);
    if (info->si_code <= 0) raise(signal);  // sent, not met: it would not come again
}

void guardFaults() {
    struct sigaction guard {};
    guard.sa_sigaction = onFault;
    guard.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&guard.sa_mask);
    for (std::size_t i = 0; i < std::size(kFaults); ++i) sigaction(kFaults[i], &guard, &savedFault[i]);
}

void unguardFaults() {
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
    openingThread.store(thisThread());
    guardFaults();
    Display* volatile probe = nullptr;
    volatile bool survived = false;
    if (sigsetjmp(abandonOpening, 1) == 0) {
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
    probeFd.store(-1);
    unguardFaults();
    // Closing talks to the server: not to one that went away.
    if (probe && survived) XCloseDisplay(probe);
    return survived;
}

BrokenPipeIgnored::BrokenPipeIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &saved_);
}

BrokenPipeIgnored::~BrokenPipeIgnored() { sigaction(SIGPIPE, &saved_, nullptr); }

}  // namespace pc
