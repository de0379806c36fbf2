#include "rgba_picture.h"

#include <cstddef>

LinearPicture linearFromRgba(const std::uint8_t* rgba, int width, int height) {
    LinearPicture picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    float curve[256];  // the sRGB curve at every level
    for (int level = 0; level < 256; ++level) curve[level] = linearFromSrgb(level / 255.0f);
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    for (std::size_t p = 0; p < pixels; ++p) {
        const float alpha = rgba[4 * p + 3] / 255.0f;  // coverage of the black behind
        for (int c = 0; c < 3; ++c) picture.rgb[3 * p + c] = curve[rgba[4 * p + c]] * alpha;
    }
    return picture;
}
