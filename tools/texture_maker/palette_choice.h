#pragma once
// The palette that serves the lit column best while the picture itself stays
// nearly as close as the plain way keeps it.
//
// How much the picture's own pixels weigh against their shades is a
// trade-off: the more they weigh, the closer the texture keeps to the picture
// and the fewer colours go to the shades. Where it pays off best differs from
// picture to picture, so it is searched for each one: the lowest shade error
// whose image error stays within kImageBound of the plain way's. The best
// palette libimagequant gives is then refined on the shade error itself
// (palette_refine.h), searched the same way; one that misses the image bound
// narrowly is refined at once, which most often brings it within.
#include <cstdint>
#include <string>

#include "shade_palette.h"

inline constexpr double kImageBound = 1.3;  // the image error at most this times the plain way's
inline constexpr double kShadeGoal = 0.6;   // what the search hopes for: the shade error this times the plain way's

struct TextureFigures {
    double shadeError = 0, imageError = 0;            // of the texture chosen
    double plainShadeError = 0, plainImageError = 0;  // of the plain way's, from the same picture
    // The palette tried with the next lower shade error, which the image bound
    // refused; both figures negative where no lower one was found.
    double refusedShadeError = -1, refusedImageError = -1;
    bool plainWay = false;  // the texture is the plain way's own, as asked for
};

// srgb: the 256 x 256 picture, 8-bit sRGB, 3 bytes a texel. From imageAlone
// it makes the plain way's texture. Returns an empty string on success,
// otherwise what failed.
std::string choosePalette(const std::uint8_t* srgb, PaletteFrom from, float dither, IndexedTexture& texture,
                          TextureFigures& figures);
