#include "platform/terminal/terminal_cells.h"

#include <gtest/gtest.h>

#include <vector>

#include "picture_data.h"

namespace {

// Every pixel its own pattern of index; entry i is (i, 255 - i, i / 2).
PictureData pattern() {
    PictureData data;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) data.pixels[y * 320 + x] = static_cast<std::uint8_t>(x * 7 + y * 13);
    for (int i = 0; i < 256; ++i) {
        data.colours[3 * i] = static_cast<std::uint8_t>(i);
        data.colours[3 * i + 1] = static_cast<std::uint8_t>(255 - i);
        data.colours[3 * i + 2] = static_cast<std::uint8_t>(i / 2);
    }
    return data;
}

pc::TerminalColour colourOf(const PictureData& data, int x, int y, pc::ColourDepth depth) {
    const std::uint8_t* rgb = &data.colours[3 * data.pixels[y * 320 + x]];
    return pc::terminalColour(depth, rgb[0], rgb[1], rgb[2]);
}

TEST(TerminalCells, UpperPixelIsForegroundLowerIsBackground) {
    const PictureData data = pattern();
    const pc::TerminalFit oneToOne{320, 100, 0, 0, 320, 200};
    for (pc::ColourDepth depth : {pc::ColourDepth::trueColour, pc::ColourDepth::xterm256}) {
        pc::CellGrid cells;
        pc::pictureCells(data.picture(), oneToOne, depth, cells);
        ASSERT_EQ(cells.cells.size(), 320u * 100u);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 320; ++x) {
                const pc::Cell cell = cells.cells[static_cast<std::size_t>(y * 320 + x)];
                ASSERT_EQ(cell.upper, colourOf(data, x, 2 * y, depth)) << x << "," << y;
                ASSERT_EQ(cell.lower, colourOf(data, x, 2 * y + 1, depth)) << x << "," << y;
            }
    }
}

TEST(TerminalCells, BlackAroundThePictureAndHalfRowsSplitAcrossACell) {
    PictureData data = pattern();
    for (std::uint8_t& c : data.colours) c = 255;  // a white picture, to tell it from the border
    // 6 x 4 cells; the picture 4 cells wide from column 1 and 3 half-rows tall from half-row 3.
    const pc::TerminalFit fit{6, 4, 1, 3, 4, 3};
    pc::CellGrid cells;
    pc::pictureCells(data.picture(), fit, pc::ColourDepth::trueColour, cells);
    const pc::Cell none{0, 0}, lowerOnly{0, 0xFFFFFF}, both{0xFFFFFF, 0xFFFFFF};
    const pc::Cell expected[4][6] = {
        {none, none, none, none, none, none},
        {none, lowerOnly, lowerOnly, lowerOnly, lowerOnly, none},
        {none, both, both, both, both, none},
        {none, none, none, none, none, none},
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(cells.cells[static_cast<std::size_t>(y * 6 + x)], expected[y][x]) << x << "," << y;
}

TEST(TerminalCells, ColoursAsTheTerminalTakesThem) {
    EXPECT_EQ(pc::terminalColour(pc::ColourDepth::trueColour, 0x12, 0x34, 0x56), 0x123456u);
    EXPECT_EQ(pc::terminalColour(pc::ColourDepth::xterm256, 255, 0, 0), 196u);
    EXPECT_EQ(pc::terminalColour(pc::ColourDepth::xterm256, 0, 0, 0), 16u);
}

}  // namespace
