#include <gtest/gtest.h>

#include "platform/pc/retrace_timing.h"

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

}  // namespace
