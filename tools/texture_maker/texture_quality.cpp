#include "texture_quality.h"

#include <cmath>
#include <vector>

#include "picture.h"
#include "render/colour_tables.h"
#include "render/render_state.h"

namespace {

double distance(std::int32_t r0, std::int32_t g0, std::int32_t b0, const std::uint8_t* rgb) {
    const double dr = r0 - rgb[0], dg = g0 - rgb[1], db = b0 - rgb[2];
    return std::sqrt(dr * dr + dg * dg + db * db);
}

// The shade table the demo builds from this palette, made by its own code.
std::vector<std::uint8_t> demoShadeTable(const std::uint8_t* palette) {
    std::vector<std::uint8_t> table(65536);
    std::uint8_t* const before = shadeTable;
    shadeTable = table.data();
    buildShadeTable(palette);
    shadeTable = before;
    return table;
}

}  // namespace

double shadeError(const IndexedTexture& texture) {
    const std::vector<std::uint8_t> table = demoShadeTable(texture.palette);
    std::uint8_t ramp[256];
    fillLightRamp(ramp);
    // Every texel of one colour errs alike: work per palette entry, then weigh by use.
    double perLevelSum[256];
    for (int c = 0; c < 256; ++c) {
        const std::uint8_t* colour = texture.palette + 3 * c;
        perLevelSum[c] = 0;
        for (int level = 0; level < 256; ++level) {
            const std::int32_t s = ramp[level];
            perLevelSum[c] += distance(shadedChannel(colour[0], s), shadedChannel(colour[1], s),
                                       shadedChannel(colour[2], s), texture.palette + 3 * table[c * 256 + s]);
        }
    }
    double sum = 0;
    for (std::uint8_t index : texture.indices) sum += perLevelSum[index];
    return sum / (static_cast<double>(texture.indices.size()) * 256);
}

double imageError(const std::uint8_t* srgb, const IndexedTexture& texture) {
    double sum = 0;
    for (std::size_t p = 0; p < texture.indices.size(); ++p) {
        const std::uint8_t* want = srgb + 3 * p;
        sum += distance(want[0], want[1], want[2], texture.palette + 3 * texture.indices[p]);
    }
    return sum / static_cast<double>(texture.indices.size());
}
