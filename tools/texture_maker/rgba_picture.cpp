#include "rgba_picture.h"

#include <cstddef>

#include "picture_reduction.h"

LinearPicture linearFromRgba(const std::uint8_t* rgba, int width, int height, Fit fit) {
    ReducingPicture picture(width, height, fit);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) picture.addRow(y, 0, 1, rgba + y * row, width, 4);
    return picture.finish();
}
