#include "platform/terminal/xterm_colours.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

int distance(pc::Rgb a, pc::Rgb b) {
    const int r = a.red - b.red, g = a.green - b.green, u = a.blue - b.blue;
    return r * r + g * g + u * u;
}

TEST(XtermColours, EntriesAreXtermsCubeAndGreyRamp) {
    struct Case {
        int index;
        int red, green, blue;
    } cases[] = {
        {16, 0, 0, 0},       {21, 0, 0, 255},      {46, 0, 255, 0},      {196, 255, 0, 0},
        {231, 255, 255, 255}, {67, 95, 135, 175}, {232, 8, 8, 8},        {244, 128, 128, 128},
        {255, 238, 238, 238}, {102, 135, 135, 135}, {208, 255, 135, 0},
    };
    for (const Case& c : cases) {
        const pc::Rgb rgb = pc::xtermColour(c.index);
        EXPECT_EQ(rgb.red, c.red) << c.index;
        EXPECT_EQ(rgb.green, c.green) << c.index;
        EXPECT_EQ(rgb.blue, c.blue) << c.index;
    }
}

TEST(XtermColours, NearestOfTable) {
    struct Case {
        std::uint8_t red, green, blue;
        int nearest;
    } cases[] = {
        {0, 0, 0, 16},          // black is the cube's corner, not theme colour 0
        {255, 255, 255, 231},   {255, 0, 0, 196},     {0, 255, 0, 46},   {0, 0, 255, 21},
        {95, 135, 175, 67},     // exactly a cube entry
        {128, 128, 128, 244},   // exactly a grey, between cube levels 95 and 135
        {8, 8, 8, 232},         {238, 238, 238, 255}, {100, 100, 100, 241},
        {47, 47, 47, 236},      // a dark grey: the ramp is far nearer than cube black
        {250, 250, 250, 231},   // above the ramp's top: the cube's white
        {255, 128, 0, 208},     {1, 2, 3, 16},        {200, 30, 90, 161},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pc::nearestXtermColour({c.red, c.green, c.blue}), c.nearest)
            << int(c.red) << "," << int(c.green) << "," << int(c.blue);
}

TEST(XtermColours, NoEntryIsNearerThanTheOneChosen) {
    for (int r = 0; r < 256; r += 6)
        for (int g = 0; g < 256; g += 5)
            for (int b = 0; b < 256; b += 7) {
                const pc::Rgb colour{std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)};
                const int chosen = pc::nearestXtermColour(colour);
                ASSERT_GE(chosen, 16);
                ASSERT_LE(chosen, 255);
                int best = INT_MAX;
                for (int i = 16; i < 256; ++i) best = std::min(best, distance(colour, pc::xtermColour(i)));
                ASSERT_EQ(distance(colour, pc::xtermColour(chosen)), best) << r << "," << g << "," << b;
            }
}

}  // namespace
