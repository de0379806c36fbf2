// The video frames of vormistale-shot --video and the page's clip: the
// colours in BT.709's limited range as players read them back, and each
// picture pixel a block of whole output pixels of even size.
#include "capture/video_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

TEST(VideoPicture, ColoursAreTheirBt709LimitedRangeValues) {
    struct Case {
        const char* what;
        std::uint8_t rgb[3];
        // Limited range puts luma at 16 to 235 and chroma at 16 to 240 around a neutral 128, so
        // the greys have 128 in both. Mid grey: 16 + 219 * 128 / 255 is 125.9, rounded to 126.
        int y, cb, cr;
    };
    // The standard's own table of the primaries and the greys.
    const Case cases[] = {
        {"black", {0, 0, 0}, 16, 128, 128},      {"white", {255, 255, 255}, 235, 128, 128},
        {"red", {255, 0, 0}, 63, 102, 240},      {"green", {0, 255, 0}, 173, 42, 26},
        {"blue", {0, 0, 255}, 32, 240, 118},     {"mid grey", {128, 128, 128}, 126, 128, 128},
    };
    std::uint8_t palette[768] = {};
    // Colour i fills bytes 3i to 3i + 2, so blue (i = 4) lands at 12 to 14 and its converted
    // values are read back at index 4.
    for (std::size_t i = 0; i < std::size(cases); ++i) std::copy(cases[i].rgb, cases[i].rgb + 3, palette + 3 * i);
    const VideoPalette video = videoPalette(palette);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(video.y[i], cases[i].y) << cases[i].what;
        EXPECT_EQ(video.cb[i], cases[i].cb) << cases[i].what;
        EXPECT_EQ(video.cr[i], cases[i].cr) << cases[i].what;
    }
}

TEST(VideoPicture, EachPicturePixelIsABlockOfWholePixelsWithinOneOfTheOthers) {
    for (const auto& [width, height] : {std::pair{1440, 1080}, std::pair{320, 200}, std::pair{640, 480},
                                        std::pair{1600, 1200}, std::pair{1920, 1080}}) {
        const BlockLayout layout = blockLayout(width, height);
        // Columns and rows go through the same checks; the tuple holds pointers into layout, which
        // outlives the loop.
        for (const auto& [sources, picture, size] : {std::tuple{&layout.columns, 320, width},
                                                     std::tuple{&layout.rows, 200, height}}) {
            std::vector<int> block(static_cast<std::size_t>(picture), 0);
            for (std::size_t x = 0; x < sources->size(); ++x) {
                // A repeated source continues a block and a step of one begins the next. Anything
                // else ends the test before the count below uses it.
                ASSERT_TRUE(x == 0 || (*sources)[x] == (*sources)[x - 1] || (*sources)[x] == (*sources)[x - 1] + 1)
                    << width << "x" << height << ": output " << x << " skips or goes back";
                ++block[static_cast<std::size_t>((*sources)[x])];
            }
            const auto [least, most] = std::minmax_element(block.begin(), block.end());
            // With 1440 columns for 320 the quotient is 4, so blocks are 4 or 5 wide. A picture
            // pixel that was never shown would leave a count of 0 and fail here.
            EXPECT_EQ(*least, size / picture) << width << "x" << height;
            EXPECT_LE(*most - *least, 1) << width << "x" << height;
        }
    }
}

TEST(VideoPicture, EachColourSampleIsTheRoundedMeanOfItsFourPixels) {
    // Picture columns 0 and 1 of rows 0 and 1 at 320 x 200: one sample over four colours.
    std::uint8_t palette[768] = {};
    const std::uint8_t colours[4][3] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 255, 255}};
    // Entries start at 1 because index 0 stays black for the rest of the picture.
    for (int i = 0; i < 4; ++i) std::copy(colours[i], colours[i] + 3, palette + 3 * (i + 1));
    std::vector<std::uint8_t> indices(320 * 200, 0);
    indices[0] = 1, indices[1] = 2, indices[320] = 3, indices[321] = 4;
    const VideoPalette video = videoPalette(palette);
    std::vector<std::uint8_t> y(320 * 200), cb(160 * 100), cr(160 * 100);
    // The second list gives the row lengths: 320 for luma, 160 for each colour plane, which has
    // half the width and height.
    writeYuv420(indices.data(), video, blockLayout(320, 200), {{y.data(), cb.data(), cr.data()}, {320, 160, 160}});
    EXPECT_EQ(y[0], video.y[1]);
    EXPECT_EQ(y[321], video.y[4]);
    // Adding 2 before the integer division rounds to nearest. For cb, 102 + 240 + 42 + 128 is 512,
    // and 514 / 4 gives 128.
    EXPECT_EQ(cb[0], (video.cb[1] + video.cb[2] + video.cb[3] + video.cb[4] + 2) / 4);
    EXPECT_EQ(cr[0], (video.cr[1] + video.cr[2] + video.cr[3] + video.cr[4] + 2) / 4);
    EXPECT_EQ(cb[1], 128);  // black beside them
}

}  // namespace
