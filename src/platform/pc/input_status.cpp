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
// lateness delays a copy a little but never costs a frame, and no read needs
// to wake early and spin. Below the shortest sleep, reads just poll.
// The virtual clock wakes one read before the retrace, so the read that sees
// the pulse begin is exactly at its start.
constexpr std::int64_t kShortestSleepNanoseconds = 20000;

// Whether the last read reported the pulse. A wait for the retrace begins
// with the wait for a pulse under way to end, as if one had just been seen.
bool lastReadSawPulse = true;

// A read that overslept a pulse reports it late, and the program's next
// frame starts late with it. Woken later than a whole frame, the stand-in
// would then cost the program the pulse after that one too, though the
// program, started on time, would have been back polling before it began.
// So that pulse is owed: the first read that waits for a pulse reports it at
// once, if it has begun, and if the program took less than a frame since the
// late report (so its own slowness is never made up for). One pulse is owed
// at most: a host that sleeps through more (a hidden browser tab) costs frames.
struct OwedPulse {
    std::int64_t modeSetAt;  // clockAtDisplayTime(0) of the mode it was owed in
    std::int64_t start;      // display time of the owed pulse
    std::int64_t until;      // display time by which the program had to poll again
};
std::optional<OwedPulse> owed;

// The display time of the owed pulse's start if it is due now.
std::optional<std::int64_t> owedPulseDue(std::int64_t now) {
    if (!owed) return std::nullopt;
    const bool sameMode = owed->modeSetAt == clockAtDisplayTime(0);
    const bool due = sameMode && now >= owed->start && now < owed->until;
    const std::int64_t start = owed->start;
    if (due || !sameMode || now >= owed->until) owed.reset();
    return due ? std::optional<std::int64_t>(start) : std::nullopt;
}

// A read also wakes at the next refresh start, where the presenter is handed
// the picture, unless the presenter shows nothing.
std::int64_t nextWake(std::int64_t now) {
    const std::int64_t retrace = nextRetraceStart(now);
    const std::int64_t wake = clockIsVirtual() ? retrace - kPortReadNanoseconds : retrace;
    const Presenter* presenter = activePresenter();
    if (presenter && !presenter->showsPictures()) return wake;
    return std::min(refreshStart(refreshNumber(now) + 1), wake);
}

// Once a read has reported a pulse, a reader polls only to see it end (flip
// waiting out a retrace under way): on the real clock such a read sleeps to
// the end of the pulse instead of spinning through it.
std::int64_t wakeInPulse(std::int64_t now) {
    return clockIsVirtual() || !lastReadSawPulse ? now : retraceEnd(now);
}

}  // namespace

// A pulse reported after it has ended (overslept or owed) stands for a read
// made as it began, and the program copies its frame right after the read.
// The display is brought up to the pulse's start only: a refresh that began
// since would have shown the frame the program copies now, so it is handed
// over at the program's next call, after the copy.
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
    if (waitingForPulse) {
        if (const auto owedStart = owedPulseDue(now)) {
            refreshDisplayAsOf(*owedStart);
            lastReadSawPulse = true;
            return kRetraceBit;
        }
    }
    refreshDisplayAsOf(now);
    const std::int64_t wake = waitingForPulse ? nextWake(now) : wakeInPulse(now);
    const std::int64_t shortest = clockIsVirtual() ? 0 : kShortestSleepNanoseconds;
    bool overslept = false;
    if (wake - now > shortest) {
        const std::int64_t pulse = nextRetraceStart(now);
        sleepUntil(clockAtDisplayTime(wake));
        now = displayNanoseconds();
        overslept = waitingForPulse && now >= retraceEnd(pulse);
        refreshDisplayAsOf(overslept ? pulse : now);
        if (overslept) {
            const std::int64_t after = nextRetraceStart(pulse);
            owed = OwedPulse{clockAtDisplayTime(0), after, now + (after - pulse)};
        }
    }
    // A busy host can wake a sleeping read after the whole pulse it was meant
    // to catch. The reader did poll in time; only the stand-in overslept. So
    // that the host's lateness does not cost the program a frame, the read
    // reports that pulse, as if it had been made within it.
    lastReadSawPulse = overslept || inRetrace(now);
    // A pulse seen as it comes settles what was owed up to it.
    if (!overslept && lastReadSawPulse && owed && owed->start <= now) owed.reset();
    return lastReadSawPulse ? kRetraceBit : 0;
}

}  // namespace pc
