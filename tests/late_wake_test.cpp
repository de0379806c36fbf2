// Each frame in a retrace of its own, however late the host wakes the retrace
// wait: the whole demo on the virtual PC, its sleeps waking late, watched at
// each key test, which comes right after each frame's copy to video memory.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "app/driver.h"
#include "app/report.h"
#include "display/screen.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/retrace_timing.h"
#include "platform/pc/tick_clock.h"
#include "platform/pc/vga.h"
#include "platform/pc/video_memory.h"

namespace {

// The program's own work from one copy to the next flip (drawing costs no
// time on the virtual clock): what lets a wake-up just under a refresh late
// bring the next flip past the next retrace's start.
constexpr std::int64_t kFrameWork = 1000000;
constexpr std::int64_t kNoStall = -1;

struct RunLog {
    std::vector<std::int64_t> keyTests;  // display times; the first comes before any frame
    int framesNotCopied = 0;             // key tests after a frame with video memory not the frame
    std::int64_t stallAfterFrame = kNoStall;
    std::int64_t stall = 0;
};

class FrameWatch final : public pc::Presenter {
public:
    explicit FrameWatch(std::shared_ptr<RunLog> log) : log_(std::move(log)) {}
    void show(const pc::Picture&) override {}
    bool keyWaiting() override {
        const auto frame = static_cast<std::int64_t>(log_->keyTests.size());
        if (frame > 0 && std::memcmp(screen->buffer, pc::adapterVideoMemory(), 64000) != 0) ++log_->framesNotCopied;
        log_->keyTests.push_back(pc::displayNanoseconds());
        if (frame == log_->stallAfterFrame) pc::stallNextVirtualSleep(log_->stall);
        pc::spendTime(kFrameWork);
        return false;
    }

private:
    std::shared_ptr<RunLog> log_;
};

struct LateCase {
    const char* host;
    std::int64_t late;   // every sleep wakes this late
    std::int64_t stall;  // and one sleep, after frame 100, this much later still
    int lostRetraces;    // retraces without a copy between the first flip and the last copy
};

// A refresh takes 14.268 ms. A wake-up after a pulse has ended still reports
// it (the program polled in time); the retrace after it is lost once the
// program's next flip comes after it began. Woken some 14 ms late, that is
// every other frame: the wait after a lost retrace sleeps first to the next
// refresh start, 1.2 ms after the lost pulse, and so wakes in time for the
// pulse after it; two frames are shown in three retraces.
TEST(LateWakeUps, NeverPresentTwoFramesInOneRetraceAndTheRateCountsOnlyFramesShown) {
    constexpr std::int64_t kFrames = 300;
    const LateCase cases[] = {
        {"on time", 0, 0, 0},
        {"5 ms late", 5000000, 0, 0},
        {"just under a refresh late", 14200000, 0, kFrames / 2},
        {"just over a refresh late", 14300000, 0, kFrames / 2},
        {"on time but for one 3 s stall", 0, 3000000000, 210},
    };
    for (const LateCase& c : cases) {
        SCOPED_TRACE(c.host);
        pc::useVirtualClock(0);
        auto log = std::make_shared<RunLog>();
        if (c.stall) *log = RunLog{{}, 0, 100, c.stall};
        pc::usePresenter(std::make_unique<FrameWatch>(log));
        pc::scriptKeyFromTest(kFrames + 1);
        pc::oversleepVirtualClock(c.late);
        std::ostringstream report;
        runDemo(report);
        const std::int64_t end = pc::displayNanoseconds();
        ASSERT_EQ(static_cast<std::int64_t>(log->keyTests.size()), kFrames);
        EXPECT_EQ(log->framesNotCopied, 0);

        // Frame k's flip is called after key test k - 1 and the program's work;
        // its copy comes before key test k (the last one, before the run's end).
        int withoutARetraceOfTheirOwn = 0;
        for (std::int64_t k = 1; k <= kFrames; ++k) {
            const std::int64_t called = log->keyTests[k - 1] + kFrameWork;
            const std::int64_t copied = k < kFrames ? log->keyTests[k] : end;
            if (pc::nextRetraceStart(called) <= copied) continue;
            if (withoutARetraceOfTheirOwn++ == 0)
                ADD_FAILURE() << "frame " << k << " flipped at " << called << " ns was copied at " << copied
                              << " ns, with no retrace begun in between";
        }
        EXPECT_EQ(withoutARetraceOfTheirOwn, 0) << "frames copied with no retrace begun since their flip";
        std::int64_t retraces = 0;
        for (std::int64_t at = pc::nextRetraceStart(log->keyTests[0] + kFrameWork); at <= end;
             at = pc::nextRetraceStart(at))
            ++retraces;
        EXPECT_NEAR(retraces - kFrames, c.lostRetraces, 1) << retraces << " retraces";

        // The report: the copies over the run's ticks, from the timer's first
        // reading (at the first key test) to its last (at the end).
        const std::int64_t ticks = pc::ticksAt(pc::clockAtDisplayTime(end)) -
                                   pc::ticksAt(pc::clockAtDisplayTime(log->keyTests[0]));
        std::ostringstream expected;
        printReport(expected, frameRate(kFrames, ticks));
        EXPECT_EQ(report.str(), expected.str());
        pc::oversleepVirtualClock(0);
    }
}

}  // namespace
