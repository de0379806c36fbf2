#include "platform/window/picture_fit.h"

#include <algorithm>

#include "platform/presenter.h"

namespace pc {
namespace {

// The smallest whole block that covers `place` picture pixels' worth, within the limit.
int blockSize(int place, int pictureSize, int maxTexture) {
    int block = std::max(1, (place + pictureSize - 1) / pictureSize);
    if (maxTexture > 0) block = std::min(block, std::max(1, maxTexture / pictureSize));
    return block;
}

}  // namespace

PictureFit fitPicture(int outputWidth, int outputHeight, int maxTextureWidth,
                      int maxTextureHeight) {
    const int w = std::max(0, outputWidth);
    const int h = std::max(0, outputHeight);
    PictureFit fit{};
    // Rounded to the nearest pixel; neither rounding can leave the window.
    if (w * 3 <= h * 4) {
        fit.width = w;
        fit.height = (w * 3 + 2) / 4;
    } else {
        fit.height = h;
        fit.width = (h * 4 + 1) / 3;
    }
    fit.x = (w - fit.width) / 2;
    fit.y = (h - fit.height) / 2;
    fit.blockWidth = blockSize(fit.width, kPictureWidth, maxTextureWidth);
    fit.blockHeight = blockSize(fit.height, kPictureHeight, maxTextureHeight);
    return fit;
}

}  // namespace pc
