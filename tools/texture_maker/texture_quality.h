#pragma once
// How well a palette texture serves the lit column, in mean RGB distances
// (Euclidean, in 8-bit levels).
#include <cstdint>

#include "shade_palette.h"

// Over every texel and every light level 0 .. 255 through the light ramp:
// the colour the shading asks for against the palette colour the shade table gives.
double shadeError(const IndexedTexture& texture);

// The scaled picture (8-bit sRGB, 3 bytes a texel) against its texture.
double imageError(const std::uint8_t* srgb, const IndexedTexture& texture);
