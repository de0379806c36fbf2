#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "display/screen.h"
#include "render/colour_tables.h"
#include "render/render_state.h"
#include "render/span.h"
#include "span_pixel_by_pixel.h"
#include "texture/texture.h"
#include "texture_test_support.h"
#include "virtual_pc.h"

namespace {

constexpr std::int32_t kUnit = 65536;  // 1.0 in 16.16 fixed point

// A real screen on the virtual PC, a real texture loaded from a PNG fixture
// (its texels then replaced by the test's pattern), the real light ramp, and
// a shade table and depth buffer of the test's own.
class Span : public testing::Test {
protected:
    void SetUp() override {
        useVirtualPc();
        screen = new Screen;
        pngBytes = texture_test::fixturePng(texture_test::PngLayout{});
        texture = new Texture(fmemopen(pngBytes.data(), pngBytes.size(), "rb"), "fixture.png");
        ASSERT_NE(texture->pixels, nullptr);
        lightRamp = ramp;
        fillLightRamp(lightRamp);
        shadeTable = table.data();
        depthBuffer = depths.data();
        textureScroll = 0;
        std::mt19937 draw(11);
        for (auto& entry : table) entry = static_cast<std::uint8_t>(draw());
        for (int i = 0; i < 65536; ++i) texture->pixels[i] = static_cast<std::uint8_t>(draw());
    }
    void TearDown() override {
        delete texture;
        delete screen;
        texture = nullptr;
        screen = nullptr;
        lightRamp = shadeTable = nullptr;
        depthBuffer = nullptr;
    }

    // The picture shows the texel: texture row r holds r in every column.
    void showTextureRow() {
        for (int i = 0; i < 65536; ++i) texture->pixels[i] = static_cast<std::uint8_t>(i / 256);
        showTexel();
    }
    // The picture shows the texel: every row holds the column number.
    void showTextureColumn() {
        for (int i = 0; i < 65536; ++i) texture->pixels[i] = static_cast<std::uint8_t>(i % 256);
        showTexel();
    }
    void showTexel() {
        for (int i = 0; i < 65536; ++i) table[i] = static_cast<std::uint8_t>(i / 256);
    }
    // The picture shows the shade column.
    void showShadeColumn() {
        for (int i = 0; i < 65536; ++i) table[i] = static_cast<std::uint8_t>(i % 256);
    }
    std::uint8_t shaded(int textureRow, int textureColumn, int shadeColumn) const {
        return table[texture->pixels[textureRow * 256 + textureColumn] * 256 + shadeColumn];
    }
    std::uint8_t pixel(int row, int x) const { return screen->buffer[row * 320 + x]; }
    std::uint16_t depth(int row, int x) const { return depths[row * 320 + x]; }
    void drawFlat(int row, int x0, int x1, std::int32_t z) {  // texture column 0, light level 0
        drawSpan(row, x0, 0, 0, z, x1, 0, 0, z);
    }

    std::vector<std::uint8_t> pngBytes;
    std::uint8_t ramp[256] = {};
    std::vector<std::uint8_t> table = std::vector<std::uint8_t>(65536);
    std::vector<std::uint16_t> depths = std::vector<std::uint16_t>(64000, 0xFFFF);
};

TEST_F(Span, DrawsTheWorkedExample) {
    struct Case {
        int index;
        int textureColumn;
        int shadeColumn;
        int depth;
    };
    const Case cases[] = {{740, 16, 128, 200}, {741, 20, 160, 300}, {742, 24, 192, 400}, {743, 28, 224, 500}};
    screen->buffer[744] = 77;
    textureScroll = 255;
    drawSpan(2, 100, 16 * kUnit, 64 * kUnit, 200, 104, 32 * kUnit, 128 * kUnit, 600);
    for (const Case& c : cases) {
        EXPECT_EQ(screen->buffer[c.index], shaded(1, c.textureColumn, c.shadeColumn)) << "pixel " << c.index;
        EXPECT_EQ(depths[c.index], c.depth) << "pixel " << c.index;
    }
    EXPECT_EQ(screen->buffer[744], 77);
    EXPECT_EQ(depths[744], 0xFFFF);
    EXPECT_EQ(screen->buffer[739], 0);
    EXPECT_EQ(depths[739], 0xFFFF);
}

TEST_F(Span, EmptyOrReversedSpansChangeNeitherBuffer) {
    struct Case {
        int x0, x1;
    };
    const Case cases[] = {{100, 100}, {104, 100}, {0, 0}, {319, 0}, {320, 320}};
    for (const Case& c : cases) {
        drawSpan(5, c.x0, 0, 64 * kUnit, 10, c.x1, 0, 64 * kUnit, 10);
        EXPECT_TRUE(std::all_of(screen->buffer, screen->buffer + 64000, [](std::uint8_t p) { return p == 0; }))
            << c.x0 << " to " << c.x1;
        EXPECT_TRUE(std::all_of(depths.begin(), depths.end(), [](std::uint16_t z) { return z == 0xFFFF; }))
            << c.x0 << " to " << c.x1;
    }
}

// An empty span reads nothing at all: with every table and buffer gone it
// still returns, while a span of one pixel does not. Each runs in a child
// process, so that a read fails the test instead of ending it.
void drawWithEverythingGone(int x0, int x1) {
    texture = nullptr;
    screen = nullptr;
    lightRamp = shadeTable = nullptr;
    depthBuffer = nullptr;
    drawSpan(5, x0, 0, 0, 10, x1, 0, 0, 10);
    std::_Exit(0);
}

TEST_F(Span, AnEmptySpanReadsNothing) {
    EXPECT_EXIT(drawWithEverythingGone(100, 100), testing::ExitedWithCode(0), "") << "an empty span";
    EXPECT_EXIT(drawWithEverythingGone(200, 100), testing::ExitedWithCode(0), "") << "a reversed span";
    EXPECT_DEATH(drawWithEverythingGone(100, 101), "") << "a span of one pixel";
}

// A hidden pixel is settled by the depth alone: the light ramp and the shade table are not read.
TEST_F(Span, AHiddenSpanReadsNeitherTable) {
    std::fill(depths.begin(), depths.end(), 100);
    lightRamp = shadeTable = nullptr;
    drawSpan(5, 0, 0, 0, 100, 320, 255 * kUnit, 255 * kUnit, 5000);
    EXPECT_TRUE(std::all_of(screen->buffer, screen->buffer + 64000, [](std::uint8_t p) { return p == 0; }));
    EXPECT_TRUE(std::all_of(depths.begin(), depths.end(), [](std::uint16_t z) { return z == 100; }));
}

TEST_F(Span, AdjacentSpansCoverEachPixelOnce) {
    // The second span lies behind the first: a pixel drawn twice would keep the first span's depth.
    drawFlat(7, 100, 104, 1000);
    drawFlat(7, 104, 110, 900);
    for (int x = 100; x < 104; ++x) EXPECT_EQ(depth(7, x), 1000) << "x " << x;
    for (int x = 104; x < 110; ++x) EXPECT_EQ(depth(7, x), 900) << "x " << x;
    EXPECT_EQ(depth(7, 99), 0xFFFF);
    EXPECT_EQ(depth(7, 110), 0xFFFF);
}

TEST_F(Span, ADepthTestDecidesWhichPixelStays) {
    enum Shown { kNone, kFirst, kSecond };
    struct Case {
        const char* name;
        std::int32_t first, second;  // depths of two spans over the same pixels, drawn in this order
        int stored;                  // the depth left behind
        Shown shown;                 // whose texel the picture keeps
    };
    const Case cases[] = {
        {"a nearer pixel is drawn over", 500, 499, 499, kSecond},
        {"an equal depth is not drawn", 500, 500, 500, kFirst},
        {"a farther pixel is not drawn", 500, 501, 500, kFirst},
        {"65534 is drawn over a reset entry", 0xFFFF + 1000, 0xFFFE, 0xFFFE, kSecond},
        {"65535 is never drawn over a reset entry", 0xFFFF, 0xFFFF, 0xFFFF, kNone},
        {"a depth past 16 bits is never drawn over a reset entry", 0x10000, 0x1FFFF, 0xFFFF, kNone},
        {"a negative depth is nearer than any", -5, -6, 0xFFFA, kSecond},
    };
    const std::uint8_t firstTexel = shaded(3, 1, lightRamp[100]), secondTexel = shaded(3, 2, lightRamp[50]);
    ASSERT_NE(firstTexel, secondTexel);
    ASSERT_NE(firstTexel, 0);
    ASSERT_NE(secondTexel, 0);
    for (const Case& c : cases) {
        std::fill(depths.begin(), depths.end(), 0xFFFF);
        screen->clear();
        drawSpan(3, 10, 1 * kUnit, 100 * kUnit, c.first, 12, 1 * kUnit, 100 * kUnit, c.first);
        drawSpan(3, 10, 2 * kUnit, 50 * kUnit, c.second, 12, 2 * kUnit, 50 * kUnit, c.second);
        const std::uint8_t expected = c.shown == kNone ? 0 : c.shown == kFirst ? firstTexel : secondTexel;
        for (int x = 10; x < 12; ++x) {
            EXPECT_EQ(depth(3, x), c.stored) << c.name;
            EXPECT_EQ(pixel(3, x), expected) << c.name;
        }
    }
}

TEST_F(Span, AOnePixelSpanDrawsTheStartValuesOnly) {
    drawSpan(0, 319, 9 * kUnit, 30 * kUnit, 40, 320, 200 * kUnit, 250 * kUnit, 9000);
    EXPECT_EQ(pixel(0, 319), shaded(0, 9, lightRamp[30]));
    EXPECT_EQ(depth(0, 319), 40);
    EXPECT_EQ(pixel(1, 0), 0);
}

// The steps are raw 32-bit quotients: -7 / 2 is -3, where a floor division would give -4.
// Each case starts 3 raw units above a whole value, so after a step of -3 the
// second pixel still reads that whole value, and after -4 it would read the one below.
TEST_F(Span, NegativeStepsTruncateTowardZero) {
    // The depth shows the step directly: 7 and 0 over two pixels store 7 and 4.
    drawSpan(9, 0, 0, 0, 7, 2, 0, 0, 0);
    EXPECT_EQ(depth(9, 0), 7);
    EXPECT_EQ(depth(9, 1), 4);

    showTextureColumn();
    drawSpan(10, 0, 1 * kUnit + 3, 0, 1, 2, 1 * kUnit - 4, 0, 1);
    EXPECT_EQ(pixel(10, 1), 1) << "texture column";

    showShadeColumn();
    drawSpan(11, 0, 0, 2 * kUnit + 3, 1, 2, 0, 2 * kUnit - 4, 1);
    EXPECT_EQ(pixel(11, 1), lightRamp[2]) << "light level";
}

TEST_F(Span, PositiveStepsTruncateTowardZero) {
    drawSpan(9, 0, 0, 0, 0, 2, 0, 0, 7);
    EXPECT_EQ(depth(9, 1), 3);
    showTextureColumn();
    drawSpan(10, 0, 1 * kUnit - 4, 0, 1, 2, 1 * kUnit + 3, 0, 1);
    EXPECT_EQ(pixel(10, 1), 0) << "texture column";
}

TEST_F(Span, TextureRowWrapsWithTheScroll) {
    showTextureRow();
    struct Case {
        int row;
        std::int32_t scroll;
        int textureRow;
    };
    const Case cases[] = {{199, 60, 3}, {0, 0, 0}, {2, 255, 1}, {100, 156, 0}, {5, -6, 255}, {10, 0x7FFFFFFF, 9}, {50, -0x7FFFFFFF - 1, 50}};
    for (const Case& c : cases) {
        textureScroll = c.scroll;
        drawFlat(c.row, 20, 21, 10);
        EXPECT_EQ(pixel(c.row, 20), c.textureRow) << "row " << c.row << " scroll " << c.scroll;
        std::fill(depths.begin(), depths.end(), 0xFFFF);
    }
}

TEST_F(Span, OnlyBits16To23OfTheTextureColumnCount) {
    showTextureColumn();
    struct Case {
        std::int32_t u;
        int textureColumn;
    };
    const Case cases[] = {{291 * kUnit, 35},     {511 * kUnit, 255},       {35 * kUnit + 0xFFFF, 35},
                          {-1 * kUnit, 255},     {-0x7FFFFFFF - 1, 0},     {0x7FFFFFFF, 255}};
    int x = 0;
    for (const Case& c : cases) {
        drawSpan(12, x, c.u, 0, 1, x + 1, c.u, 0, 1);
        EXPECT_EQ(pixel(12, x), c.textureColumn) << "u " << c.u;
        ++x;
    }
}

TEST_F(Span, LightLevelWrapsEvery256) {
    showShadeColumn();
    struct Case {
        std::int32_t light;
        int shadeColumn;
    };
    const Case cases[] = {{256 * kUnit, 0}, {384 * kUnit, 254}, {64 * kUnit, 128}, {255 * kUnit + 0xFFFF, 0},
                          {-1 * kUnit, 0},  {-128 * kUnit, 254}, {127 * kUnit, 254}, {129 * kUnit, 252}};
    int x = 0;
    for (const Case& c : cases) {
        drawSpan(13, x, 0, c.light, 1, x + 1, 0, c.light, 1);
        EXPECT_EQ(pixel(13, x), c.shadeColumn) << "light " << c.light;
        ++x;
    }
}

TEST_F(Span, InterpolatesAcrossAWideSpan) {
    // 0 to 320 over the whole row: 64 units of texture and 320 of light, depth 1000 down to 40.
    drawSpan(199, 0, 0, 0, 1000, 320, 64 * kUnit, 320 * kUnit, 40);
    const std::int32_t du = 64 * kUnit / 320, dl = kUnit, dz = (40 - 1000) / 320;
    for (int x = 0; x < 320; ++x) {
        const std::uint32_t u = std::uint32_t(x) * std::uint32_t(du), l = std::uint32_t(x) * std::uint32_t(dl);
        ASSERT_EQ(pixel(199, x), shaded(199, (u >> 16) & 255, lightRamp[(l >> 16) & 255])) << "x " << x;
        ASSERT_EQ(depth(199, x), 1000 + x * dz) << "x " << x;
    }
}

TEST_F(Span, DifferencesBeyond32BitsWrapWithoutFault) {
    showTextureColumn();
    // u1 - u0 wraps to -2^31 + 2^16... the step is taken on the wrapped difference.
    const std::int32_t u0 = -0x7FFFFFFF - 1, u1 = 0x7FFF0000;
    drawSpan(20, 0, u0, 0, 1, 2, u1, 0, 1);
    const std::int32_t step = static_cast<std::int32_t>(std::uint32_t(u1) - std::uint32_t(u0)) / 2;
    EXPECT_EQ(pixel(20, 0), 0);
    EXPECT_EQ(pixel(20, 1), ((std::uint32_t(u0) + std::uint32_t(step)) >> 16) & 255);
}

// Spans of every width over a depth buffer of random depths, so that groups of
// pixels are partly hidden, with depths that cross 0 and 0xFFFF and values that wrap.
TEST_F(Span, AgreesWithThePixelByPixelLoopOnRandomSpans) {
    std::mt19937 draw(17);
    auto between = [&](std::int32_t low, std::int32_t high) { return low + std::int32_t(draw() % std::uint32_t(high - low + 1)); };
    std::vector<std::uint8_t> expectedPixels(64000);
    std::vector<std::uint16_t> expectedDepths(64000);
    for (int round = 0; round < 40; ++round) {
        for (auto& z : depths) z = static_cast<std::uint16_t>(round % 4 == 0 ? 0xFFFF : between(0, 0xFFFF));
        screen->clear();
        expectedPixels.assign(screen->buffer, screen->buffer + 64000);
        expectedDepths = depths;
        textureScroll = std::int32_t(draw());
        for (int span = 0; span < 400; ++span) {
            const std::int32_t row = between(0, 199), x0 = between(0, 319), x1 = between(x0 + 1, 320);
            const bool wild = span % 8 == 0;  // any 32-bit values at all
            const std::int32_t u0 = wild ? std::int32_t(draw()) : between(0, 255) << 16, u1 = wild ? std::int32_t(draw()) : between(0, 255) << 16;
            const std::int32_t l0 = wild ? std::int32_t(draw()) : between(0, 255) << 16, l1 = wild ? std::int32_t(draw()) : between(0, 255) << 16;
            const std::int32_t z0 = wild ? std::int32_t(draw()) : between(-2000, 0x10000 + 2000), z1 = wild ? std::int32_t(draw()) : between(-2000, 0x10000 + 2000);

            drawSpan(row, x0, u0, l0, z0, x1, u1, l1, z1);
            std::uint8_t* const shown = screen->buffer;
            screen->buffer = expectedPixels.data();
            depthBuffer = expectedDepths.data();
            drawSpanPixelByPixel(row, x0, u0, l0, z0, x1, u1, l1, z1);
            screen->buffer = shown;
            depthBuffer = depths.data();
        }
        ASSERT_EQ(depths, expectedDepths) << "round " << round;
        ASSERT_TRUE(std::equal(expectedPixels.begin(), expectedPixels.end(), screen->buffer)) << "round " << round;
    }
}

}  // namespace
