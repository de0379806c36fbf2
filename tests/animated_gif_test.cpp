// The GIF writer on small pictures made here: what it finds changed, and that
// every sequence, however it changes, composites back to the pictures given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "capture/animated_gif.h"
#include "capture/frame_change.h"
#include "gif_decoding.h"
#include "scene_support.h"

namespace {

using Picture = std::vector<std::uint8_t>;

constexpr int kWidth = 32, kHeight = 16;

Picture filled(std::uint8_t index) { return Picture(kWidth * kHeight, index); }

Picture withPixel(Picture picture, int x, int y, std::uint8_t index) {
    picture[static_cast<std::size_t>(y * kWidth + x)] = index;
    return picture;
}

TEST(ChangedRectangle, IsTheSmallestRectangleHoldingEveryChange) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> changed;  // (x, y)
        PixelRect expected;
    };
    const Case cases[] = {
        {"nothing", {}, {0, 0, 0, 0}},
        {"the first pixel", {{0, 0}}, {0, 0, 1, 1}},
        {"the last pixel", {{kWidth - 1, kHeight - 1}}, {kWidth - 1, kHeight - 1, 1, 1}},
        {"two opposite corners", {{kWidth - 1, 0}, {0, kHeight - 1}}, {0, 0, kWidth, kHeight}},
        {"a diagonal inside", {{3, 2}, {7, 9}, {5, 5}}, {3, 2, 5, 8}},
        {"the leftmost change on a later row", {{9, 1}, {2, 6}, {4, 6}}, {2, 1, 8, 6}},
    };
    const Picture before = filled(7);
    for (const Case& c : cases) {
        Picture after = before;
        for (auto [x, y] : c.changed) after = withPixel(after, x, y, 8);
        const PixelRect r = changedRectangle(before.data(), after.data(), kWidth, kHeight);
        EXPECT_EQ(r.left, c.expected.left) << c.what;
        EXPECT_EQ(r.top, c.expected.top) << c.what;
        EXPECT_EQ(r.width, c.expected.width) << c.what;
        EXPECT_EQ(r.height, c.expected.height) << c.what;
    }
}

TEST(FreeIndex, IsAnIndexNoChangedPixelTakes) {
    const Picture before = filled(0);
    Picture after = before;
    for (int i = 0; i < 256; ++i) after[static_cast<std::size_t>(i) + 100] = static_cast<std::uint8_t>(i);
    const PixelRect all{0, 0, kWidth, kHeight};
    // index 0 is drawn over 0: unchanged, so free; every other index is taken
    EXPECT_EQ(freeIndex(before.data(), after.data(), kWidth, all), 0);
    Picture otherwise = after;
    for (auto& index : otherwise) index = static_cast<std::uint8_t>(index + 1);
    EXPECT_EQ(freeIndex(otherwise.data(), after.data(), kWidth, all), -1) << "all 256 drawn where they change";
    const Picture ones = filled(1);
    // only the rectangle counts: outside it index 5 does not matter
    const PixelRect firstRow{0, 0, kWidth, 1};
    Picture row = before;
    row[0] = 0;
    row[1] = 1;
    row[kWidth + 2] = 2;
    EXPECT_EQ(freeIndex(before.data(), row.data(), kWidth, firstRow), 0);
    EXPECT_EQ(freeIndex(ones.data(), row.data(), kWidth, firstRow), 1);
}

// Writes `pictures` as a GIF and reads it back.
gif_decoding::Clip roundTrip(const std::vector<Picture>& pictures, AnimatedGif::Options options) {
    std::uint8_t palette[768];
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>(i * 7);
    std::FILE* file = std::fopen("clip.gif", "wb");
    {
        AnimatedGif gif(file, kWidth, kHeight, palette, options);
        EXPECT_EQ(gif.start(), "");
        for (const Picture& p : pictures) EXPECT_EQ(gif.addFrame(p.data(), 4), "");
        EXPECT_EQ(gif.finish(), "");
    }
    std::fclose(file);
    gif_decoding::Clip clip = gif_decoding::decode("clip.gif");
    EXPECT_TRUE(clip.ok) << clip.error;
    EXPECT_EQ(0, std::memcmp(clip.palette.data(), palette, 768));
    return clip;
}

class GifWriter : public ::testing::Test {
protected:
    scene_support::WorkingFolder folder;
};

TEST_F(GifWriter, EverySequenceCompositesBackToItsPictures) {
    std::mt19937 random(9);
    std::vector<Picture> noise(3, filled(0));
    for (Picture& p : noise)
        for (auto& index : p) index = static_cast<std::uint8_t>(random());
    Picture everyIndex = filled(3);
    for (int i = 0; i < 256; ++i) everyIndex[static_cast<std::size_t>(i) + 40] = static_cast<std::uint8_t>(i);
    struct Case {
        const char* what;
        std::vector<Picture> pictures;
    };
    const Case cases[] = {
        {"one picture", {filled(9)}},
        {"the same picture again: a frame of one unchanged pixel", {filled(9), filled(9), filled(9)}},
        {"one pixel at the far corner", {filled(9), withPixel(filled(9), kWidth - 1, kHeight - 1, 200)}},
        {"noise: everything changes", noise},
        {"the changes take all 256 indices: no index is free", {filled(2), everyIndex, filled(2)}},
        {"a few pixels in a wide unchanged area", {noise[0], withPixel(withPixel(noise[0], 1, 1, 0), 30, 14, 0)}},
    };
    for (const Case& c : cases) {
        std::uintmax_t size[2] = {};  // without, with the transparent index
        for (const bool transparency : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (transparency ? "" : ", no transparent index"));
            const gif_decoding::Clip clip = roundTrip(c.pictures, {transparency});
            size[transparency] = std::filesystem::file_size("clip.gif");
            ASSERT_EQ(clip.frames.size(), c.pictures.size());
            for (std::size_t k = 0; k < c.pictures.size(); ++k) {
                EXPECT_EQ(clip.frames[k].picture, c.pictures[k]) << "frame " << k;
                EXPECT_EQ(clip.frames[k].control.DelayTime, 4);
                EXPECT_EQ(clip.frames[k].control.DisposalMode, DISPOSE_DO_NOT);
                if (!transparency) {
                    EXPECT_EQ(clip.frames[k].control.TransparentColor, NO_TRANSPARENT_COLOR);
                }
            }
        }
        // The index is taken frame by frame only where it codes smaller.
        EXPECT_LE(size[true], size[false]) << c.what;
    }
}

TEST_F(GifWriter, MarksUnchangedPixelsTransparentOnlyWhereThatCodesSmaller) {
    std::mt19937 random(4);
    Picture first = filled(0);
    for (auto& index : first) index = static_cast<std::uint8_t>(random() % 200);
    // Two far corners change: the rectangle is all of the picture, its inside
    // unchanged noise that one repeated free index codes in far fewer bytes.
    const Picture corners = withPixel(withPixel(first, 0, 0, 250), kWidth - 1, kHeight - 1, 251);
    const gif_decoding::Clip holed = roundTrip({first, corners}, {true});
    EXPECT_NE(holed.frames[1].control.TransparentColor, NO_TRANSPARENT_COLOR);
    const auto holedSize = std::filesystem::file_size("clip.gif");
    roundTrip({first, corners}, {false});
    EXPECT_LT(holedSize + 500, std::filesystem::file_size("clip.gif"));
    // A picture of one index over the noise: the few noise pixels that already
    // held it break the run less as themselves than as a transparent index.
    // The index is one the noise holds, or every pixel would change and the
    // transparent coding would not even be tried.
    const std::uint8_t held = first[0];
    ASSERT_GE(std::count(first.begin(), first.end(), held), 2);
    const gif_decoding::Clip solid = roundTrip({first, filled(held)}, {true});
    EXPECT_EQ(solid.frames[1].control.TransparentColor, NO_TRANSPARENT_COLOR);
    EXPECT_EQ(solid.frames[1].picture, filled(held));
}

}  // namespace
