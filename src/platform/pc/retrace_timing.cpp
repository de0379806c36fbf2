#include "platform/pc/retrace_timing.h"

#include "platform/pc/tick_clock.h"

#include <cstdint>

namespace pc {

namespace {

// The first six minutes or so of a display's products fit in 64 bits. There
// the same quotients come from the machine's own 64-bit division; a 128-bit
// one is a library loop, and in WebAssembly's first tier the 1024 port writes
// of a palette upload, each bringing the display up to date, took some 2 ms of
// the page's start with it.
constexpr std::int64_t kMostNanosecondsIn64Bits = INT64_MAX / kPixelClockHz;
constexpr std::int64_t kMostClocksIn64Bits = (INT64_MAX - kPixelClockHz) / kNanosecondsPerSecond;

}  // namespace

// 128-bit products: a run of days at 25 MHz would overflow 64 bits.
std::int64_t pixelClocksAt(std::int64_t nanoseconds) {
    if (nanoseconds >= 0 && nanoseconds <= kMostNanosecondsIn64Bits)
        return nanoseconds * kPixelClockHz / kNanosecondsPerSecond;
    const __int128 product = static_cast<__int128>(nanoseconds) * kPixelClockHz;
    return static_cast<std::int64_t>(product / kNanosecondsPerSecond);
}

std::int64_t nanosecondsAt(std::int64_t clocks) {
    if (clocks >= 0 && clocks <= kMostClocksIn64Bits)
        return (clocks * kNanosecondsPerSecond + kPixelClockHz - 1) / kPixelClockHz;
    const __int128 product = static_cast<__int128>(clocks) * kNanosecondsPerSecond;
    return static_cast<std::int64_t>((product + kPixelClockHz - 1) / kPixelClockHz);
}

bool inRetrace(std::int64_t nanoseconds) {
    const std::int64_t position = pixelClocksAt(nanoseconds) % kClocksPerFrame;
    return position >= kRetraceStartClock && position < kRetraceStartClock + kRetraceClocks;
}

std::int64_t nextRetraceStart(std::int64_t nanoseconds) {
    const std::int64_t clocks = pixelClocksAt(nanoseconds);
    std::int64_t start = clocks / kClocksPerFrame * kClocksPerFrame + kRetraceStartClock;
    if (start <= clocks) start += kClocksPerFrame;
    return nanosecondsAt(start);
}

std::int64_t retraceEnd(std::int64_t nanoseconds) {
    const std::int64_t frame = pixelClocksAt(nanoseconds) / kClocksPerFrame;
    return nanosecondsAt(frame * kClocksPerFrame + kRetraceStartClock + kRetraceClocks);
}

std::int64_t refreshNumber(std::int64_t nanoseconds) {
    return pixelClocksAt(nanoseconds) / kClocksPerFrame;
}

std::int64_t refreshStart(std::int64_t n) { return nanosecondsAt(n * kClocksPerFrame); }

}  // namespace pc
