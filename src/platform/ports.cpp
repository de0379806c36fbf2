#include "platform/ports.h"

#include <algorithm>

#include "platform/colour_registers.h"
#include "platform/retrace_timing.h"
#include "platform/tick_clock.h"
#include "platform/vga.h"

namespace pc {
namespace {

// A program polls the status port in a tight loop while it waits for the
// retrace. So that the wait does not spin a core, a read made while the next
// event (refresh start or retrace start) is far away sleeps until shortly
// before it. The margin covers a late wake-up: waking after the 63.6 us
// pulse would miss a whole frame. Below the shortest sleep, reads just spin.
// The virtual clock wakes one read before the retrace, so the read that sees
// the pulse begin is exactly at its start.
constexpr std::int64_t kWakeMarginNanoseconds = 150000;
constexpr std::int64_t kShortestSleepNanoseconds = 20000;

std::int64_t nextWake(std::int64_t now) {
    const std::int64_t refresh = refreshStart(refreshNumber(now) + 1);
    const std::int64_t retrace = nextRetraceStart(now);
    if (clockIsVirtual()) return std::min(refresh, retrace - kPortReadNanoseconds);
    return std::min(refresh, retrace - kWakeMarginNanoseconds);
}

std::uint8_t readInputStatus() {
    spendTime(kPortReadNanoseconds);
    refreshDisplay();
    std::int64_t now = displayNanoseconds();
    if (!inRetrace(now)) {
        const std::int64_t wake = nextWake(now);
        const std::int64_t shortest = clockIsVirtual() ? 0 : kShortestSleepNanoseconds;
        if (wake - now > shortest) {
            sleepUntil(clockAtDisplayTime(wake));
            refreshDisplay();
            now = displayNanoseconds();
        }
    }
    return inRetrace(now) ? kRetraceBit : 0;
}

}  // namespace

void outPort(std::uint16_t port, std::uint8_t value) {
    // A colour change must not reach a refresh that began before it.
    refreshDisplay();
    if (port == kColourIndexPort) writeColourIndex(value);
    if (port == kColourDataPort) writeColourData(value);
}

std::uint8_t inPort(std::uint16_t port) {
    if (port == kInputStatusPort) return readInputStatus();
    spendTime(kPortReadNanoseconds);
    return 0xFF;
}

}  // namespace pc
