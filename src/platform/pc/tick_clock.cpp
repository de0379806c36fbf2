#include "platform/pc/tick_clock.h"

#include <cerrno>
#include <ctime>
#include <sys/prctl.h>

namespace pc {
namespace {

bool virtualClock = false;
std::int64_t virtualNanoseconds = 0;
std::int64_t virtualOversleep = 0;
std::int64_t virtualStall = 0;
void (*virtualSleepHost)() = nullptr;

// Wake-ups from sleepUntil must land within a few microseconds: the retrace
// pulse they aim at is only 63.6 microseconds long.
void tightenTimerSlack() {
    static bool done = false;
    if (!done) {
        prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
        done = true;
    }
}

}  // namespace

std::int64_t clockNanoseconds() {
    if (virtualClock) return virtualNanoseconds;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

void sleepUntil(std::int64_t nanoseconds) {
    if (virtualClock) {
        if (nanoseconds > virtualNanoseconds) {
            virtualNanoseconds = nanoseconds + virtualOversleep + virtualStall;
            virtualStall = 0;
        }
        if (virtualSleepHost) virtualSleepHost();
        return;
    }
    tightenTimerSlack();
    timespec until{};
    until.tv_sec = static_cast<time_t>(nanoseconds / kNanosecondsPerSecond);
    until.tv_nsec = static_cast<long>(nanoseconds % kNanosecondsPerSecond);
    // A signal (a stop request) ends the sleep early; the caller reads the clock again anyway.
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
}

void spendTime(std::int64_t nanoseconds) {
    if (virtualClock) virtualNanoseconds += nanoseconds;
}

void useVirtualClock(std::int64_t startNanoseconds) {
    virtualClock = true;
    virtualNanoseconds = startNanoseconds;
    virtualOversleep = 0;
    virtualStall = 0;
    virtualSleepHost = nullptr;
}

void oversleepVirtualClock(std::int64_t nanoseconds) { virtualOversleep = nanoseconds; }

void stallNextVirtualSleep(std::int64_t nanoseconds) { virtualStall = nanoseconds; }

void duringVirtualSleeps(void (*host)()) { virtualSleepHost = host; }

void useRealClock() { virtualClock = false; }

bool clockIsVirtual() { return virtualClock; }

}  // namespace pc
