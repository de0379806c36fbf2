#include <gtest/gtest.h>

#include "display/timer.h"
#include "platform/pc/tick_clock.h"

namespace {

TEST(TickClock, ScalesNanosecondsWithoutDrift) {
    struct Case {
        std::int64_t nanoseconds, ticks;
    };
    const Case cases[] = {
        {0, 0},
        {838, 0},                                   // less than one tick
        {839, 1},                                   // 1 tick = 838.096 ns
        {999999999, 1193179},
        {1000000000, 1193180},
        {86400LL * 1000000000, 86400LL * 1193180},  // a day: whole seconds exactly
        {100LL * 86400 * 1000000000 + 500000000, 100LL * 86400 * 1193180 + 596590},
    };
    for (const Case& c : cases) EXPECT_EQ(pc::ticksAt(c.nanoseconds), c.ticks) << c.nanoseconds;
}

TEST(Timer, CountsAVirtualSecondAs1193180Ticks) {
    pc::useVirtualClock(123456789);
    Timer timer;
    EXPECT_EQ(timer.elapsed(), 0);
    pc::sleepUntil(123456789 + 1000000000);
    // Readings truncate, so a second seen from any start is 1193180 ticks, give or take one.
    EXPECT_NEAR(timer.elapsed(), 1193180, 1);
    pc::useVirtualClock(0);
    Timer fromZero;
    pc::sleepUntil(1000000000);
    EXPECT_EQ(fromZero.elapsed(), 1193180);
}

TEST(Timer, NeverGoesBackwards) {
    pc::useRealClock();
    Timer timer;
    std::int64_t previous = timer.elapsed();
    EXPECT_GE(previous, 0);
    for (int i = 0; i < 100000; ++i) {
        const std::int64_t now = timer.elapsed();
        ASSERT_GE(now, previous);
        previous = now;
    }
    pc::useVirtualClock(0);
}

TEST(Timer, KeepsCountingAcrossAVeryLongRun) {
    pc::useVirtualClock(0);
    Timer timer;
    pc::sleepUntil(400LL * 86400 * 1000000000);  // 400 days
    EXPECT_EQ(timer.elapsed(), 400LL * 86400 * 1193180);
}

}  // namespace
