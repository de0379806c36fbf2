#include <gtest/gtest.h>

#include <cstdint>

#include "platform/pc/retrace_timing.h"
#include "platform/pc/tick_clock.h"

namespace {

TEST(RetraceTiming, RunsAt70Point086Hertz) {
    // 25.175 MHz / (800 x 449) = 70.0863 Hz: 14.268 ms a frame.
    std::int64_t start = pc::nextRetraceStart(0);
    const std::int64_t first = start;
    for (int frame = 0; frame < 70086; ++frame) {
        const std::int64_t next = pc::nextRetraceStart(start);
        ASSERT_GE(next - start, 14268123);
        ASSERT_LE(next - start, 14268124);
        start = next;
    }
    // 70086 frames take 999.99 s: no drift from rounding.
    EXPECT_EQ(start - first, pc::nanosecondsAt(pc::kRetraceStartClock + 70086 * pc::kClocksPerFrame) -
                                 pc::nanosecondsAt(pc::kRetraceStartClock));
}

TEST(RetraceTiming, PulseLastsTwoLines) {
    const std::int64_t start = pc::nextRetraceStart(0);
    EXPECT_FALSE(pc::inRetrace(start - 1));
    EXPECT_TRUE(pc::inRetrace(start));
    const std::int64_t end = pc::nanosecondsAt(pc::kRetraceStartClock + 1600);
    EXPECT_TRUE(pc::inRetrace(end - 1));
    EXPECT_FALSE(pc::inRetrace(end));
    EXPECT_NEAR(end - start, 63555, 1);  // 1600 pixel clocks
    EXPECT_EQ(pc::retraceEnd(start), end);
    EXPECT_EQ(pc::retraceEnd(end - 1), end);
}

TEST(RetraceTiming, PictureScanStarts37LinesAfterTheRetraceBegins) {
    const std::int64_t retrace = pc::nextRetraceStart(0);
    EXPECT_EQ(pc::refreshNumber(retrace), 0);
    const std::int64_t refresh = pc::refreshStart(1);
    EXPECT_EQ(pc::pixelClocksAt(refresh) - pc::pixelClocksAt(retrace), 37 * 800);
    EXPECT_EQ(pc::refreshNumber(refresh - 1), 0);
    EXPECT_EQ(pc::refreshNumber(refresh), 1);
}

// The conversions divide in 64 bits while the products fit and in 128 bits
// beyond: on both sides of where the products stop fitting (some six minutes
// in) and far beyond, each gives the exact floor (ceiling) of the quotient.
TEST(RetraceTiming, ConversionsStayExactWhereTheProductsOutgrow64Bits) {
    const std::int64_t lastFittingNanoseconds = INT64_MAX / pc::kPixelClockHz;
    const std::int64_t lastFittingClocks = INT64_MAX / pc::kNanosecondsPerSecond;
    const std::int64_t days = 86400LL * 40 * pc::kNanosecondsPerSecond;
    for (const std::int64_t n : {std::int64_t{0}, std::int64_t{1}, lastFittingNanoseconds - 1, lastFittingNanoseconds,
                                 lastFittingNanoseconds + 1, lastFittingNanoseconds + 12345, days}) {
        const __int128 product = static_cast<__int128>(n) * pc::kPixelClockHz;
        EXPECT_EQ(pc::pixelClocksAt(n), static_cast<std::int64_t>(product / pc::kNanosecondsPerSecond)) << n << " ns";
    }
    for (const std::int64_t c : {std::int64_t{0}, std::int64_t{1}, lastFittingClocks - 1, lastFittingClocks,
                                 lastFittingClocks + 1, lastFittingClocks + 98765, days / 40}) {
        const __int128 product = static_cast<__int128>(c) * pc::kNanosecondsPerSecond;
        EXPECT_EQ(pc::nanosecondsAt(c), static_cast<std::int64_t>((product + pc::kPixelClockHz - 1) / pc::kPixelClockHz))
            << c << " clocks";
    }
}

}  // namespace
