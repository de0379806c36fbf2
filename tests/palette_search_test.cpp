#include "render/palette_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "plain_shade_table.h"
#include "test_palettes.h"

namespace {

using test_palettes::Palette;

struct NamedPalette {
    const char* name;
    Palette palette;
};

std::vector<NamedPalette> palettes() {
    Palette corners = test_palettes::filled({0, 0, 0});
    for (int i = 100; i < 256; ++i) test_palettes::put(corners, i, {255, 255, 255});
    Palette edges = test_palettes::filled({31, 32, 63});  // on the borders of cells
    for (int i = 0; i < 256; i += 3) test_palettes::put(edges, i, {std::uint8_t(i | 31), std::uint8_t(i & 224), std::uint8_t(i)});
    // No colour near black: dark targets must still find the dimmest entry,
    // never a cell's padding.
    Palette bright = test_palettes::random(24);
    for (auto& channel : bright) channel = std::uint8_t(192 + channel % 64);
    return {{"greys", test_palettes::greys()},
            {"graded ramps", test_palettes::gradedRamps()},
            {"random", test_palettes::random(21)},
            {"random of 3 levels", test_palettes::random(22, 3)},
            {"random of 9 levels", test_palettes::random(23, 9)},
            {"one colour", test_palettes::filled({200, 10, 77})},
            {"black and white", corners},
            {"on cell borders", edges},
            {"bright only", bright}};
}

// Channel values at and beside every border of cells of 16, 32, 64 and 128, with a few between.
std::vector<std::int32_t> probeValues() {
    std::vector<std::int32_t> values;
    for (std::int32_t v = 0; v < 256; ++v)
        if (v % 16 == 0 || v % 16 == 15 || v % 32 == 7) values.push_back(v);
    return values;
}

TEST(PaletteSearch, AnswersAsTheStepByStepSearchAtEveryCellBorder) {
    const std::vector<std::int32_t> values = probeValues();
    for (const NamedPalette& p : palettes()) {
        PaletteSearch search(p.palette.data());
        int wrong = 0;
        for (std::int32_t r : values)
            for (std::int32_t g : values)
                for (std::int32_t b : values)
                    if (search.nearest(r, g, b) != plain::nearestColor(p.palette.data(), r, g, b) && ++wrong <= 5)
                        ADD_FAILURE() << p.name << ": (" << r << ", " << g << ", " << b << ")";
        EXPECT_EQ(wrong, 0) << p.name;
    }
}

TEST(PaletteSearch, AnswersAsTheStepByStepSearchAnywhere) {
    for (const NamedPalette& p : palettes()) {
        PaletteSearch search(p.palette.data());
        std::mt19937 draw(99);
        int wrong = 0;
        for (int n = 0; n < 20000; ++n) {
            const std::int32_t r = draw() & 255, g = draw() & 255, b = draw() & 255;
            if (search.nearest(r, g, b) != plain::nearestColor(p.palette.data(), r, g, b) && ++wrong <= 5)
                ADD_FAILURE() << p.name << ": (" << r << ", " << g << ", " << b << ")";
        }
        EXPECT_EQ(wrong, 0) << p.name;
    }
}

// Each palette entry is its own nearest colour unless an earlier entry has the same colour.
TEST(PaletteSearch, FindsEachEntryOrItsFirstDuplicate) {
    for (const NamedPalette& p : palettes()) {
        PaletteSearch search(p.palette.data());
        for (int i = 0; i < 256; ++i) {
            const std::uint8_t* colour = &p.palette[3 * i];
            int first = 0;
            while (p.palette[3 * first] != colour[0] || p.palette[3 * first + 1] != colour[1] || p.palette[3 * first + 2] != colour[2]) ++first;
            EXPECT_EQ(search.nearest(colour[0], colour[1], colour[2]), first) << p.name << ", entry " << i;
        }
    }
}

}  // namespace

namespace {

// An entry that can only tie, at its very nearest point of a cell, must still
// be searched there: (31, 31, 31) is as far from (0, 0, 0), the entry reaching
// the whole cell soonest, as from (62, 62, 62), which lies outside the cell
// and has the lower index.
TEST(PaletteSearch, KeepsAnEntryThatOnlyTiesAtACellCorner) {
    struct Case {
        test_palettes::Rgb lower, higher;  // at indices 5 and 200; every other entry white
        test_palettes::Rgb target;
    };
    const Case cases[] = {
        {{62, 62, 62}, {0, 0, 0}, {31, 31, 31}},
        {{62, 0, 0}, {0, 0, 0}, {31, 0, 0}},
        {{0, 0, 0}, {62, 62, 62}, {31, 31, 31}},
        {{32, 32, 32}, {0, 0, 0}, {16, 16, 16}},
        {{96, 96, 96}, {32, 32, 32}, {64, 64, 64}},
    };
    for (const Case& c : cases) {
        Palette palette = test_palettes::filled({255, 255, 255});
        test_palettes::put(palette, 5, c.lower);
        test_palettes::put(palette, 200, c.higher);
        PaletteSearch search(palette.data());
        EXPECT_EQ(search.nearest(c.target.r, c.target.g, c.target.b), 5)
            << "(" << int(c.target.r) << ", " << int(c.target.g) << ", " << int(c.target.b) << ")";
    }
}

}  // namespace
