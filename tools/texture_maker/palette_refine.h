#pragma once
// Moves a palette's colours toward what the lit column asks of them.
//
// libimagequant chooses colours for the histogram it is given, by its own
// measure of distance, and the histogram holds the shades of the picture's
// pixels, not of the palette colours the texels end up with. The shade error
// is what the column shows: the shades of the texels' own palette colours,
// each found by nearest-colour search in plain RGB. So the palette is
// refined on that measure itself, as k-means does: every colour but black
// moves to the mean of the shades it is nearest to, weighted by how often
// the column asks for them, and of the texels it shows, each weighing
// pictureWeight light levels against its shades' 256.
#include <cstdint>

#include "shade_palette.h"

void refinePalette(const std::uint8_t* srgb, std::uint32_t pictureWeight, IndexedTexture& texture);
