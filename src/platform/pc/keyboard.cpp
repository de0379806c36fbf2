#include "platform/pc/keyboard.h"

#include <csignal>
#include <limits>

#include "platform/pc/tick_clock.h"
#include "platform/pc/vga.h"

namespace pc {
namespace {

volatile std::sig_atomic_t stopRequested = 0;

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
std::int64_t keyTests = 0;
std::int64_t scriptedFromTest = kNever;
std::int64_t scriptedFromTime = kNever;

void requestStop(int) { stopRequested = 1; }

bool scriptedKeyWaiting() {
    return keyTests >= scriptedFromTest ||
           (scriptedFromTime != kNever && clockNanoseconds() >= scriptedFromTime);
}

}  // namespace

bool keyWaiting() {
    ++keyTests;
    refreshDisplay();
    if (stopRequested || scriptedKeyWaiting()) return true;
    Presenter* presenter = activePresenter();
    return presenter && presenter->keyWaiting();
}

void installStopSignals() {
    static bool installed = false;
    if (installed) return;
    struct sigaction action {};
    action.sa_handler = requestStop;
    // Other calls go on after the signal; the retrace sleeps end early all the same.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        // Only where the signal would end the process: one it was started
        // with ignored (nohup) stays ignored, and one the program handles
        // itself (the tools, which remove their unfinished files) stays its own.
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) continue;
        sigaction(signal, &action, nullptr);
    }
    installed = true;
}

void scriptKeyFromTest(std::int64_t n) {
    clearKeyScript();
    scriptedFromTest = n;
}

void scriptKeyFromTime(std::int64_t nanoseconds) {
    clearKeyScript();
    scriptedFromTime = nanoseconds;
}

void clearKeyScript() {
    keyTests = 0;
    scriptedFromTest = kNever;
    scriptedFromTime = kNever;
}

}  // namespace pc
