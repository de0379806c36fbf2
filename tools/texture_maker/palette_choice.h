#pragma once
// The palette that serves the lit column best while the picture itself stays
// nearly as close as the plain way keeps it.
//
// How much the picture's own pixels weigh against their shades is a
// trade-off: the more they weigh, the closer the texture keeps to the picture
// and the fewer colours go to the shades. Where it pays off best differs from
// picture to picture, so it is searched for each one: the lowest shade error
// whose image error stays within kImageBound of the plain way's (or within
// imageBoundFor() it, where that is needed for the shades). The best
// palette libimagequant gives is then refined on the shade error itself
// (palette_refine.h), searched the same way; one that misses the image bound
// narrowly is refined at once, which most often brings it within.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "shade_palette.h"

inline constexpr double kImageBound = 1.3;  // the image error at most this times the plain way's
inline constexpr double kShadeGoal = 0.6;   // what the search hopes for: the shade error this times the plain way's
// Where the plain way is all but exact (a smooth gradient), 1.3 times its
// image error leaves the search no room, and the shade error stays the plain
// way's. Where the best within that misses the shade goal, the bound is
// widened to the plain way's image error and this much more: a mean distance
// of 1.5 is below what anyone sees on a texture. It is not the bound for every
// picture, as it would be where it is more than 1.3 times: on a flat logo the
// texture would then show its dithering.
inline constexpr double kImageBoundFloor = 1.5;

// The bound a search that misses the shade goal is made again within.
inline double imageBoundFor(double plainImageError) {
    return std::max(kImageBound * plainImageError, plainImageError + kImageBoundFloor);
}

struct TextureFigures {
    double shadeError = 0, imageError = 0;            // of the texture chosen
    double plainShadeError = 0, plainImageError = 0;  // of the plain way's, from the same picture
    double imageBound = 0;                            // what the image error was held to (kImageBound or its floor)
    // The palette tried with the next lower shade error, which the image bound
    // refused; both figures negative where no lower one was found.
    double refusedShadeError = -1, refusedImageError = -1;
    bool plainWay = false;  // the texture is the plain way's own, as asked for
};

struct PaletteErrors {
    double shadeError = 0, imageError = 0;
};

// Of the palettes tried, the one the image bound refused with the next lower
// shade error than the chosen one's, which is what held the shade error
// back; nullptr where none had a lower one.
const PaletteErrors* nextRefused(const std::vector<PaletteErrors>& tried, const PaletteErrors& chosen, double bound);

// srgb: the 256 x 256 picture, 8-bit sRGB, 3 bytes a texel. From imageAlone
// it makes the plain way's texture. Returns an empty string on success,
// otherwise what failed.
std::string choosePalette(const std::uint8_t* srgb, PaletteFrom from, float dither, IndexedTexture& texture,
                          TextureFigures& figures);
