#include "platform/terminal/cell_encoder.h"

#include <gtest/gtest.h>

#include <random>

#include "ansi_terminal.h"

namespace {

using pc::Cell;
using pc::CellGrid;
using pc::ColourDepth;

constexpr ColourDepth kDepths[] = {ColourDepth::trueColour, ColourDepth::xterm256};

CellGrid filled(int columns, int rows, Cell cell) {
    return {columns, rows, std::vector<Cell>(static_cast<std::size_t>(columns * rows), cell)};
}

pc::TerminalColour randomColour(std::mt19937& random, ColourDepth depth) {
    if (depth == ColourDepth::xterm256) return 16 + random() % 240;
    return random() % 0x1000000;
}

CellGrid randomGrid(int columns, int rows, ColourDepth depth, std::mt19937& random) {
    CellGrid grid = filled(columns, rows, {});
    for (Cell& c : grid.cells) c = {randomColour(random, depth), randomColour(random, depth)};
    return grid;
}

std::string encode(const CellGrid& shown, const CellGrid& next, ColourDepth depth) {
    std::string out;
    pc::encodeChanges(shown, next, depth, out);
    return out;
}

TEST(CellEncoder, UnchangedPictureWritesNothing) {
    std::mt19937 random(1);
    for (ColourDepth depth : kDepths) {
        const CellGrid grid = randomGrid(37, 11, depth, random);
        EXPECT_EQ(encode(grid, grid, depth), "");
    }
}

TEST(CellEncoder, OneChangedCellWritesOneCell) {
    const Cell black{0, 0}, red{0xFF0000, 0};
    struct Case {
        int x, y;
        const char* expected;
    } cases[] = {
        {0, 0, "\x1B[1H\x1B[38;2;255;0;0;48;2;0;0;0m\xE2\x96\x80"},
        {5, 2, "\x1B[3;6H\x1B[38;2;255;0;0;48;2;0;0;0m\xE2\x96\x80"},
        {9, 3, "\x1B[4;10H\x1B[38;2;255;0;0;48;2;0;0;0m\xE2\x96\x80"},  // the last cell of all
    };
    for (const Case& c : cases) {
        const CellGrid before = filled(10, 4, black);
        CellGrid after = before;
        after.cells[static_cast<std::size_t>(c.y * 10 + c.x)] = red;
        EXPECT_EQ(encode(before, after, ColourDepth::trueColour), c.expected) << c.x << "," << c.y;
    }
}

TEST(CellEncoder, ColourSetOnlyWhenItChangesAndCursorMovedOnlyOverGaps) {
    const Cell black{0, 0}, white{15 + 216, 15 + 216}, mixed{196, 21};
    CellGrid before = filled(20, 3, black), after = before;
    for (int x = 2; x < 8; ++x) after.cells[static_cast<std::size_t>(x)] = white;  // one run in row 0
    after.cells[10] = mixed;                                                      // a gap of two
    after.cells[11] = {196, 0};                                                   // only the background changes
    after.cells[2 * 20 + 19] = white;                                             // another row
    const std::string out = encode(before, after, ColourDepth::xterm256);
    // One-colour cells are half blocks in that colour on that colour.
    EXPECT_EQ(out,
              "\x1B[1;3H\x1B[38;5;231;48;5;231m\xE2\x96\x80\xE2\x96\x80\xE2\x96\x80\xE2\x96\x80\xE2\x96\x80"
              "\xE2\x96\x80\x1B[2C\x1B[38;5;196;48;5;21m\xE2\x96\x80\x1B[48;5;0m\xE2\x96\x80"
              "\x1B[3;20H\x1B[38;5;231;48;5;231m\xE2\x96\x80");
}

// After a cell of colours 1 above 2, each next cell is drawn with whichever of
// the upper and lower half needs the fewest colour changes; a cell of one
// colour has it as its background too (no seam where the glyph falls short).
TEST(CellEncoder, EachCellTakesTheGlyphThatNeedsFewestColourChanges) {
    struct Case {
        std::vector<Cell> next;
        const char* expected;  // what follows the first cell
    } cases[] = {
        {{{2, 1}}, "\xE2\x96\x84"},                        // the colours swapped: the lower half, no change
        {{{1, 1}}, "\x1B[48;5;1m\xE2\x96\x80"},           // one colour: the background set to it as well
        {{{2, 3}}, "\x1B[38;5;3m\xE2\x96\x84"},           // the background kept as the upper half
        {{{3, 2}}, "\x1B[38;5;3m\xE2\x96\x80"},           // the background kept as the lower half
        {{{3, 4}}, "\x1B[38;5;3;48;5;4m\xE2\x96\x80"},    // both change either way: the upper half
        {{{3, 1}}, "\x1B[48;5;3m\xE2\x96\x84"},           // the foreground kept as the lower half
        {{{2, 2}}, "\x1B[38;5;2m\xE2\x96\x80"},           // one change either way: the upper half first
        {{{2, 2}, {2, 2}}, "\x1B[38;5;2m\xE2\x96\x80\xE2\x96\x80"},  // and the same again: no change
        {{{3, 3}, {3, 2}}, "\x1B[38;5;3;48;5;3m\xE2\x96\x80\x1B[48;5;2m\xE2\x96\x80"},
    };
    const std::string first = "\x1B[1H\x1B[38;5;1;48;5;2m\xE2\x96\x80";
    for (const Case& c : cases) {
        CellGrid next{1 + static_cast<int>(c.next.size()), 1, {Cell{1, 2}}};
        next.cells.insert(next.cells.end(), c.next.begin(), c.next.end());
        EXPECT_EQ(encode(CellGrid::unknown(next.columns, 1), next, ColourDepth::xterm256), first + c.expected)
            << c.next[0].upper << " above " << c.next[0].lower << ", " << c.next.size() << " cells";
    }
}

TEST(CellEncoder, OutputParsedBackReproducesThePicture) {
    for (ColourDepth depth : kDepths) {
        std::mt19937 random(7);
        const int columns = 23, rows = 9;
        test::AnsiTerminal terminal(columns, rows, depth);
        CellGrid shown = CellGrid::unknown(columns, rows);
        for (int frame = 0; frame < 200; ++frame) {
            CellGrid next = frame == 0 ? randomGrid(columns, rows, depth, random) : shown;
            // Sparse changes, often at the ends of rows where the cursor waits to wrap.
            const int changes = frame % 5 == 0 ? 60 : static_cast<int>(random() % 8);
            for (int i = 0; i < changes; ++i) {
                const int x = random() % 3 == 0 ? (random() % 2 ? 0 : columns - 1) : random() % columns;
                const int y = random() % rows;
                Cell& cell = next.cells[static_cast<std::size_t>(y * columns + x)];
                const Cell before = cell;
                switch (random() % 4) {
                    case 0: cell = {randomColour(random, depth), randomColour(random, depth)}; break;
                    case 1: cell = {randomColour(random, depth), next.cells[0].lower}; break;
                    case 2: cell = {before.lower, before.upper}; break;  // swapped: may be the same again
                    default: cell.upper = cell.lower = randomColour(random, depth); break;
                }
            }
            terminal.feed(encode(shown, next, depth));
            ASSERT_EQ(terminal.fault, "") << "frame " << frame;
            ASSERT_EQ(terminal.wraps, 0) << "frame " << frame;
            ASSERT_EQ(terminal.seams, 0) << "frame " << frame;
            ASSERT_TRUE(terminal.matches(next)) << "frame " << frame;
            shown = next;
        }
    }
}

TEST(CellEncoder, FullPictureSizes) {
    // What one full redraw of a 200 x 60 terminal costs: every cell a new
    // colour pair (the worst case) and every cell the same (a black picture).
    std::mt19937 random(3);
    for (ColourDepth depth : kDepths) {
        const CellGrid unknown = CellGrid::unknown(200, 60);
        const std::size_t busy = encode(unknown, randomGrid(200, 60, depth, random), depth).size();
        const std::size_t plain = encode(unknown, filled(200, 60, {16, 16}), depth).size();
        EXPECT_LT(busy, depth == ColourDepth::trueColour ? 500000u : 300000u);
        EXPECT_LT(plain, 200u * 60u * 3u + 60u * 10u + 40u);
        RecordProperty(depth == ColourDepth::trueColour ? "true_colour_busy_bytes" : "xterm256_busy_bytes",
                       std::to_string(busy));
    }
}

}  // namespace
