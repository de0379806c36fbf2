#pragma once
// A picture in linear light: red, green, blue as floats from 0 (black) to 1,
// row-major. Scaling and seam blending work here, where averaging colours
// averages light; the palette work takes the picture back to 8-bit sRGB.
#include <cstdint>
#include <vector>

struct LinearPicture {
    int width = 0;
    int height = 0;
    std::vector<float> rgb;  // width x height x 3
};

inline constexpr int kTextureSide = 256;
inline constexpr int kTexels = kTextureSide * kTextureSide;

float linearFromSrgb(float encoded);  // both 0 .. 1
float srgbFromLinear(float linear);

// 8-bit sRGB, width x height x 3, rounded to the nearest level.
std::vector<std::uint8_t> srgbBytes(const LinearPicture& picture);
