#include "palette_choice.h"

#include <iterator>
#include <vector>

#include "texture_quality.h"

namespace {

// The trade-off's points, each list from the most weight on the shades to the
// least. First the picture's pixels weigh from one to 16384 light levels
// against their shades' 254, doubling from point to point. A picture of few colours, which the plain way
// shows almost exactly, keeps its image error in bound only when its own
// colours are chosen first and kept: the second list keeps more and more.
constexpr PaletteSplit kWeighed[] = {{0, 1},    {0, 2},    {0, 4},    {0, 8},    {0, 16},
                                     {0, 32},   {0, 64},   {0, 128},  {0, 256},  {0, 512},
                                     {0, 1024}, {0, 2048}, {0, 4096}, {0, 8192}, {0, 16384}};
constexpr PaletteSplit kKept[] = {{128, 1}, {160, 1}, {192, 1}, {208, 1}, {224, 1}, {240, 1}};

struct Tried {
    IndexedTexture texture;
    double shadeError, imageError;
};

class Search {
public:
    Search(const std::uint8_t* srgb, float dither) : srgb(srgb), dither(dither) {}

    std::string measure(const PaletteColours& colours, const PaletteSplit& split, Tried& tried) const {
        if (std::string why = quantiseTexture(srgb, colours, split, dither, tried.texture); !why.empty()) return why;
        tried.shadeError = shadeError(tried.texture);
        tried.imageError = imageError(srgb, tried.texture);
        return {};
    }

    // The first point of the list within the bound, found by halving on the
    // grounds that the image error falls along the list; every point tried
    // is kept. Returns false where no point of the list is within the bound.
    // The list's first point is tried first: a picture of many colours, the
    // slowest to quantise, is often within the bound there already.
    template <std::size_t n>
    bool firstWithinBound(const PaletteColours& colours, const PaletteSplit (&list)[n], double bound, std::string& why) {
        auto within = [&](std::size_t i) {
            tried.emplace_back();
            why = measure(colours, list[i], tried.back());
            return why.empty() && tried.back().imageError <= bound;
        };
        if (within(0)) return true;
        std::size_t low = 1, high = n;  // the first within the bound is in low .. high, n for none
        while (low < high && why.empty()) {
            const std::size_t middle = (low + high) / 2;
            if (within(middle)) high = middle;
            else low = middle + 1;
        }
        return why.empty() && high < n;
    }

    std::vector<Tried> tried;

private:
    const std::uint8_t* srgb;
    float dither;
};

}  // namespace

std::string choosePalette(const std::uint8_t* srgb, PaletteFrom from, float dither, IndexedTexture& texture,
                          TextureFigures& figures) {
    Search search(srgb, dither);
    Tried plain;
    if (std::string why = search.measure(paletteColours(srgb, PaletteFrom::imageAlone), {}, plain); !why.empty())
        return why;
    figures = {plain.shadeError, plain.imageError, plain.shadeError, plain.imageError};
    if (from == PaletteFrom::imageAlone) {
        figures.plainWay = true;
        texture = std::move(plain.texture);
        return {};
    }

    const PaletteColours colours = paletteColours(srgb, PaletteFrom::shades);
    const double bound = kImageBound * plain.imageError;
    std::string why;
    if (!search.firstWithinBound(colours, kWeighed, bound, why) && why.empty())
        search.firstWithinBound(colours, kKept, bound, why);
    if (!why.empty()) return why;

    // The lowest shade error within the bound; the plain way itself is, so one is always found.
    search.tried.push_back(std::move(plain));
    Tried* best = nullptr;
    for (Tried& t : search.tried) {
        if (t.imageError <= bound && (!best || t.shadeError < best->shadeError)) best = &t;
    }
    for (const Tried& t : search.tried) {
        if (t.imageError > bound && t.shadeError < best->shadeError && t.shadeError > figures.refusedShadeError) {
            figures.refusedShadeError = t.shadeError;
            figures.refusedImageError = t.imageError;
        }
    }
    figures.shadeError = best->shadeError;
    figures.imageError = best->imageError;
    texture = std::move(best->texture);
    return {};
}
