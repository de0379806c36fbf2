// Each frame in a retrace of its own, however late the host wakes the retrace
// wait: the whole demo on the virtual PC, its sleeps waking late, watched at
// each key test, which comes right after each frame's copy to video memory.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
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
    FrameWatch(std::shared_ptr<RunLog> log, bool showsPictures) : log_(std::move(log)), showsPictures_(showsPictures) {}
    void show(const pc::Picture&) override {}
    bool showsPictures() const override { return showsPictures_; }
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
    bool showsPictures_;
};

struct LateCase {
    const char* host;
    std::int64_t late;   // every sleep wakes this late
    std::int64_t stall;  // and one sleep, after frame 100, this much later still
    // Retraces without a copy between the first flip and the last copy, for
    // a presenter handed each refresh as it begins (a window), and for one
    // that shows nothing (headless), whose wait sleeps only to the retrace.
    int lostRetraces;
    int lostRetracesHeadless;
};

constexpr std::int64_t kFrames = 300;

struct LateRun {
    std::shared_ptr<RunLog> log;
    std::string report;
    std::int64_t end;  // display time of the last copy, and of the timer's last reading
};

LateRun runDemoWaking(const LateCase& c, bool showsPictures) {
    pc::useVirtualClock(0);
    auto log = std::make_shared<RunLog>();
    if (c.stall) *log = RunLog{{}, 0, 100, c.stall};
    pc::usePresenter(std::make_unique<FrameWatch>(log, showsPictures));
    pc::scriptKeyFromTest(kFrames + 1);
    pc::oversleepVirtualClock(c.late);
    std::ostringstream report;
    runDemo(report);
    pc::oversleepVirtualClock(0);
    return LateRun{log, report.str(), pc::displayNanoseconds()};
}

// Frame k's flip is called after key test k - 1 and the program's work; its
// copy comes before key test k (the last one, before the run's end). Counts
// the frames copied with no retrace begun since their flip, and names the first.
int framesWithoutARetraceOfTheirOwn(const LateRun& run) {
    int count = 0;
    for (std::int64_t k = 1; k <= kFrames; ++k) {
        const std::int64_t called = run.log->keyTests[k - 1] + kFrameWork;
        const std::int64_t copied = k < kFrames ? run.log->keyTests[k] : run.end;
        if (pc::nextRetraceStart(called) <= copied) continue;
        if (count++ == 0)
            ADD_FAILURE() << "frame " << k << " flipped at " << called << " ns was copied at " << copied
                          << " ns, with no retrace begun in between";
    }
    return count;
}

std::int64_t retracesBetween(std::int64_t from, std::int64_t to) {
    std::int64_t retraces = 0;
    for (std::int64_t at = pc::nextRetraceStart(from); at <= to; at = pc::nextRetraceStart(at)) ++retraces;
    return retraces;
}

// A refresh takes 14.268 ms. A wake-up after a pulse has ended still reports
// it (the program polled in time); the retrace after it is lost once the
// program's next flip comes after it began. Woken some 14 ms late, that is
// every other frame: the wait after a lost retrace sleeps first to the next
// refresh start, 1.2 ms after the lost pulse, and so wakes in time for the
// pulse after it; two frames are shown in three retraces. Headless, the wait
// sleeps to the retrace alone, and one frame is shown in two.
TEST(LateWakeUps, NeverPresentTwoFramesInOneRetraceAndTheRateCountsOnlyFramesShown) {
    const LateCase cases[] = {
        {"on time", 0, 0, 0, 0},
        {"5 ms late", 5000000, 0, 0, 0},
        {"just under a refresh late", 14200000, 0, kFrames / 2, kFrames},
        {"just over a refresh late", 14300000, 0, kFrames / 2, kFrames},
        {"on time but for one 3 s stall", 0, 3000000000, 210, 210},
    };
    for (const bool showsPictures : {true, false}) {
        for (const LateCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.host << (showsPictures ? ", in a window" : ", headless"));
            const LateRun run = runDemoWaking(c, showsPictures);
            ASSERT_EQ(static_cast<std::int64_t>(run.log->keyTests.size()), kFrames);
            EXPECT_EQ(run.log->framesNotCopied, 0);
            EXPECT_EQ(framesWithoutARetraceOfTheirOwn(run), 0);
            const std::int64_t retraces = retracesBetween(run.log->keyTests[0] + kFrameWork, run.end);
            EXPECT_NEAR(retraces - kFrames, showsPictures ? c.lostRetraces : c.lostRetracesHeadless, 1)
                << retraces << " retraces";

            // The report: the copies over the run's ticks, from the timer's
            // first reading (at the first key test) to its last (at the end).
            const std::int64_t ticks = pc::ticksAt(pc::clockAtDisplayTime(run.end)) -
                                       pc::ticksAt(pc::clockAtDisplayTime(run.log->keyTests[0]));
            std::ostringstream expected;
            printReport(expected, frameRate(kFrames, ticks));
            EXPECT_EQ(run.report, expected.str());
        }
    }
}

}  // namespace
