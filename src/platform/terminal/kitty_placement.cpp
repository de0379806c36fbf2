#include "platform/terminal/kitty_placement.h"

#include "platform/presenter.h"

namespace pc {
namespace {

// One axis: the box from `start`, `size` pixels, showing `picture` pixels;
// cells of `cell` pixels, `cells` of them in the window.
KittyAxis axis(int start, int size, int picture, int cell, int cells, bool enlarges) {
    const KittyAxis own{start / cell, start % cell, 0, size, size};
    if (!enlarges) return own;
    // The first cell edge at or after the box's far edge from which the
    // image, stretched there, has a whole number of pixels at the box's ratio.
    for (int edge = (start + size + cell - 1) / cell * cell; edge <= cells * cell; edge += cell) {
        const long stretched = static_cast<long>(edge - start) * picture;
        if (stretched % size == 0)
            return {start / cell, start % cell, edge / cell - start / cell, static_cast<int>(stretched / size), picture};
    }
    return own;
}

}  // namespace

KittyPlacement kittyPlacement(const PixelBox& box, CellSize cell, int columns, int rows) {
    const bool enlarges = box.scale > 0;
    return {axis(box.left, box.width, kPictureWidth, cell.width, columns, enlarges),
            axis(box.top, box.height, kPictureHeight, cell.height, rows, enlarges)};
}

}  // namespace pc
