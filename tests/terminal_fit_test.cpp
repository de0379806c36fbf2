#include "platform/terminal/terminal_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

TEST(TerminalFit, LargestCentredFourByThree) {
    struct Case {
        int columns, rows;
        int left, top, width, height;
    } cases[] = {
        {200, 60, 20, 0, 160, 120},  // wide: the height is the limit
        {160, 60, 0, 0, 160, 120},   // exactly 4:3
        {161, 60, 0, 0, 160, 120},   // one spare column: centred by rounding down
        {80, 24, 8, 0, 64, 48},
        {80, 60, 0, 30, 80, 60},     // tall: the width is the limit
        {100, 20, 23, 0, 53, 40},    // 40 x 4/3 = 53.3
        {81, 100, 0, 69, 81, 61},    // 81 x 3/4 = 60.75
        {1, 1, 0, 0, 1, 1},
        {0, 0, 0, 0, 1, 1},          // a terminal that gives no size still gets a cell
    };
    for (const Case& c : cases) {
        const pc::TerminalFit fit = pc::fitTerminal(c.columns, c.rows);
        EXPECT_EQ(fit.left, c.left) << c.columns << "x" << c.rows;
        EXPECT_EQ(fit.top, c.top) << c.columns << "x" << c.rows;
        EXPECT_EQ(fit.width, c.width) << c.columns << "x" << c.rows;
        EXPECT_EQ(fit.height, c.height) << c.columns << "x" << c.rows;
    }
}

TEST(TerminalFit, AlwaysInsideTheTerminalAndCloseToFourByThree) {
    for (int columns = 1; columns <= 400; columns += 7)
        for (int rows = 1; rows <= 150; rows += 3) {
            const pc::TerminalFit fit = pc::fitTerminal(columns, rows);
            ASSERT_LE(fit.left + fit.width, columns);
            ASSERT_LE(fit.top + fit.height, 2 * rows);
            ASSERT_TRUE(fit.width == columns || fit.height == 2 * rows) << columns << "x" << rows;
            // Within one cell or half-row of 4:3.
            ASSERT_LE(std::abs(fit.width * 3 - fit.height * 4), 4) << columns << "x" << rows;
        }
}

// Cells of a known size: 4:3 in the terminal's pixels, whatever the cell's shape.
TEST(TerminalFit, FourByThreeInPixelsForTheCellsSize) {
    struct Case {
        int columns, rows, cellWidth, cellHeight;
        int left, top, width, height;
    } cases[] = {
        {100, 40, 9, 15, 5, 0, 89, 80},     // xterm, 9 x 15: 801 x 600 pixels (the 1:2 guess: 100 x 75)
        {80, 24, 10, 19, 9, 0, 61, 48},     // mlterm, 10 x 19: 610 x 456 (the guess: 64 columns)
        {71, 22, 9, 18, 6, 0, 59, 44},      // kitty, 9 x 18: the guess holds
        {80, 60, 8, 16, 0, 30, 80, 60},     // the width is the limit
        {200, 30, 7, 20, 43, 0, 114, 60},   // tall narrow cells: 798 x 600
        {40, 100, 12, 12, 0, 70, 40, 60},   // square cells: 480 x 360
        {100, 40, 0, 0, 0, 2, 100, 75},     // unknown: the 1:2 guess
    };
    for (const Case& c : cases) {
        const pc::TerminalFit fit = pc::fitTerminal(c.columns, c.rows, c.cellWidth, c.cellHeight);
        const std::string what = std::to_string(c.columns) + "x" + std::to_string(c.rows) + " of " +
                                 std::to_string(c.cellWidth) + "x" + std::to_string(c.cellHeight);
        EXPECT_EQ(fit.left, c.left) << what;
        EXPECT_EQ(fit.top, c.top) << what;
        EXPECT_EQ(fit.width, c.width) << what;
        EXPECT_EQ(fit.height, c.height) << what;
    }
    for (int cellWidth = 5; cellWidth <= 16; cellWidth += 3)
        for (int cellHeight = 9; cellHeight <= 32; cellHeight += 5)
            for (int columns = 1; columns <= 300; columns += 13)
                for (int rows = 1; rows <= 100; rows += 7) {
                    const pc::TerminalFit fit = pc::fitTerminal(columns, rows, cellWidth, cellHeight);
                    ASSERT_LE(fit.left + fit.width, columns);
                    ASSERT_LE(fit.top + fit.height, 2 * rows);
                    ASSERT_TRUE(fit.width == columns || fit.height == 2 * rows);
                    // Within one cell across or one half-row down of 4:3 in pixels.
                    const double across = fit.width * cellWidth, down = fit.height * cellHeight / 2.0;
                    ASSERT_LE(std::abs(across - down * 4 / 3), std::max(cellWidth, cellHeight * 2 / 3) + 1e-9)
                        << columns << "x" << rows << " of " << cellWidth << "x" << cellHeight;
                }
}

TEST(TerminalFit, SamplesTheNearestPixelInsideOnly) {
    const pc::TerminalFit fit = pc::fitTerminal(200, 60);  // 160 x 120 from column 20
    struct Case {
        int x, column;
    } columns[] = {{19, -1}, {20, 1}, {21, 3}, {179, 319}, {180, -1}, {-5, -1}};
    for (const Case& c : columns) EXPECT_EQ(pc::pictureColumnAt(fit, c.x), c.column) << c.x;
    struct RowCase {
        int y, row;
    } rows[] = {{0, 0}, {1, 2}, {5, 9}, {6, 10}, {119, 199}, {120, -1}};
    for (const RowCase& c : rows) EXPECT_EQ(pc::pictureRowAt(fit, c.y), c.row) << c.y;
}

TEST(TerminalFit, UpscaleRepeatsEveryPixelEvenly) {
    // 640 cells across: each pixel exactly twice; 600 half-rows: each row three times.
    const pc::TerminalFit fit{640, 300, 0, 0, 640, 600};
    for (int x = 0; x < 640; ++x) ASSERT_EQ(pc::pictureColumnAt(fit, x), x / 2);
    for (int y = 0; y < 600; ++y) ASSERT_EQ(pc::pictureRowAt(fit, y), y / 3);
}

}  // namespace
