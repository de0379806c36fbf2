#include "palette_refine.h"

#include <cmath>
#include <vector>

#include "picture.h"
#include "render/palette_search.h"

namespace {

// A few steps take most of the gain; each costs a few milliseconds.
constexpr int kSteps = 6;

struct Sums {
    double weight = 0, red = 0, green = 0, blue = 0;
    void add(double w, std::int32_t r, std::int32_t g, std::int32_t b) {
        weight += w;
        red += w * r;
        green += w * g;
        blue += w * b;
    }
};

// One k-means step: each entry's share of the targets, summed.
std::vector<Sums> nearestSums(const std::uint8_t* srgb, std::uint32_t pictureWeight, const IndexedTexture& texture,
                              const std::vector<std::uint32_t>& columnWeights) {
    std::vector<double> texels(256, 0);
    for (std::uint8_t index : texture.indices) ++texels[index];
    std::vector<Sums> sums(256);
    PaletteSearch search(texture.palette);
    for (int c = 0; c < 256; ++c) {
        if (texels[c] == 0) continue;
        const std::uint8_t* colour = texture.palette + 3 * c;
        for (std::int32_t s = 0; s < 256; ++s) {
            if (columnWeights[s] == 0) continue;
            const std::int32_t r = shadedChannel(colour[0], s), g = shadedChannel(colour[1], s),
                               b = shadedChannel(colour[2], s);
            sums[search.nearest(r, g, b)].add(texels[c] * columnWeights[s], r, g, b);
        }
    }
    for (std::size_t p = 0; p < texture.indices.size(); ++p) {
        const std::uint8_t* want = srgb + 3 * p;
        sums[texture.indices[p]].add(pictureWeight, want[0], want[1], want[2]);
    }
    return sums;
}

}  // namespace

void refinePalette(const std::uint8_t* srgb, std::uint32_t pictureWeight, IndexedTexture& texture) {
    const std::vector<std::uint32_t> columnWeights = shadeColumnWeights();
    for (int step = 0; step < kSteps; ++step) {
        const std::vector<Sums> sums = nearestSums(srgb, pictureWeight, texture, columnWeights);
        for (int c = 1; c < 256; ++c) {  // entry 0 stays black, the cleared screen
            const Sums& s = sums[c];
            if (s.weight == 0) continue;
            std::uint8_t* entry = texture.palette + 3 * c;
            entry[0] = static_cast<std::uint8_t>(std::lround(s.red / s.weight));
            entry[1] = static_cast<std::uint8_t>(std::lround(s.green / s.weight));
            entry[2] = static_cast<std::uint8_t>(std::lround(s.blue / s.weight));
        }
    }
}
