#pragma once
// The texture's 256 colours, chosen by libimagequant, and the picture
// remapped to them with its dithering.
//
// The renderer never shows a texel's own colour alone: it darkens it to
// between a third and 359/360 of itself, or moves it up to 15/31 of the way
// to white, and finds each of those colours by nearest-colour search in this
// same palette. A palette made from the picture's colours alone serves the
// middle of the column and gives its dark and bright parts foreign hues. So
// the colours to quantise are the picture's own plus every shade of each
// pixel the column shows, each shade weighted by how many light levels the
// light ramp turns into it. How much the picture's own pixels weigh against
// those shades is a trade-off, chosen for each picture (palette_choice.h).
#include <cstdint>
#include <string>
#include <vector>

enum class PaletteFrom {
    shades,       // the picture's pixels and their shades on the lit column
    imageAlone,   // the picture's pixels only: the plain way, kept to compare with
};

struct IndexedTexture {
    std::uint8_t palette[768] = {};  // 256 x (red, green, blue); entry 0 is black, the cleared screen
    std::vector<std::uint8_t> indices;  // kTexels, row-major
};

struct WeightedColour {
    std::uint8_t red, green, blue;
    std::uint32_t count;
};

// What the palette is chosen from, gathered once for a picture: its distinct
// colours with their texel counts, and (from shades) the shades of them all,
// each weighted by texels times light levels.
struct PaletteColours {
    std::vector<WeightedColour> picture, shades;
};
// srgb: the 256 x 256 picture, 8-bit sRGB, 3 bytes a texel.
PaletteColours paletteColours(const std::uint8_t* srgb, PaletteFrom from);

// One point on the trade-off between the picture and the shades the column shows.
struct PaletteSplit {
    int keptColours = 0;             // the picture's own best colours, chosen first and kept as they are
    std::uint32_t imageWeight = 1;   // a picture pixel against its shades, which weigh 254 light levels
};

// The palette from the colours (the plain way where they hold no shades),
// and the picture remapped to it. dither: 0 (none) to 1 (full). Returns an
// empty string on success, otherwise what failed.
std::string quantiseTexture(const std::uint8_t* srgb, const PaletteColours& colours, const PaletteSplit& split,
                            float dither, IndexedTexture& texture);

// The picture remapped, dithered, to the texture's own palette, whose colours
// stay as they are (black first, as ever; the order of the rest may change).
std::string remapToPalette(const std::uint8_t* srgb, float dither, IndexedTexture& texture);

// How often each shade column (0 .. 255) is asked for: the number of light
// levels of the column's light range that the light ramp turns into it.
std::vector<std::uint32_t> shadeColumnWeights();

// The colour the shading asks for: palette colour `channel` in shade column s
// (the colour tables' own arithmetic).
std::int32_t shadedChannel(std::int32_t channel, std::int32_t s);
