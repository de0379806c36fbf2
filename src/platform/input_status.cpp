#include "platform/input_status.h"

#include <algorithm>

#include "platform/ports.h"
#include "platform/retrace_timing.h"
#include "platform/tick_clock.h"
#include "platform/vga.h"

namespace pc {
namespace {

// A program polls the status port in a tight loop while it waits for the
// retrace. So that the wait does not spin a core, a read made while the next
// event (refresh start or retrace start) is far away sleeps until shortly
// before it. Waking after the 63.6 us pulse would miss a whole frame, and how
// late a sleep wakes grows with its length (a virtual machine's idle CPU wakes
// up to 1 ms late after a sleep of a millisecond or more, but under 0.1 ms
// after one of 0.5 ms or less). So a read sleeps long only to 1 ms before the
// retrace, then in steps of at most 0.5 ms to the spin window, in which the
// reads just poll. Each wake-up costs CPU time too (some 25 us in a virtual
// machine), which is why the steps are few.
// The virtual clock wakes one read before the retrace, so the read that sees
// the pulse begin is exactly at its start.
constexpr std::int64_t kLongSleepLeadNanoseconds = 1000000;
constexpr std::int64_t kShortSleepNanoseconds = 500000;
constexpr std::int64_t kSpinWindowNanoseconds = 60000;
constexpr std::int64_t kShortestSleepNanoseconds = 20000;

// The end (clock instant) of the last pulse a read has reported.
std::int64_t reportedPulseEnd = -1;

std::int64_t nextWake(std::int64_t now) {
    const std::int64_t refresh = refreshStart(refreshNumber(now) + 1);
    const std::int64_t retrace = nextRetraceStart(now);
    if (clockIsVirtual()) return std::min(refresh, retrace - kPortReadNanoseconds);
    std::int64_t wake = retrace - kSpinWindowNanoseconds;
    if (retrace - now > kLongSleepLeadNanoseconds + kShortSleepNanoseconds)
        wake = retrace - kLongSleepLeadNanoseconds;
    else
        wake = std::min(wake, now + kShortSleepNanoseconds);
    return std::min(refresh, wake);
}

// Once a read has reported a pulse, a reader polls only to see it end (flip
// waiting out a retrace under way): on the real clock such a read sleeps to
// the end of the pulse instead of spinning through it.
std::int64_t wakeInPulse(std::int64_t now) {
    if (clockIsVirtual() || clockAtDisplayTime(now) >= reportedPulseEnd) return now;
    return retraceEnd(now);
}

}  // namespace

std::uint8_t readInputStatus() {
    spendTime(kPortReadNanoseconds);
    refreshDisplay();
    std::int64_t now = displayNanoseconds();
    const std::int64_t wake = inRetrace(now) ? wakeInPulse(now) : nextWake(now);
    const std::int64_t shortest = clockIsVirtual() ? 0 : kShortestSleepNanoseconds;
    if (wake - now > shortest) {
        sleepUntil(clockAtDisplayTime(wake));
        refreshDisplay();
        now = displayNanoseconds();
    }
    if (!inRetrace(now)) return 0;
    reportedPulseEnd = clockAtDisplayTime(retraceEnd(now));
    return kRetraceBit;
}

}  // namespace pc
