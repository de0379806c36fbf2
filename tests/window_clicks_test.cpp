#include "platform/window/window_clicks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Click {
    std::uint32_t at;
    int count;  // as SDL counts it
};

// Clicks in a row, then a look at `lookAt`: how many toggles, and whether a
// single click ends the run by then.
TEST(WindowClicks, ADoubleClickTogglesAndASingleClickEndsTheRunOnlyOnceNoSecondCanFollow) {
    constexpr std::uint32_t kTime = 500;
    struct Case {
        const char* name;
        std::vector<Click> clicks;
        std::uint32_t lookAt;
        int toggles;
        bool ends;
    };
    const Case cases[] = {
        {"no click", {}, 10'000, 0, false},
        {"a single click, not yet sure", {{1000, 1}}, 1000 + kTime, 0, false},
        {"a single click, once sure", {{1000, 1}}, 1000 + kTime + 1, 0, true},
        {"a double-click", {{1000, 1}, {1200, 2}}, 10'000, 1, false},
        {"two double-clicks: in and out again", {{1000, 1}, {1200, 2}, {3000, 1}, {3150, 2}}, 10'000, 2, false},
        {"a triple click: full screen, then the third ends the run", {{1000, 1}, {1100, 2}, {1200, 3}}, 1200 + kTime + 1, 1, true},
        {"two double-clicks in quick succession, counted on", {{1000, 1}, {1100, 2}, {1300, 3}, {1400, 4}}, 10'000, 2, false},
        {"across SDL's clock wrapping", {{0xFFFFFF00u, 1}}, 0xFFFFFF00u + kTime + 1, 0, true},
    };
    for (const Case& c : cases) {
        pc::Clicks clicks;
        int toggles = 0;
        for (const Click& click : c.clicks) toggles += pc::doubleClicked(clicks, click.count, click.at);
        EXPECT_EQ(toggles, c.toggles) << c.name;
        EXPECT_EQ(pc::singleClickDue(clicks, c.lookAt, kTime), c.ends) << c.name;
    }
}

}  // namespace
