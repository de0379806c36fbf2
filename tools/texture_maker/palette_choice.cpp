#include "palette_choice.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "palette_refine.h"
#include "texture_quality.h"

namespace {

// The trade-off's points, each list from the most weight on the shades to the
// least. First the picture's pixels weigh from one to 16384 light levels
// against their shades' 254, four times as much from point to point (the
// refinement below makes up for the coarse steps). A picture of few
// colours, which the plain way shows almost exactly, keeps its image error in
// bound only when its own colours are chosen first and kept: the second list
// keeps more and more.
constexpr PaletteSplit kWeighed[] = {{0, 1}, {0, 4}, {0, 16}, {0, 64}, {0, 256}, {0, 1024}, {0, 4096}, {0, 16384}};
// The first four weights are tried in turn (see firstWithinBound).
constexpr std::size_t kWeighedInTurn = 4;
constexpr PaletteSplit kKept[] = {{128, 1}, {160, 1}, {192, 1}, {208, 1}, {224, 1}, {240, 1}};

// Then the best of those palettes is refined on the shade error itself, the
// texels weighing from 4 to 4096 light levels against their shades' 256,
// doubling from point to point: a refinement costs a remap, a fraction of
// what a palette from libimagequant costs.
constexpr std::uint32_t kRefinedWeights[] = {4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096};

struct Tried {
    IndexedTexture texture;
    double shadeError = 0, imageError = 0;
};

class Search {
public:
    Search(const std::uint8_t* srgb, double bound) : srgb(srgb), bound(bound) {}

    // Makes a texture with make(tried.texture) and measures it.
    template <typename Make>
    std::string measure(Make make, Tried& tried) const {
        if (std::string why = make(tried.texture); !why.empty()) return why;
        tried.shadeError = shadeError(tried.texture);
        tried.imageError = imageError(srgb, tried.texture);
        return {};
    }

    // The first of n points within the bound, on the grounds that the image
    // error falls from point to point; make(i, texture) makes point i, and
    // every point tried is kept. Returns false where none is within the
    // bound. The first `stepped` points are tried in turn, then the rest by
    // halving: a picture of many colours, the slowest to quantise, is nearly
    // always within the bound among the first few already.
    template <typename Make>
    bool firstWithinBound(std::size_t n, std::size_t stepped, Make make, std::string& why) {
        auto within = [&](std::size_t i) {
            tried.emplace_back();
            why = measure([&](IndexedTexture& texture) { return make(i, texture); }, tried.back());
            return why.empty() && tried.back().imageError <= bound;
        };
        std::size_t low = 0;
        for (; low < std::min(stepped, n) && why.empty(); ++low) {
            if (within(low)) return true;
        }
        std::size_t high = n;  // the first within the bound is in low .. high, n for none
        while (low < high && why.empty()) {
            const std::size_t middle = (low + high) / 2;
            if (within(middle)) high = middle;
            else low = middle + 1;
        }
        return why.empty() && high < n;
    }

    // The lowest shade error within the bound, which the plain way is, so one is always found.
    const Tried& best() const {
        const Tried* found = nullptr;
        for (const Tried& t : tried) {
            if (t.imageError <= bound && (!found || t.shadeError < found->shadeError)) found = &t;
        }
        return *found;
    }

    std::vector<Tried> tried;

private:
    const std::uint8_t* srgb;
    double bound;
};

}  // namespace

std::string choosePalette(const std::uint8_t* srgb, PaletteFrom from, float dither, IndexedTexture& texture,
                          TextureFigures& figures) {
    Tried plain;
    const PaletteColours plainColours = paletteColours(srgb, PaletteFrom::imageAlone);
    if (std::string why = Search(srgb, 0).measure(
            [&](IndexedTexture& t) { return quantiseTexture(srgb, plainColours, {}, dither, t); }, plain);
        !why.empty())
        return why;
    figures = {plain.shadeError, plain.imageError, plain.shadeError, plain.imageError};
    if (from == PaletteFrom::imageAlone) {
        figures.plainWay = true;
        texture = std::move(plain.texture);
        return {};
    }

    Search search(srgb, kImageBound * plain.imageError);
    search.tried.push_back(std::move(plain));
    const PaletteColours colours = paletteColours(srgb, PaletteFrom::shades);
    auto quantised = [&](const auto& list) {
        return [&](std::size_t i, IndexedTexture& t) { return quantiseTexture(srgb, colours, list[i], dither, t); };
    };
    std::string why;
    if (!search.firstWithinBound(std::size(kWeighed), kWeighedInTurn, quantised(kWeighed), why) && why.empty())
        search.firstWithinBound(std::size(kKept), 1, quantised(kKept), why);
    if (!why.empty()) return why;

    const IndexedTexture start = search.best().texture;
    auto refined = [&](std::size_t i, IndexedTexture& t) {
        t = start;
        refinePalette(srgb, kRefinedWeights[i], t);
        return remapToPalette(srgb, dither, t);
    };
    if (search.firstWithinBound(std::size(kRefinedWeights), 0, refined, why); !why.empty()) return why;

    const Tried& best = search.best();
    for (const Tried& t : search.tried) {
        if (t.imageError > kImageBound * figures.plainImageError && t.shadeError < best.shadeError &&
            t.shadeError > figures.refusedShadeError) {
            figures.refusedShadeError = t.shadeError;
            figures.refusedImageError = t.imageError;
        }
    }
    figures.shadeError = best.shadeError;
    figures.imageError = best.imageError;
    texture = best.texture;
    return {};
}
