#include "platform/pc/input_status.h"

#include <algorithm>
#include <optional>

#include "platform/pc/ports.h"
#include "platform/pc/retrace_timing.h"
#include "platform/pc/tick_clock.h"
#include "platform/pc/vga.h"

namespace pc {
namespace {

// A program polls the status port in a tight loop while it waits for the
// retrace. So that the wait does not spin a core, a read made while the next
// event (refresh start or retrace start) is far away sleeps until that event.
// A sleep can wake late, on a busy host by more than the 63.6 us pulse; the
// read then still reports the pulse it slept through (below), so the host's
// lateness delays a copy a little but costs no frame as long as the program
// is back polling before the next pulse begins. A later wake-up loses that
// next pulse, as a program held up that long would on the VGA: it is never
// reported once it has begun before the program's wait for it. Below the
// shortest sleep, reads just poll.
// The virtual clock wakes one read before the retrace, so the read that sees
// the pulse begin is exactly at its start.
constexpr std::int64_t kShortestSleepNanoseconds = 20000;

// Whether the last read reported the pulse. A wait for the retrace begins
// with the wait for a pulse under way to end, as if one had just been seen.
bool lastReadSawPulse = true;

// The display time of the pulse that a sleeping read waits for, if one does.
std::optional<std::int64_t> sleepingFor;

// A read also wakes at the next refresh start, where the presenter is handed
// the picture, unless the presenter shows nothing.
std::int64_t nextWake(std::int64_t now) {
    const std::int64_t retrace = nextRetraceStart(now);
    const std::int64_t wake = clockIsVirtual() ? retrace - kPortReadNanoseconds : retrace;
    const Presenter* presenter = activePresenter();
    if (presenter && !presenter->wantsRefreshWakeUps()) return wake;
    return std::min(refreshStart(refreshNumber(now) + 1), wake);
}

// Once a read has reported a pulse, a reader polls only to see it end (flip
// waiting out a retrace under way): on the real clock such a read sleeps to
// the end of the pulse instead of spinning through it.
std::int64_t wakeInPulse(std::int64_t now) {
    return clockIsVirtual() || !lastReadSawPulse ? now : retraceEnd(now);
}

}  // namespace

// A pulse reported after it has ended (overslept) stands for a read made as
// it began, and the program copies its frame right after the read. The
// display is brought up to the pulse's start only: a refresh that began since
// would have shown the frame the program copies now, so it is handed over at
// the program's next call, after the copy.
std::uint8_t readInputStatus() {
    spendTime(kPortReadNanoseconds);
    std::int64_t now = displayNanoseconds();
    // After a read that saw the pulse, one that does not see it ends the
    // reader's wait for the pulse to end: it answers at once.
    if (lastReadSawPulse && !inRetrace(now)) {
        refreshDisplayAsOf(now);
        lastReadSawPulse = false;
        return 0;
    }
    const bool waitingForPulse = !inRetrace(now);
    refreshDisplayAsOf(now);
    const std::int64_t wake = waitingForPulse ? nextWake(now) : wakeInPulse(now);
    const std::int64_t shortest = clockIsVirtual() ? 0 : kShortestSleepNanoseconds;
    bool overslept = false;
    if (wake - now > shortest) {
        const std::int64_t pulse = nextRetraceStart(now);
        if (waitingForPulse) sleepingFor = pulse;
        sleepUntil(clockAtDisplayTime(wake));
        sleepingFor.reset();
        now = displayNanoseconds();
        // A busy host can wake a sleeping read after the whole pulse it was
        // meant to catch. The reader did poll in time, before the pulse
        // began; only the stand-in overslept. So the read reports that pulse,
        // as if it had been made within it.
        overslept = waitingForPulse && now >= retraceEnd(pulse);
        refreshDisplayAsOf(overslept ? pulse : now);
    }
    lastReadSawPulse = overslept || inRetrace(now);
    return lastReadSawPulse ? kRetraceBit : 0;
}

void refreshDisplayWhileAsleep() {
    const std::int64_t now = displayNanoseconds();
    refreshDisplayAsOf(sleepingFor ? std::min(now, *sleepingFor) : now);
}

}  // namespace pc
