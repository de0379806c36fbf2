#pragma once
// How the box goes to kitty: an image placed at a cell, a pixel offset into
// it, and either shown at its own size or stretched by kitty over whole
// cells. kitty stretches nearest-neighbour, sampling each screen pixel's
// centre, which is how the box samples the picture: so along an axis where
// the box's far edge plus some black runs to a cell's edge, at a ratio that
// leaves the picture's pixels where the box has them, the image carries the
// picture's own 320 columns (or 200 rows) and kitty does the stretching.
// Elsewhere the image is the box's pixels, enlarged here. Only boxes that
// enlarge the picture: there no screen pixel's centre falls on the edge
// between two picture pixels, where float arithmetic could go either way.
#include "platform/terminal/pixel_box.h"
#include "platform/terminal/terminal_probe.h"

namespace pc {

struct KittyAxis {
    int cell;      // the cell the image starts in
    int offset;    // pixels into that cell
    int cells;     // the cells kitty stretches it over, 0: its own size
    int pixels;    // the image's size: the box's, or the picture's and black after it
    int shown;     // of which the picture's: the box's (cells 0) or the picture's
};

struct KittyPlacement {
    KittyAxis across, down;
};

KittyPlacement kittyPlacement(const PixelBox& box, CellSize cell, int columns, int rows);

}  // namespace pc
