#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "plain_shade_table.h"
#include "render/colour_tables.h"
#include "render/render_state.h"
#include "test_palettes.h"
#include "texture/texture.h"

namespace {

using test_palettes::Palette;
using test_palettes::Rgb;

// Odd, so never a ramp value: an entry the fill skips keeps it and shows.
constexpr std::uint8_t kMarker = 0x5B;

TEST(LightRamp, HoldsTheTriangleEntries) {
    struct Case {
        int level;
        int shadeColumn;
    };
    const Case cases[] = {{0, 0},     {1, 2},     {2, 4},     {60, 120},  {64, 128}, {126, 252},
                          {127, 254}, {128, 254}, {129, 252}, {200, 110}, {254, 2},  {255, 0}};
    std::uint8_t ramp[256];
    std::fill(std::begin(ramp), std::end(ramp), kMarker);
    fillLightRamp(ramp);
    for (const Case& c : cases) EXPECT_EQ(ramp[c.level], c.shadeColumn) << "level " << c.level;
}

TEST(LightRamp, HoldsEachEvenColumnTwiceAndNoOddOne) {
    std::uint8_t ramp[256];
    std::fill(std::begin(ramp), std::end(ramp), kMarker);
    fillLightRamp(ramp);
    int count[256] = {};
    for (std::uint8_t column : ramp) ++count[column];
    for (int column = 0; column < 256; ++column)
        EXPECT_EQ(count[column], column % 2 == 0 && column < 255 ? 2 : 0) << "column " << column;
}

TEST(NearestColor, PicksTheLowestIndexAtTheSmallestDistance) {
    struct Placed {
        int index;
        Rgb colour;
    };
    struct Case {
        const char* name;
        Rgb filler;  // every entry not placed
        std::vector<Placed> placed;
        Rgb query;
        int expected;
    };
    const Rgb far{0, 255, 0};
    const Case cases[] = {
        {"duplicate colour: the first of the two", far, {{5, {10, 20, 30}}, {9, {10, 20, 30}}}, {10, 20, 30}, 5},
        {"near a duplicate colour: the first of the two", far, {{5, {10, 20, 30}}, {9, {10, 20, 30}}}, {11, 20, 30}, 5},
        {"tie at a non-zero distance: the lower index", far, {{10, {98, 100, 100}}, {20, {102, 100, 100}}}, {100, 100, 100}, 10},
        {"tie across channels: the lower index", far, {{10, {100, 100, 104}}, {20, {100, 104, 100}}}, {100, 102, 102}, 10},
        {"tie with the higher index placed first", far, {{20, {98, 100, 100}}, {10, {102, 100, 100}}}, {100, 100, 100}, 10},
        {"a later exact match beats an earlier near one", far, {{3, {50, 50, 51}}, {7, {50, 50, 50}}}, {50, 50, 50}, 7},
        {"a later nearer entry beats an earlier one", far, {{3, {50, 50, 60}}, {7, {50, 50, 55}}}, {50, 50, 50}, 7},
        {"green weighs as much as red", far, {{3, {60, 50, 50}}, {7, {50, 59, 50}}}, {50, 50, 50}, 7},
        {"blue weighs as much as green", far, {{3, {50, 60, 50}}, {7, {50, 50, 59}}}, {50, 50, 50}, 7},
        {"red weighs as much as blue", far, {{3, {50, 50, 60}}, {7, {59, 50, 50}}}, {50, 50, 50}, 7},
        {"the last entry is searched", far, {{255, {10, 20, 30}}}, {12, 20, 30}, 255},
        {"the first entry is a candidate even at the largest distance", {0, 0, 0}, {}, {255, 255, 255}, 0},
        {"an exact match of the filler: its first entry", {40, 40, 40}, {{0, {200, 0, 0}}, {1, {0, 200, 0}}}, {40, 40, 40}, 2},
    };
    for (const Case& c : cases) {
        Palette palette = test_palettes::filled(c.filler);
        for (const Placed& p : c.placed) test_palettes::put(palette, p.index, p.colour);
        EXPECT_EQ(nearestColor(palette.data(), c.query.r, c.query.g, c.query.b), c.expected) << c.name;
    }
}

// Builds the program-wide shadeTable for a palette into a buffer of the test's own.
class ShadeTable : public testing::Test {
protected:
    void SetUp() override { shadeTable = table.data(); }
    void TearDown() override { shadeTable = nullptr; }

    std::uint8_t at(int colour, int column) const { return table[colour * 256 + column]; }
    void build(const Palette& palette) {
        std::fill(table.begin(), table.end(), 0xA5);  // a build must write every entry
        buildShadeTable(palette.data());
    }

    std::vector<std::uint8_t> table = std::vector<std::uint8_t>(65536);
};

// In the palette of greys the nearest entry to a grey target is the target's level.
TEST_F(ShadeTable, ReachesTheDarkeningAndHighlightTargetsOfGreys) {
    struct Case {
        int grey;
        int column;
        int target;
    };
    const Case cases[] = {
        {128, 0, 42},   {128, 1, 43},   {128, 60, 64},  {128, 120, 85},  {128, 180, 106}, {128, 239, 127},
        {128, 240, 128}, {128, 248, 160}, {128, 255, 189}, {255, 0, 85},   {255, 60, 127},  {255, 120, 170},
        {255, 180, 212}, {255, 239, 254}, {1, 0, 0},     {1, 239, 0},     {2, 180, 1},
    };
    build(test_palettes::greys());
    for (const Case& c : cases) EXPECT_EQ(at(c.grey, c.column), c.target) << "grey " << c.grey << " column " << c.column;
}

TEST_F(ShadeTable, WhiteStaysWhiteAcrossTheHighlights) {
    build(test_palettes::greys());
    for (int column = 240; column < 256; ++column) EXPECT_EQ(at(255, column), 255) << "column " << column;
}

TEST_F(ShadeTable, BlackStaysBlackWhenDarkenedAndTurnsGreyTowardWhite) {
    const int highlightGreys[16] = {0, 8, 16, 24, 32, 41, 49, 57, 65, 74, 82, 90, 98, 106, 115, 123};
    build(test_palettes::greys());
    for (int column = 0; column < 240; ++column) EXPECT_EQ(at(0, column), 0) << "column " << column;
    for (int k = 0; k < 16; ++k) EXPECT_EQ(at(0, 240 + k), highlightGreys[k]) << "column " << 240 + k;
}

// Each channel is scaled on its own: a palette that holds the targets of
// (200, 100, 0) exactly, everything else far away.
TEST_F(ShadeTable, ScalesEachChannelOnItsOwn) {
    struct Case {
        int column;
        Rgb target;
    };
    const Case cases[] = {{0, {66, 33, 0}},    {60, {100, 50, 0}},   {120, {133, 66, 0}},   {180, {166, 83, 0}},
                          {239, {199, 99, 0}}, {240, {200, 100, 0}}, {248, {214, 140, 65}}, {255, {226, 175, 123}}};
    Palette palette = test_palettes::filled({0, 0, 255});
    test_palettes::put(palette, 1, {200, 100, 0});
    for (int i = 0; i < 8; ++i) test_palettes::put(palette, 2 + i, cases[i].target);
    build(palette);
    for (int i = 0; i < 8; ++i) {
        const int expected = cases[i].column == 240 ? 1 : 2 + i;
        EXPECT_EQ(at(1, cases[i].column), expected) << "column " << cases[i].column;
    }
}

TEST_F(ShadeTable, Column240HoldsTheColourItselfOrItsFirstDuplicate) {
    Palette palette = test_palettes::random(7);
    const int copies[][2] = {{5, 9}, {17, 200}, {0, 255}, {17, 18}};  // {original, copy}
    for (const auto& copy : copies) std::memcpy(&palette[3 * copy[1]], &palette[3 * copy[0]], 3);
    build(palette);
    for (int c = 0; c < 256; ++c) {
        int first = 0;
        while (std::memcmp(&palette[3 * first], &palette[3 * c], 3) != 0) ++first;
        EXPECT_EQ(at(c, 240), first) << "colour " << c;
    }
    EXPECT_EQ(at(9, 240), 5);
    EXPECT_EQ(at(200, 240), 17);
}

TEST_F(ShadeTable, OneColourPaletteGivesZerosEverywhere) {
    build(test_palettes::filled({90, 30, 200}));
    EXPECT_TRUE(std::all_of(table.begin(), table.end(), [](std::uint8_t entry) { return entry == 0; }));
}

struct NamedPalette {
    const char* name;
    Palette (*make)();
};

const NamedPalette kPalettes[] = {
    {"Greys", test_palettes::greys},
    {"GradedRamps", test_palettes::gradedRamps},
    {"RandomSeed1", [] { return test_palettes::random(1); }},
    {"RandomSeed2", [] { return test_palettes::random(2); }},
    {"RandomSeed3", [] { return test_palettes::random(3); }},
    {"Random4Levels", [] { return test_palettes::random(4, 4); }},  // many duplicates and ties
    {"Random7Levels", [] { return test_palettes::random(5, 7); }},
    {"Random32Levels", [] { return test_palettes::random(6, 32); }},
    {"OneColour", [] { return test_palettes::filled({12, 34, 56}); }},
    {"TwoColoursAtTheCubeCorners", [] {
         Palette palette = test_palettes::filled({0, 0, 0});
         for (int i = 128; i < 256; ++i) test_palettes::put(palette, i, {255, 255, 255});
         return palette;
     }},
};

class ShadeTableOf : public ShadeTable, public testing::WithParamInterface<NamedPalette> {};

// The build takes short cuts; it must give the very table the step-by-step search gives.
TEST_P(ShadeTableOf, EqualsThePlainSearch) {
    const Palette palette = GetParam().make();
    build(palette);
    EXPECT_TRUE(table == plain::shadeTable(palette.data()));
}

INSTANTIATE_TEST_SUITE_P(Palettes, ShadeTableOf, testing::ValuesIn(kPalettes),
                         [](const testing::TestParamInfo<NamedPalette>& info) { return std::string(info.param.name); });

TEST_F(ShadeTable, EqualsThePlainSearchOnTheDefaultTexturePalette) {
    const std::string path = std::string(VORMISTALE_SOURCE_DIR) + "/assets/texture.png";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    unsigned char signature[8] = {};
    const bool isPng = file && std::fread(signature, 1, 8, file) == 8 && std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8) == 0;
    if (file) std::fclose(file);
    if (!isPng) GTEST_SKIP() << path << " is not a PNG in this tree";
    std::unique_ptr<Texture> texture(new Texture(path.c_str()));
    ASSERT_NE(texture->palette, nullptr);
    const Palette palette(texture->palette, texture->palette + 768);
    build(palette);
    EXPECT_TRUE(table == plain::shadeTable(palette.data()));
}

}  // namespace

// For a texture the scene searches only the rows its texels read: each such
// row is the full table's row, every other row is 0, and a texture drawing all
// its texels in one colour still gets that colour's row.
TEST_F(ShadeTable, ForATextureFillsTheRowsItsTexelsReadAndZeroesTheRest) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> colours;  // laid over the 65536 texels in turn
        int lastTexel = -1;                 // a colour the last texel alone has, if any
    };
    const Case cases[] = {
        {"one colour", {7}},
        {"entry 0 and the last entry", {0, 255}},
        {"a scattered few", {3, 200, 64, 3, 129, 17}},
        {"the lowest rows only", {0, 1, 2}},
        {"a colour in the last texel alone", {3, 200}, 99},
    };
    const Palette palette = test_palettes::random(3);
    const std::vector<std::uint8_t> full = plain::shadeTable(palette.data());
    for (const Case& c : cases) {
        std::vector<std::uint8_t> texels(65536);
        for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = c.colours[i % c.colours.size()];
        if (c.lastTexel >= 0) texels.back() = static_cast<std::uint8_t>(c.lastTexel);
        std::fill(table.begin(), table.end(), 0xA5);
        buildShadeTableFor(palette.data(), texels.data());
        for (int colour = 0; colour < 256; ++colour) {
            const bool used =
                std::find(c.colours.begin(), c.colours.end(), colour) != c.colours.end() || colour == c.lastTexel;
            const std::vector<std::uint8_t> row(table.begin() + colour * 256, table.begin() + colour * 256 + 256);
            const std::vector<std::uint8_t> expected =
                used ? std::vector<std::uint8_t>(full.begin() + colour * 256, full.begin() + colour * 256 + 256)
                     : std::vector<std::uint8_t>(256, 0);
            EXPECT_EQ(row, expected) << c.name << ": row " << colour;
        }
    }
}
