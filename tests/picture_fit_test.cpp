#include "platform/window/picture_fit.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct FitCase {
    int windowWidth, windowHeight, maxTexture;
    pc::PictureFit expected;
};

const FitCase kFitCases[] = {
    {960, 720, 0, {0, 0, 960, 720, 3, 4}},        // first size: exactly 4:3
    {1280, 720, 0, {160, 0, 960, 720, 3, 4}},     // wide: bars left and right
    {1000, 600, 0, {100, 0, 800, 600, 3, 3}},
    {640, 800, 0, {0, 160, 640, 480, 2, 3}},      // tall: bars above and below
    {320, 240, 0, {0, 0, 320, 240, 1, 2}},        // smallest window
    {1920, 1080, 0, {240, 0, 1440, 1080, 5, 6}},
    {1001, 751, 0, {0, 0, 1001, 751, 4, 4}},      // 750.75 rounds up, still inside
    {1025, 768, 0, {0, 0, 1024, 768, 4, 4}},      // odd bar: one pixel, on the right
    {0, 0, 0, {0, 0, 0, 0, 1, 1}},
    {7680, 4320, 8192, {960, 0, 5760, 4320, 18, 22}},
    {7680, 4320, 4096, {960, 0, 5760, 4320, 12, 20}},  // blocks capped by the texture limit
};

TEST(PictureFit, PlacesThePictureAtFourToThreeInTheMiddle) {
    for (const FitCase& c : kFitCases) {
        SCOPED_TRACE(testing::Message() << c.windowWidth << " x " << c.windowHeight << ", max "
                                        << c.maxTexture);
        const pc::PictureFit fit =
            pc::fitPicture(c.windowWidth, c.windowHeight, c.maxTexture, c.maxTexture);
        EXPECT_EQ(fit.x, c.expected.x);
        EXPECT_EQ(fit.y, c.expected.y);
        EXPECT_EQ(fit.width, c.expected.width);
        EXPECT_EQ(fit.height, c.expected.height);
        EXPECT_EQ(fit.blockWidth, c.expected.blockWidth);
        EXPECT_EQ(fit.blockHeight, c.expected.blockHeight);
    }
}

// Every size a person can drag the window to: inside, touching two opposite
// sides, 4:3 to within rounding, centred, and enlarged to at least its place.
TEST(PictureFit, EverySizeFitsSnuglyAndBlocksCoverThePlace) {
    for (int h = 240; h <= 1200; h += 7) {
        for (int w = 320; w <= 1600; w += 11) {
            const pc::PictureFit fit = pc::fitPicture(w, h);
            SCOPED_TRACE(testing::Message() << w << " x " << h);
            ASSERT_GE(fit.x, 0);
            ASSERT_GE(fit.y, 0);
            ASSERT_LE(fit.x + fit.width, w);
            ASSERT_LE(fit.y + fit.height, h);
            ASSERT_TRUE(fit.width == w || fit.height == h);
            ASSERT_LE(std::abs(fit.width * 3 - fit.height * 4), 4);
            ASSERT_LE(std::abs((w - fit.width) - 2 * fit.x), 1);
            ASSERT_LE(std::abs((h - fit.height) - 2 * fit.y), 1);
            ASSERT_GE(320 * fit.blockWidth, fit.width);
            ASSERT_LT(320 * (fit.blockWidth - 1), fit.width);
            ASSERT_GE(200 * fit.blockHeight, fit.height);
            ASSERT_LT(200 * (fit.blockHeight - 1), fit.height);
        }
    }
}

}  // namespace
