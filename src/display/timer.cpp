#include "display/timer.h"

#include "platform/pc/tick_clock.h"

Timer::Timer() : start(pc::readTickClock()) {}

Timer::~Timer() = default;

std::int64_t Timer::elapsed() {
    // Unsigned, so the subtraction is the full 64-bit one with no overflow to fear.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(pc::readTickClock()) -
                                     static_cast<std::uint64_t>(start));
}
