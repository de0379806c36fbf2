#include "platform/window/sharp_scale.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct TapCase {
    int output, picture, block;
};

// Sizes the enlargement meets: exact multiples, a little over, the worst ratios.
const TapCase kTapCases[] = {
    {320, 320, 1}, {960, 320, 3}, {720, 200, 4}, {600, 200, 3},  {480, 200, 3},
    {1080, 200, 6}, {1440, 320, 5}, {333, 320, 2}, {201, 200, 2}, {399, 200, 2},
};

// How much of the output each picture pixel gets, in 256ths of an output pixel.
std::vector<int> coverage(const std::vector<pc::ScaleTap>& taps, int picture) {
    std::vector<int> share(picture, 0);
    for (const pc::ScaleTap& tap : taps) {
        share[tap.from] += 256 - tap.next;
        if (tap.next) share[tap.from + 1] += tap.next;
    }
    return share;
}

TEST(SharpScale, EveryPicturePixelGetsAnEvenShareAndOnlyEdgesBlend) {
    for (const TapCase& c : kTapCases) {
        SCOPED_TRACE(testing::Message() << c.picture << " -> " << c.output << ", block "
                                        << c.block);
        const std::vector<pc::ScaleTap> taps = pc::scaleTaps(c.output, c.picture, c.block);
        ASSERT_EQ(static_cast<int>(taps.size()), c.output);
        EXPECT_EQ(taps.front().from, 0);
        EXPECT_EQ(taps.back().from, c.picture - 1);
        int blended = 0;
        for (std::size_t i = 1; i < taps.size(); ++i) {
            ASSERT_GE(taps[i].from, taps[i - 1].from);
            ASSERT_LE(taps[i].from - taps[i - 1].from, 1) << "a picture pixel skipped at " << i;
            blended += taps[i].next != 0;
        }
        // At most one blended output pixel per picture pixel edge.
        EXPECT_LE(blended, c.picture - 1);
        // Nearest scaling alone would give some pixels a whole row more than
        // others; here no pixel is off its fair share by a quarter pixel.
        const double fair = 256.0 * c.output / c.picture;
        for (int share : coverage(taps, c.picture)) EXPECT_NEAR(share, fair, 64.0);
    }
}

TEST(SharpScale, WholeMultiplesAreExactBlocks) {
    const std::vector<pc::ScaleTap> taps = pc::scaleTaps(960, 320, 3);
    for (int i = 0; i < 960; ++i) {
        EXPECT_EQ(taps[i].from, i / 3);
        EXPECT_EQ(taps[i].next, 0);
    }
}

TEST(SharpScale, DrawsBlocksIntoThePlaceAndNothingBeyondIt) {
    std::vector<std::uint32_t> picture(320 * 200, 0xFF000000u);
    picture[0] = 0xFFFFFFFFu;              // white top-left pixel
    picture[199 * 320 + 319] = 0xFF102030u;  // and a colour bottom-right
    const int width = 960, height = 600, pitch = 1000;
    const std::uint32_t untouched = 0x12345678u;
    std::vector<std::uint32_t> output(pitch * height, untouched);
    pc::sharpScale(picture.data(), pc::scaleTaps(width, 320, 3), pc::scaleTaps(height, 200, 3),
                   output.data(), pitch);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < pitch; ++x) {
            const std::uint32_t got = output[y * pitch + x];
            std::uint32_t want = 0xFF000000u;
            if (x >= width) want = untouched;
            else if (x < 3 && y < 3) want = 0xFFFFFFFFu;
            else if (x >= width - 3 && y >= height - 3) want = 0xFF102030u;
            ASSERT_EQ(got, want) << "at " << x << ", " << y;
        }
    }
}

TEST(SharpScale, BlendsEdgeRowsBetweenNeighbours) {
    std::vector<std::uint32_t> picture(320 * 200, 0xFF000000u);
    for (int x = 0; x < 320; ++x) picture[x] = 0xFFFFFFFFu;  // first row white
    std::vector<std::uint32_t> output(320 * 720);
    const std::vector<pc::ScaleTap> rows = pc::scaleTaps(720, 200, 4);
    pc::sharpScale(picture.data(), pc::scaleTaps(320, 320, 1), rows, output.data(), 320);
    // 3.6 output rows per picture row: 3 white, then one part white, then black.
    EXPECT_EQ(output[0], 0xFFFFFFFFu);
    EXPECT_EQ(output[2 * 320], 0xFFFFFFFFu);
    const std::uint32_t edge = output[3 * 320];
    const std::uint32_t level = edge & 0xFF;
    EXPECT_GT(level, 0u);
    EXPECT_LT(level, 255u);
    EXPECT_EQ(edge, 0xFF000000u | level << 16 | level << 8 | level);
    EXPECT_EQ(output[4 * 320], 0xFF000000u);
}

// A changed part of the picture: the output it gives is exactly the output
// pixels that read a changed pixel, and scaling only those gives the same
// window as scaling everything again.
TEST(SharpScale, APartRedrawsEveryOutputPixelThatReadsIt) {
    std::mt19937 draw(5);
    for (const TapCase& c : {TapCase{960, 0, 3}, TapCase{1000, 0, 3}, TapCase{333, 0, 1}}) {
        const int width = c.output, height = c.output * 3 / 4, pitch = width + 7;
        const std::vector<pc::ScaleTap> columns = pc::scaleTaps(width, 320, c.block);
        const std::vector<pc::ScaleTap> rows = pc::scaleTaps(height, 200, c.block + (height > 600 ? 1 : 0));
        std::vector<std::uint32_t> before(320 * 200), after;
        for (auto& p : before) p = 0xFF000000u | static_cast<std::uint32_t>(draw() & 0xFFFFFF);
        std::vector<std::uint32_t> window(static_cast<std::size_t>(pitch) * height), redrawn;
        pc::sharpScale(before.data(), columns, rows, window.data(), pitch);
        for (int round = 0; round < 20; ++round) {
            const int left = static_cast<int>(draw() % 320), top = static_cast<int>(draw() % 200);
            const pc::ScaleRect changed{left, top, left + 1 + static_cast<int>(draw() % (320 - left)),
                                        top + 1 + static_cast<int>(draw() % (200 - top))};
            after = before;
            for (int y = changed.top; y < changed.bottom; ++y)
                for (int x = changed.left; x < changed.right; ++x) after[y * 320 + x] ^= 0x00FFFFFFu;
            const pc::ScaleRect part = pc::scaledPart(columns, rows, changed);
            for (int y = 0; y < height; ++y) {
                const pc::ScaleTap& r = rows[y];
                const bool rowReads = r.from < changed.bottom && r.from + (r.next ? 1 : 0) >= changed.top;
                ASSERT_EQ(rowReads, y >= part.top && y < part.bottom) << "output row " << y;
            }
            for (int x = 0; x < width; ++x) {
                const pc::ScaleTap& t = columns[x];
                const bool columnReads = t.from < changed.right && t.from + (t.next ? 1 : 0) >= changed.left;
                ASSERT_EQ(columnReads, x >= part.left && x < part.right) << "output column " << x;
            }
            redrawn = window;
            pc::sharpScalePart(after.data(), columns, rows, part, redrawn.data(), pitch);
            pc::sharpScale(after.data(), columns, rows, window.data(), pitch);
            ASSERT_EQ(redrawn, window) << "round " << round;
            before = after;
        }
    }
}

// The scaling as its description reads, one output pixel at a time: across
// from the row's taps, then down between the two rows, each channel mixed as
// (a x (256 - next) + b x next) / 256 truncated.
std::uint32_t mixed(std::uint32_t a, std::uint32_t b, int next) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t ca = a >> shift & 255, cb = b >> shift & 255;
        out |= (ca * (256 - next) + cb * next) / 256 << shift;
    }
    return out;
}

std::uint32_t plainScaled(const std::vector<std::uint32_t>& picture, const pc::ScaleTap& column, const pc::ScaleTap& row) {
    auto across = [&](int y) {
        const std::uint32_t a = picture[y * 320 + column.from];
        return column.next ? mixed(a, picture[y * 320 + column.from + 1], column.next) : a;
    };
    const std::uint32_t upper = across(row.from);
    return row.next ? mixed(upper, across(row.from + 1), row.next) : upper;
}

// Window sizes of every kind: whole blocks across (the quick path where the
// machine has one), blended columns, smaller than the picture, and parts
// that start and end anywhere.
TEST(SharpScale, MatchesThePlainFormulaAtEverySize) {
    struct Size {
        int width, height, blockWidth, blockHeight;
    };
    const Size sizes[] = {{960, 720, 3, 4}, {1280, 960, 4, 5}, {1000, 750, 4, 4}, {640, 480, 2, 3},
                          {320, 240, 1, 2}, {200, 150, 1, 1}, {333, 250, 2, 2}};
    std::mt19937 draw(21);
    std::vector<std::uint32_t> picture(320 * 200);
    for (auto& p : picture) p = static_cast<std::uint32_t>(draw());
    for (const Size& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        const std::vector<pc::ScaleTap> columns = pc::scaleTaps(size.width, 320, size.blockWidth);
        const std::vector<pc::ScaleTap> rows = pc::scaleTaps(size.height, 200, size.blockHeight);
        const int pitch = size.width + 3;
        const std::uint32_t untouched = 0x01020304u;
        for (int round = 0; round < 6; ++round) {
            const int left = static_cast<int>(draw() % size.width), top = static_cast<int>(draw() % size.height);
            const pc::ScaleRect part{left, top, left + 1 + static_cast<int>(draw() % (size.width - left)),
                                     top + 1 + static_cast<int>(draw() % (size.height - top))};
            std::vector<std::uint32_t> output(static_cast<std::size_t>(pitch) * size.height, untouched);
            pc::sharpScalePart(picture.data(), columns, rows, part, output.data(), pitch);
            for (int y = 0; y < size.height; ++y)
                for (int x = 0; x < pitch; ++x) {
                    const bool inside = x >= part.left && x < part.right && y >= part.top && y < part.bottom;
                    const std::uint32_t want = inside ? plainScaled(picture, columns[x], rows[y]) : untouched;
                    ASSERT_EQ(output[y * pitch + x], want) << "at " << x << ", " << y;
                }
        }
    }
}

}  // namespace
