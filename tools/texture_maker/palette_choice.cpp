#include "palette_choice.h"

#include <iterator>
#include <vector>

#include "bound_search.h"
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
constexpr PaletteSplit kKept[] = {{128, 1}, {160, 1}, {192, 1}, {208, 1}, {224, 1}, {240, 1}};

// Then the best of those palettes is refined on the shade error itself, the
// texels weighing from 4 to 4096 light levels against their shades' 256,
// doubling from point to point: a refinement costs a remap, a fraction of
// what a palette from libimagequant costs.
constexpr std::uint32_t kRefinedWeights[] = {4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096};

// Up to four weights are tried in turn (bound_search.h) while each palette's
// image error is at most a quarter above the bound: a picture of many colours
// misses it by a few percent at the first and meets it within the next few,
// one of few colours misses by half or more and meets it only at a weight of
// a thousand or more. The refinement's weights are searched by halving: the
// first has never been within the bound.
constexpr std::size_t kWeighedInTurn = 4, kRefinedInTurn = 0;
constexpr double kNearBound = 1.25;

// A palette whose image error is at most this much above the bound is near
// enough to be refined before the search goes on: the refinement, which draws
// the colours toward the texels they show, most often brings it within.
constexpr double kNearMiss = 1.02;

struct Tried {
    IndexedTexture texture;
    double shadeError = 0, imageError = 0;
};

class Search {
public:
    Search(const std::uint8_t* srgb, double bound) : srgb(srgb), bound_(bound) {}
    double bound() const { return bound_; }

    // Makes a texture with make(tried.texture) and measures it.
    template <typename Make>
    std::string measure(Make make, Tried& tried) const {
        if (std::string why = make(tried.texture); !why.empty()) return why;
        tried.shadeError = shadeError(tried.texture);
        tried.imageError = imageError(srgb, tried.texture);
        return {};
    }

    // Searches n points for the first within the bound (bound_search.h);
    // make(i, texture) makes point i, and every point tried is kept. A point
    // that misses the bound goes to enough(tried), which may end the search
    // there; at most inTurn are tried in turn.
    template <typename Make, typename Enough>
    Verdict search(std::size_t n, std::size_t inTurn, Make make, Enough enough, std::string& why) {
        return firstWithinBound(n, inTurn, [&](std::size_t i) {
            tried.emplace_back();
            why = measure([&](IndexedTexture& texture) { return make(i, texture); }, tried.back());
            if (!why.empty()) return Verdict::failed;
            if (within(tried.back())) return Verdict::within;
            // enough() may try more points of its own: what is judged here is point i.
            const double imageError = tried.back().imageError;
            const bool ended = enough(tried.back());
            if (!why.empty()) return Verdict::failed;
            if (ended) return Verdict::ended;
            return imageError <= kNearBound * bound_ ? Verdict::near : Verdict::outside;
        });
    }
    template <typename Make>
    Verdict search(std::size_t n, std::size_t inTurn, Make make, std::string& why) {
        return search(n, inTurn, make, [](const Tried&) { return false; }, why);
    }

    bool within(const Tried& t) const { return t.imageError <= bound_; }
    bool near(const Tried& t) const { return t.imageError <= kNearMiss * bound_; }
    bool anyWithinBoundFrom(std::size_t first) const {
        for (std::size_t i = first; i < tried.size(); ++i) {
            if (within(tried[i])) return true;
        }
        return false;
    }

    // The lowest shade error within the bound, which the plain way is, so one is always found.
    const Tried& best() const {
        const Tried* found = nullptr;
        for (const Tried& t : tried) {
            if (within(t) && (!found || t.shadeError < found->shadeError)) found = &t;
        }
        return *found;
    }

    std::vector<Tried> tried;

private:
    const std::uint8_t* srgb;
    double bound_;
};

// The search itself, within the search's bound: the weights, then the kept
// colours where no weight comes within; the best palette refined on the
// shade error. Returns what failed, if anything did.
std::string searchPalettes(const std::uint8_t* srgb, const PaletteColours& colours, float dither, Search& search) {
    auto quantised = [&](const auto& list) {
        return [&](std::size_t i, IndexedTexture& t) { return quantiseTexture(srgb, colours, list[i], dither, t); };
    };
    std::string why;
    // Refines a palette on the shade error, searching the texels' weight;
    // returns whether a refinement came within the bound.
    auto refineFrom = [&](const IndexedTexture& from) {
        const IndexedTexture start = from;  // before the search adds to what it has tried
        auto refined = [&](std::size_t i, IndexedTexture& t) {
            t = start;
            refinePalette(srgb, kRefinedWeights[i], t);
            return remapToPalette(srgb, dither, t);
        };
        const std::size_t first = search.tried.size();
        return search.search(std::size(kRefinedWeights), kRefinedInTurn, refined, why) != Verdict::failed &&
               search.anyWithinBoundFrom(first);
    };
    // A palette that misses the image bound narrowly is refined at once, which
    // saves the palettes still to try where a refinement comes within it.
    bool refinedEarly = false;
    auto refinedNearMiss = [&](const Tried& t) { return refinedEarly = search.near(t) && refineFrom(t.texture); };
    if (search.search(std::size(kWeighed), kWeighedInTurn, quantised(kWeighed), refinedNearMiss, why) ==
        Verdict::outside)
        search.search(std::size(kKept), 1, quantised(kKept), refinedNearMiss, why);
    if (why.empty() && !refinedEarly) refineFrom(search.best().texture);
    return why;
}

}  // namespace

const PaletteErrors* nextRefused(const std::vector<PaletteErrors>& tried, const PaletteErrors& chosen, double bound) {
    const PaletteErrors* found = nullptr;
    for (const PaletteErrors& t : tried) {
        if (t.imageError > bound && t.shadeError < chosen.shadeError && (!found || t.shadeError > found->shadeError))
            found = &t;
    }
    return found;
}

std::string choosePalette(const std::uint8_t* srgb, PaletteFrom from, float dither, IndexedTexture& texture,
                          TextureFigures& figures) {
    Tried plain;
    const PaletteColours plainColours = paletteColours(srgb, PaletteFrom::imageAlone);
    if (std::string why = Search(srgb, 0).measure(
            [&](IndexedTexture& t) { return quantiseTexture(srgb, plainColours, {}, dither, t); }, plain);
        !why.empty())
        return why;
    figures = {plain.shadeError, plain.imageError, plain.shadeError, plain.imageError};
    figures.imageBound = kImageBound * plain.imageError;
    if (from == PaletteFrom::imageAlone) {
        figures.plainWay = true;
        texture = std::move(plain.texture);
        return {};
    }

    const PaletteColours colours = paletteColours(srgb, PaletteFrom::shades);
    Search search(srgb, figures.imageBound);
    search.tried.push_back(plain);
    if (std::string why = searchPalettes(srgb, colours, dither, search); !why.empty()) return why;
    // Where the plain way is all but exact (a smooth gradient), 1.3 times its
    // image error leaves the search no room: the bound's floor then widens it,
    // and the search is made again within that (kept where it does better).
    const double widened = imageBoundFor(plain.imageError);
    if (search.best().shadeError > kShadeGoal * plain.shadeError && widened > search.bound()) {
        Search wider(srgb, widened);
        wider.tried.push_back(std::move(plain));
        if (std::string why = searchPalettes(srgb, colours, dither, wider); !why.empty()) return why;
        if (wider.best().shadeError < search.best().shadeError) search = std::move(wider);
    }

    const Tried& best = search.best();
    std::vector<PaletteErrors> errors;
    for (const Tried& t : search.tried) errors.push_back({t.shadeError, t.imageError});
    if (const PaletteErrors* refused = nextRefused(errors, {best.shadeError, best.imageError}, search.bound())) {
        figures.refusedShadeError = refused->shadeError;
        figures.refusedImageError = refused->imageError;
    }
    figures.imageBound = search.bound();
    figures.shadeError = best.shadeError;
    figures.imageError = best.imageError;
    texture = best.texture;
    return {};
}
