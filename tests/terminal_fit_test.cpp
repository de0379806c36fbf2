#include "platform/terminal/terminal_fit.h"

#include <gtest/gtest.h>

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
