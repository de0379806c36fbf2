#pragma once
// The stand-in PC's tick clock: 1,193,180 ticks a second, the input rate of
// the PC's interval timer, formed from the monotonic clock without drift.
//
// For tests the clock can be virtual: a nanosecond counter that moves only
// when the stand-in PC sleeps or a port read costs time, so a whole run is
// deterministic and takes no real time.
#include <cstdint>

namespace pc {

inline constexpr std::int64_t kTicksPerSecond = 1193180;
inline constexpr std::int64_t kNanosecondsPerSecond = 1000000000;

// Nanoseconds on the monotonic (or virtual) clock; never decreases.
std::int64_t clockNanoseconds();
// The same instant in ticks.
std::int64_t readTickClock();
// Ticks at a given clock instant: whole seconds exactly, the rest truncated.
std::int64_t ticksAt(std::int64_t nanoseconds);

// Sleeps until the clock reads `nanoseconds` (absolute); the virtual clock jumps there.
void sleepUntil(std::int64_t nanoseconds);
// Time a hardware access costs: moves the virtual clock, nothing on the real one.
void spendTime(std::int64_t nanoseconds);

// Test hooks.
void useVirtualClock(std::int64_t startNanoseconds = 0);
// Every later virtual sleep wakes this late, as a busy host's sleeps do.
void oversleepVirtualClock(std::int64_t nanoseconds);
// The next virtual sleep alone wakes this much later still: a host that stalls once.
void stallNextVirtualSleep(std::int64_t nanoseconds);
// Calls `host` (null: nothing) at the end of every virtual sleep, before the
// sleeper goes on: the host's own turn while the program sleeps.
void duringVirtualSleeps(void (*host)());
void useRealClock();
bool clockIsVirtual();

}  // namespace pc
