#include "frame_loop_run.h"

#include <ctime>
#include <sstream>
#include <string>

#include "app/driver.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/tick_clock.h"
#include "platform/pc/vga.h"

namespace {

double secondsOf(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double lastLineNumber(const std::string& report) {
    const std::size_t lastLine = report.rfind('\n', report.size() - 2);
    return std::stod(report.substr(lastLine + 1));
}

}  // namespace

FrameLoopCost runFrameLoop(std::unique_ptr<pc::Presenter> presenter, double seconds) {
    pc::useRealClock();
    pc::usePresenter(std::move(presenter));
    pc::scriptKeyFromTime(pc::clockNanoseconds() + static_cast<std::int64_t>(seconds * 1e9));
    const double cpuBefore = secondsOf(CLOCK_PROCESS_CPUTIME_ID);
    const double wallBefore = secondsOf(CLOCK_MONOTONIC);
    std::ostringstream report;
    runDemo(report);
    const double cpu = secondsOf(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore;
    const double wall = secondsOf(CLOCK_MONOTONIC) - wallBefore;
    pc::clearKeyScript();
    return FrameLoopCost{cpu / wall, lastLineNumber(report.str())};
}
