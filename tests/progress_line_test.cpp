// The progress line the capture tool shows on a terminal during a long clip.
#include <gtest/gtest.h>

#include <cstdint>

#include "capture/progress_bar.h"

namespace {

TEST(ProgressLine, ShowsTheBarTheCountAndTheTimeLeft) {
    struct Case {
        std::int64_t done, total;
        double elapsed;
        const char* line;
    };
    const Case cases[] = {
        {0, 500, 0.0, "[..............................]   0/500 frames"},
        {120, 500, 12.0, "[#######.......................] 120/500 frames, 38 s left"},
        {250, 500, 61.0, "[###############...............] 250/500 frames, 1 min 01 s left"},
        {499, 500, 10.0, "[#############################.] 499/500 frames, 0 s left"},
        {500, 500, 10.0, "[##############################] 500/500 frames"},
        {1, 1, 0.1, "[##############################] 1/1 frames"},
    };
    for (const Case& c : cases) EXPECT_EQ(progressLine(c.done, c.total, c.elapsed), c.line);
}

}  // namespace
