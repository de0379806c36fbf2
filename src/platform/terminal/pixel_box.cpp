#include "platform/terminal/pixel_box.h"

#include <algorithm>

#include "platform/presenter.h"

namespace pc {

PixelBox fitPixelBox(int windowWidth, int windowHeight, int maxScale) {
    windowWidth = std::max(windowWidth, 4);
    windowHeight = std::max(windowHeight, 3);
    int scale = std::min(windowWidth / kPictureWidth, windowHeight / 240);
    if (maxScale > 0) scale = std::min(scale, maxScale);
    int width, height;
    if (scale > 0) {
        width = kPictureWidth * scale;
        height = 240 * scale;
    } else {
        width = std::min(windowWidth, windowHeight * 4 / 3);
        height = std::min(windowHeight, (width * 3 + 2) / 4);
    }
    return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height, scale};
}

int boxPictureColumn(const PixelBox& box, int x) {
    return static_cast<int>((2LL * x + 1) * kPictureWidth / (2LL * box.width));
}

int boxPictureRow(const PixelBox& box, int y) {
    return static_cast<int>((2LL * y + 1) * kPictureHeight / (2LL * box.height));
}

}  // namespace pc
