// Whatever size a terminal claims, the drawings are sized from one held to
// what the picture can use, and a cell's size follows the real size.
#include "platform/terminal/terminal_geometry.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/terminal/pixel_box.h"

namespace {

TEST(TerminalGeometry, SizesHeldToWhatThePictureCanUse) {
    pc::TerminalAnswers huge;
    huge.cellWidth = huge.cellHeight = 1000000;  // what the answer's numbers are held to
    struct Case {
        const char* what;
        pc::TerminalSize size;
        const pc::TerminalAnswers& answers;
        int columns, rows, cellWidth, cellHeight;
    } cases[] = {
        {"xterm, 100 x 40 cells of 9 x 15", {100, 40, 904, 604}, {}, 100, 40, 9, 15},
        {"a huge cell answered, no pixels", {80, 24, 0, 0}, huge, 80, 24, 204, 682},
        {"1 x 1 cells of 65535 x 65535 pixels", {1, 1, 65535, 65535}, {}, 1, 1, 1024, 1024},
        {"65535 x 65535 cells of 1 pixel", {65535, 65535, 65535, 65535}, {}, 1024, 512, 1, 1},
        {"65535 x 65535 cells, no pixels", {65535, 65535, 0, 0}, {}, 1024, 512, 0, 0},
    };
    for (const Case& c : cases) {
        const pc::CellSize said = pc::cellSizeFrom(c.size.columns, c.size.rows, c.size.pixelWidth, c.size.pixelHeight, c.answers);
        const pc::TerminalGeometry g = pc::terminalGeometry(c.size, said);
        EXPECT_EQ(g.columns, c.columns) << c.what;
        EXPECT_EQ(g.rows, c.rows) << c.what;
        EXPECT_EQ(g.cell.width, c.cellWidth) << c.what;
        EXPECT_EQ(g.cell.height, c.cellHeight) << c.what;
        EXPECT_LE(static_cast<long long>(g.columns) * g.cell.width, pc::kMostWindowPixels) << c.what;
        EXPECT_LE(static_cast<long long>(g.rows) * g.cell.height, pc::kMostWindowPixels) << c.what;
    }
}

TEST(PixelBox, NoLargerThanItsMostScale) {
    const pc::PixelBox box = pc::fitPixelBox(pc::kMostWindowPixels, pc::kMostWindowPixels, 0);
    EXPECT_EQ(box.scale, pc::kMostPixelScale);
    EXPECT_EQ(box.width, 320 * pc::kMostPixelScale);
    EXPECT_EQ(box.left, (pc::kMostWindowPixels - box.width) / 2);  // still centred in the window
}

}  // namespace
