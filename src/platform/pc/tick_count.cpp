// Clock instants as ticks, on whichever clock the build reads.
#include "platform/pc/tick_clock.h"

namespace pc {

std::int64_t ticksAt(std::int64_t nanoseconds) {
    const std::int64_t seconds = nanoseconds / kNanosecondsPerSecond;
    const std::int64_t rest = nanoseconds % kNanosecondsPerSecond;
    return seconds * kTicksPerSecond + rest * kTicksPerSecond / kNanosecondsPerSecond;
}

std::int64_t readTickClock() { return ticksAt(clockNanoseconds()); }

}  // namespace pc
