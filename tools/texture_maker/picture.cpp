#include "picture.h"

#include <cmath>

// The sRGB transfer curve: a short straight piece near black, then a power of 2.4.
float linearFromSrgb(float encoded) {
    return encoded <= 0.04045f ? encoded / 12.92f : std::pow((encoded + 0.055f) / 1.055f, 2.4f);
}

float srgbFromLinear(float linear) {
    if (linear <= 0.0f) return 0.0f;
    if (linear >= 1.0f) return 1.0f;
    return linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
}

std::vector<std::uint8_t> srgbBytes(const LinearPicture& picture) {
    std::vector<std::uint8_t> bytes(picture.rgb.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(std::lround(srgbFromLinear(picture.rgb[i]) * 255.0f));
    }
    return bytes;
}
