#include "platform/terminal/kitty_placement.h"

#include <gtest/gtest.h>

#include <tuple>

#include "platform/presenter.h"

namespace {

// What a user sees where kitty stretches an axis: every screen pixel of the
// box shows the picture pixel under its centre, as the box samples it, and
// the rest of the stretched image is black beyond the box.
void expectStretchedAsTheBox(const pc::KittyAxis& axis, int start, int size, int picture, int cell) {
    const int from = axis.cell * cell + axis.offset, to = (axis.cell + axis.cells) * cell;
    ASSERT_EQ(from, start);
    ASSERT_GE(to, start + size);
    for (int p = 0; p < to - from; ++p) {
        const long texel = (2L * p + 1) * axis.pixels / (2L * (to - from));  // kitty's nearest sample
        const long boxSample = p < size ? (2L * p + 1) * picture / (2L * size) : -1;
        if (p < size) ASSERT_EQ(texel, boxSample) << "screen pixel " << p;
        else ASSERT_GE(texel, axis.shown) << "screen pixel " << p << " beyond the box is not black";
    }
}

TEST(KittyPlacement, KittyStretchesOnlyWhereItComesOutAsTheBox) {
    struct Case {
        const char* what;
        pc::PixelBox box;
        pc::CellSize cell;
        int columns, rows;
        bool across, down;  // stretched by kitty
    };
    const Case cases[] = {
        // 999 x 756 of 9 x 18: the box's right edge is 7 pixels into a cell, and no cell edge is a
        // whole number of 3-pixel columns from its left; its bottom is a cell's edge.
        {"960 x 720 in 111 x 42 cells", {19, 18, 960, 720, 3}, {9, 18}, 111, 42, false, true},
        // 675 x 500 of 9 x 20: the right edge on a cell's; no row edge fits 200 rows at 2.4 pixels.
        {"640 x 480 in 75 x 25 cells", {17, 10, 640, 480, 2}, {9, 20}, 75, 25, true, false},
        {"the box on cell edges", {0, 0, 640, 480, 2}, {10, 20}, 64, 24, true, true},
        // Shrunk: a screen pixel's centre can fall on the edge between two picture pixels.
        {"a box smaller than the picture", {0, 0, 160, 120, 0}, {8, 12}, 20, 10, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const pc::KittyPlacement place = pc::kittyPlacement(c.box, c.cell, c.columns, c.rows);
        EXPECT_EQ(place.across.cells > 0, c.across);
        EXPECT_EQ(place.down.cells > 0, c.down);
        for (const auto& [axis, start, size, picture, cell, cells] :
             {std::tuple{place.across, c.box.left, c.box.width, pc::kPictureWidth, c.cell.width, c.columns},
              std::tuple{place.down, c.box.top, c.box.height, pc::kPictureHeight, c.cell.height, c.rows}}) {
            if (axis.cells > 0) {
                EXPECT_EQ(axis.shown, picture);
                EXPECT_LE(axis.cell + axis.cells, cells) << "stretched beyond the window";
                expectStretchedAsTheBox(axis, start, size, picture, cell);
            } else {
                EXPECT_EQ(axis.cell * cell + axis.offset, start);
                EXPECT_EQ(axis.pixels, size);
                EXPECT_EQ(axis.shown, size);
            }
        }
    }
}

}  // namespace
