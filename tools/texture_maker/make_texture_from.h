#pragma once
// The whole way from a picture to a texture: fit, seams, palette, remap.
#include <cstdint>
#include <string>
#include <vector>

#include "palette_choice.h"
#include "picture.h"
#include "shade_palette.h"
#include "texture_fit.h"

struct TextureRequest {
    Fit fit = Fit::cover;
    bool tile = false;  // blend the borders for the wrap
    float dither = 1.0f;
    PaletteFrom from = PaletteFrom::shades;
};

struct MadeTexture {
    std::vector<std::uint8_t> srgb;  // the scaled picture, 8-bit sRGB, 3 bytes a texel
    IndexedTexture texture;
    TextureFigures figures;  // its shade and image errors, and the plain way's
};

// Returns an empty string on success, otherwise what failed.
std::string makeTextureFrom(const LinearPicture& picture, const TextureRequest& request, MadeTexture& made);
