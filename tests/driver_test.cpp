#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/driver.h"
#include "platform/pc/retrace_timing.h"
#include "report_banner.h"
#include "standard_input.h"
#include "virtual_pc.h"

namespace {

struct DemoRun {
    std::string report;
    int status;
};

DemoRun runDemoOnce() {
    std::ostringstream console;
    const int status = runDemo(console);
    return DemoRun{console.str(), status};
}

std::string rateLine(const std::string& report) { return report.substr(std::string(kReportBanner).size()); }

TEST(Driver, KeyWaitingAtTheStartDrawsNoFrame) {
    auto log = useVirtualPc();
    pc::scriptKeyFromTest(1);
    const DemoRun run = runDemoOnce();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.report, std::string(kReportBanner) + "0 frames per second.\n");
    EXPECT_TRUE(log->closed) << "the picture is closed before the report";
    EXPECT_EQ(pc::videoMode(), 0x03);
    // Mode 0x13 and straight back: no retrace was waited for.
    EXPECT_LT(pc::clockNanoseconds(), pc::nextRetraceStart(0));
    EXPECT_EQ(log->pictures.size(), 1u);
}

TEST(Driver, LeavesTheKeyThatEndsTheRunWaiting) {
    PipedStandardInput input;
    input.type("q");
    pc::useVirtualClock(0);
    pc::clearKeyScript();
    pc::usePresenter(pc::openHeadlessPresenter());
    const DemoRun run = runDemoOnce();
    EXPECT_EQ(rateLine(run.report), "0 frames per second.\n");
    char key = 0;
    EXPECT_EQ(read(0, &key, 1), 1);
    EXPECT_EQ(key, 'q');
}

class DriverFrames : public testing::TestWithParam<std::int64_t> {};

TEST_P(DriverFrames, DrawsOneFrameARetraceUntilTheKey) {
    const std::int64_t frames = GetParam();
    auto log = useVirtualPc();
    pc::scriptKeyFromTest(frames + 1);
    const DemoRun run = runDemoOnce();
    ASSERT_EQ(run.report.substr(0, std::string(kReportBanner).size()), kReportBanner);
    // The nth flip ends at the start of retrace n - 1, counted from the mode set.
    const std::int64_t lastCopy = pc::nanosecondsAt(pc::kRetraceStartClock + (frames - 1) * pc::kClocksPerFrame);
    EXPECT_EQ(pc::clockNanoseconds(), lastCopy);
    // The run time covers the mode set (virtual time 0) to the last copy.
    const double rate = std::stod(rateLine(run.report));
    EXPECT_NEAR(rate, frames * 1193180.0 / pc::ticksAt(lastCopy), 1e-3 * rate);
    // Every refresh the run lived through was shown, black on black.
    EXPECT_EQ(static_cast<std::int64_t>(log->pictures.size()), frames);
    EXPECT_EQ(log->pictures.back().colours[0], 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, DriverFrames, testing::Values(1, 2, 70, 701));

TEST(Driver, RunsForAsLongAsNoKeyIsPressed) {
    useVirtualPc();
    pc::scriptKeyFromTime(10LL * 1000000000);
    const DemoRun run = runDemoOnce();
    // About ten seconds at 70.086 Hz.
    const double rate = std::stod(rateLine(run.report));
    EXPECT_NEAR(rate, 70.086, 0.02);
    EXPECT_GE(pc::clockNanoseconds(), 10LL * 1000000000);
    EXPECT_LT(pc::clockNanoseconds(), 10LL * 1000000000 + 14268124);
}

}  // namespace
