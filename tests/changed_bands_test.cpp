#include "platform/window/changed_bands.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Pixel {
    int x, y;
};

// A change in a band's first row and one in its last are both found, and
// nothing else: the window redraws only these rectangles.
TEST(ChangedBands, FindsEveryRowOfEachBandAndNothingWhereNoneChanged) {
    constexpr int kRows = pc::kChangeBandRows;
    struct Case {
        const char* name;
        std::vector<Pixel> changed;
        int band;              // the band expected to hold them; every other band stays empty
        pc::ScaleRect within;  // ignored where nothing changed
    };
    const Case cases[] = {
        {"nothing changed", {}, -1, {}},
        {"a band's first row", {{10, 3 * kRows}}, 3, {10, 3 * kRows, 11, 3 * kRows + 1}},
        {"a band's last row", {{300, 4 * kRows - 1}}, 3, {300, 4 * kRows - 1, 301, 4 * kRows}},
        {"the first and last row of one band", {{5, 3 * kRows}, {7, 4 * kRows - 1}}, 3, {5, 3 * kRows, 8, 4 * kRows}},
        {"the picture's first row", {{0, 0}}, 0, {0, 0, 1, 1}},
        {"the picture's last row and column", {{319, 199}}, pc::kChangeBands - 1, {319, 199, 320, 200}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> before(pc::kPictureWidth * pc::kPictureHeight, 9), after = before;
        for (const Pixel& p : c.changed) after[p.y * pc::kPictureWidth + p.x] = 10;
        const pc::PictureChange got = pc::changedBands(before.data(), after.data());
        EXPECT_EQ(got.any(), !c.changed.empty()) << c.name;
        for (int b = 0; b < pc::kChangeBands; ++b) {
            const pc::ScaleRect& rect = got.bands[b];
            if (b != c.band) {
                EXPECT_TRUE(rect.empty()) << c.name << ": band " << b;
                continue;
            }
            EXPECT_EQ(rect.left, c.within.left) << c.name;
            EXPECT_EQ(rect.top, c.within.top) << c.name;
            EXPECT_EQ(rect.right, c.within.right) << c.name;
            EXPECT_EQ(rect.bottom, c.within.bottom) << c.name;
        }
    }
}

}  // namespace
