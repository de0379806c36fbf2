#include "platform/terminal/pixel_box.h"

#include <algorithm>

#include "platform/presenter.h"

namespace pc {

PixelBox fitPixelBox(int windowWidth, int windowHeight, int maxScale, int extentWidth, int extentHeight) {
    windowWidth = std::max(windowWidth, 4);
    windowHeight = std::max(windowHeight, 3);
    // A centred box of w ends at (window + w) / 2, which must stay within the extent.
    const int widest = extentWidth > 0 ? std::min(windowWidth, 2 * extentWidth - windowWidth) : windowWidth;
    const int tallest = extentHeight > 0 ? std::min(windowHeight, 2 * extentHeight - windowHeight) : windowHeight;
    // A window more than twice the extent leaves no room for a centred box
    // of 320 x 240: then centred in the part the images reach.
    if (widest < kPictureWidth || tallest < 240) {
        if (extentWidth > 0 && extentWidth < windowWidth) return fitPixelBox(extentWidth, std::min(windowHeight, extentHeight > 0 ? extentHeight : windowHeight), maxScale);
        if (extentHeight > 0 && extentHeight < windowHeight) return fitPixelBox(windowWidth, extentHeight, maxScale);
    }
    const int fitWidth = std::max(widest, 4), fitHeight = std::max(tallest, 3);
    int scale = std::min(fitWidth / kPictureWidth, fitHeight / 240);
    scale = std::min(scale, maxScale > 0 ? std::min(maxScale, kMostPixelScale) : kMostPixelScale);
    int width, height;
    if (scale > 0) {
        width = kPictureWidth * scale;
        height = 240 * scale;
    } else {
        width = std::min(fitWidth, fitHeight * 4 / 3);
        height = std::min(fitHeight, (width * 3 + 2) / 4);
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
