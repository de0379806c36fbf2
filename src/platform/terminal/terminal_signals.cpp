#include "platform/terminal/terminal_signals.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>

#include "platform/terminal/terminal_settings.h"

namespace pc {
namespace {

// Plain lock-free atomics: the handlers run on the frame loop's thread while
// the writer thread reads and writes them.
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free);
std::atomic<bool> redraw{false};
std::atomic<bool> givenBack{false};
std::atomic<bool> writing{false};
std::atomic<unsigned> suspensions{0};

TerminalModes modes{};
std::atomic<const char*> graphicsText{nullptr};
std::atomic<std::size_t> graphicsSize{0};
std::atomic<void (*)()> graphicsRelease{nullptr};
bool catchingStop = false;
struct sigaction savedResize {};
struct sigaction savedStop {};

// Every signal whose default ends the process, but those that end the run
// the normal way (keyboard.h): first the faults a thread causes itself
// (abort() among them), then those sent to it.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};
constexpr int kOtherFatalSignals[] = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                                      SIGXFSZ, SIGPIPE, SIGIO,   SIGPWR,    SIGSTKFLT};
struct sigaction savedFatal[NSIG] {};
bool catchingFatal[NSIG] {};  // what releaseFatalSignals puts back

// Long enough for any single non-blocking write of the picture writer.
constexpr int kWriterWaitSteps = 200;
constexpr long kWriterWaitStepNanoseconds = 1000000;
// Waits of 20 ms for a terminal that takes nothing (its output stopped, or
// nobody reading it): a process on its way to its end gives it about half a
// second, then starts a stopped output again (Ctrl-S: the run is over, and
// the terminal must come back) and gives it as long again.
constexpr int kNoWaitLimit = -1;
constexpr int kEndWaits = 25;

void noteResize(int) { redraw.store(true); }

// Writes everything unless the terminal fails, or `waitsLeft` (counted down,
// shared by the writes of one end) run out; kNoWaitLimit: waits as long as it
// takes. A limited write looks first whether the terminal takes anything: a
// write to standard output, which is blocking, would otherwise wait in
// write() itself. Returns whether all of it went; `data` and `size` are
// left at what did not.
bool writeWaiting(int fd, const char*& data, std::size_t& size, int& waitsLeft) {
    while (size > 0) {
        if (waitsLeft == 0) return false;
        pollfd output{fd, POLLOUT, 0};
        if (waitsLeft != kNoWaitLimit && poll(&output, 1, 20) <= 0) {
            --waitsLeft;
            continue;
        }
        const ssize_t n = ::write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            poll(&output, 1, 20);
            if (waitsLeft != kNoWaitLimit) --waitsLeft;
        } else if (!(n < 0 && errno == EINTR)) {
            return false;
        }
    }
    return true;
}

// Output stopped by Ctrl-S goes on when IXON is turned off (TCOON starts
// only what TCOOFF stopped): off and at once back on. Signal-safe.
void restartOutput() {
    termios settings{};
    if (tcgetattr(STDOUT_FILENO, &settings) == 0 && (settings.c_iflag & IXON)) {
        termios off = settings;
        off.c_iflag &= ~static_cast<tcflag_t>(IXON);
        tcsetattr(STDOUT_FILENO, TCSANOW, &off);
        tcsetattr(STDOUT_FILENO, TCSANOW, &settings);
    }
    tcflow(STDOUT_FILENO, TCOON);
}

// The end's bytes, in the end's time: if the terminal took nothing for the
// first half, a stopped output is started again for the second.
bool writeAtEnd(const char* data, std::size_t size, int& waitsLeft, bool& restarted) {
    if (waitsLeft == kNoWaitLimit) return writeWaiting(STDOUT_FILENO, data, size, waitsLeft);
    for (;;) {
        int half = restarted ? waitsLeft : waitsLeft / 2;
        const int before = half;
        const bool whole = writeWaiting(STDOUT_FILENO, data, size, half);
        waitsLeft -= before - half;
        if (whole || restarted || waitsLeft == 0) return whole;
        restarted = true;
        restartOutput();
    }
}

// What setGraphicsRelease registered, then the main screen and cursor:
// written within `waitsLeft` and called. Signal-safe. Whether it all went.
bool writeEnd(int waitsLeft) {
    bool restarted = false, whole = true;
    // CAN first: a cut-off picture write may have left a sequence open.
    if (const char* text = graphicsText.load()) {
        whole = writeAtEnd("\x18", 1, waitsLeft, restarted) && writeAtEnd(text, graphicsSize.load(), waitsLeft, restarted);
    }
    if (void (*release)() = graphicsRelease.load()) release();
    return writeAtEnd(kLeavePictureScreen, sizeof kLeavePictureScreen - 1, waitsLeft, restarted) && whole;
}

// Stops the picture writer (after the write under way, if any) and gives the
// terminal its settings, main screen and cursor back: the settings first,
// which nothing can hold up. Signal-safe.
bool giveTerminalBack(int waitLimit) {
    givenBack.store(true);
    for (int i = 0; i < kWriterWaitSteps && writing.load(); ++i) {
        const timespec step{0, kWriterWaitStepNanoseconds};
        nanosleep(&step, nullptr);
    }
    if (modes.inputIsTerminal) tcsetattr(STDIN_FILENO, TCSANOW, &modes.original);
    return writeEnd(waitLimit);
}

bool isFault(int signal) {
    for (int fault : kFaultSignals)
        if (signal == fault) return true;
    return false;
}

// A fault the kernel raised at the instruction that caused it comes again
// when the handler returns to that instruction (a trap or a refused system
// call would not: execution goes on after them).
bool comesAgain(int signal, const siginfo_t* info) {
    const bool instructionFault = signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
    return instructionFault && info && info->si_code > 0;
}

// The terminal first, then the signal takes its course as if never caught:
// the action it had before (the default, or a sanitizer's report) is put back,
// and the signal comes again, or is sent again, delivered as the handler returns.
void giveBackAndPassOn(int signal, siginfo_t* info, void*) {
    const int savedErrno = errno;  // for a handler put back that returns
    giveTerminalBack(kEndWaits);
    sigaction(signal, &savedFatal[signal], nullptr);
    if (!comesAgain(signal, info)) raise(signal);
    errno = savedErrno;
}

// Taken only where the default would end the process, and the faults also
// where a sanitizer reports them: an ignored signal stays ignored, and one
// the process handles itself is not ours.
void catchFatal(int signal) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0) return;
    const bool handled = (current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL;
    const bool ignored = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN;
    if (ignored || (handled && !isFault(signal))) return;
    struct sigaction action {};
    action.sa_sigaction = giveBackAndPassOn;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigfillset(&action.sa_mask);  // one signal at a time gives the terminal back
    savedFatal[signal] = current;
    if (sigaction(signal, &action, nullptr) == 0) catchingFatal[signal] = true;
}

// A stack that has run out cannot run the handler that gives the terminal
// back: the fault then ends the process with the terminal still in picture
// mode. So the thread that opens the presenter (the frame loop's) gets a
// stack for signals, unless it has one already (a sanitizer's).
alignas(16) char faultStack[64 * 1024];
bool ownFaultStack = false;

void giveFaultsAStack() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
    stack_t ours{};
    ours.ss_sp = faultStack;
    ours.ss_size = sizeof faultStack;
    ownFaultStack = sigaltstack(&ours, nullptr) == 0;
}

void takeBackFaultStack() {
    if (!ownFaultStack) return;
    ownFaultStack = false;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
}

template <typename F>
void forEachFatalSignal(F each) {
    for (int signal : kFaultSignals) each(signal);
    for (int signal : kOtherFatalSignals) each(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) each(signal);
}

void catchStop();

void stopAndGoOn(int) {
    const int savedErrno = errno;
    giveTerminalBack(kNoWaitLimit);

    // Stop the way the signal would have without us: pending while this
    // handler blocks it, delivered at the unblock; execution goes on there
    // after SIGCONT.
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, nullptr);
    raise(SIGTSTP);
    sigset_t tstp, before;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &tstp, &before);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);

    catchStop();
    if (modes.inputIsTerminal) tcsetattr(STDIN_FILENO, TCSANOW, &modes.keyInput);
    writeAll(STDOUT_FILENO, kEnterPictureScreen, sizeof kEnterPictureScreen - 1);
    suspensions.fetch_add(1);
    redraw.store(true);
    givenBack.store(false);
    errno = savedErrno;
}

void catchStop() {
    struct sigaction stop {};
    stop.sa_handler = stopAndGoOn;
    stop.sa_flags = SA_RESTART;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, nullptr);
}

}  // namespace

void catchTerminalSignals(const TerminalModes& given) {
    modes = given;
    redraw.store(true);  // the first picture is fitted and drawn in full
    givenBack.store(false);
    struct sigaction resize {};
    resize.sa_handler = noteResize;
    resize.sa_flags = SA_RESTART;
    sigemptyset(&resize.sa_mask);
    sigaction(SIGWINCH, &resize, &savedResize);
    sigaction(SIGTSTP, nullptr, &savedStop);
    // Ignored (or taken by someone else): then a stop is not ours to handle.
    catchingStop = !(savedStop.sa_flags & SA_SIGINFO) && savedStop.sa_handler == SIG_DFL;
    if (catchingStop) catchStop();
    giveFaultsAStack();
    forEachFatalSignal(catchFatal);
}

void setGraphicsRelease(const char* text, std::size_t size, void (*release)()) {
    graphicsSize.store(size);
    graphicsText.store(size > 0 ? text : nullptr);
    graphicsRelease.store(release);
}

bool giveTerminalBackAtEnd() { return writeEnd(kEndWaits); }

void releaseTerminalSignals() {
    if (catchingStop) sigaction(SIGTSTP, &savedStop, nullptr);
    catchingStop = false;
    sigaction(SIGWINCH, &savedResize, nullptr);
}

void releaseFatalSignals() {
    forEachFatalSignal([](int signal) {
        if (!catchingFatal[signal]) return;
        catchingFatal[signal] = false;
        // Unless someone took the signal over since.
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == giveBackAndPassOn)
            sigaction(signal, &savedFatal[signal], nullptr);
    });
    setGraphicsRelease(nullptr, 0, nullptr);
    takeBackFaultStack();
}

void leaveFaultsUnblocked(sigset_t& mask) {
    for (int fault : kFaultSignals) sigdelset(&mask, fault);
}

bool redrawRequested() { return redraw.load(std::memory_order_relaxed); }
bool takeRedrawRequest() { return redraw.exchange(false); }
void requestRedraw() { redraw.store(true); }

bool startTerminalWrite() {
    // Set before looking, as the handler sets givenBack before looking at
    // writing: one of the two always sees the other.
    writing.store(true);
    if (!givenBack.load()) return true;
    writing.store(false);
    return false;
}

void endTerminalWrite() { writing.store(false); }

unsigned terminalSuspensions() { return suspensions.load(); }

void writeAll(int fd, const char* data, std::size_t size) {
    int noLimit = kNoWaitLimit;
    writeWaiting(fd, data, size, noLimit);
}

}  // namespace pc
