#include "render/colour_tables.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "render/palette_search.h"
#include "render/render_state.h"

void fillLightRamp(std::uint8_t* ramp) {
    // A triangle 0 .. 254 .. 0, so a light level that wraps past 255 shades without a jump.
    for (std::int32_t i = 0; i < 256; ++i) {
        const std::int32_t fromPeak = 255 - 2 * i;
        ramp[i] = static_cast<std::uint8_t>(255 - (fromPeak < 0 ? -fromPeak : fromPeak));
    }
}

std::uint8_t nearestColor(const std::uint8_t* palette, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    std::int32_t best = 0x40000000;  // above any real distance (at most 3 x 255^2)
    std::uint8_t candidate = 0;
    for (std::int32_t i = 0; i < 256; ++i) {
        const std::int32_t dr = std::int32_t{red} - palette[3 * i];
        const std::int32_t dg = std::int32_t{green} - palette[3 * i + 1];
        const std::int32_t db = std::int32_t{blue} - palette[3 * i + 2];
        const std::int32_t d = dr * dr + dg * dg + db * db;
        if (d == 0) return static_cast<std::uint8_t>(i);
        if (d < best) {  // strictly less: a tie keeps the lower index
            best = d;
            candidate = static_cast<std::uint8_t>(i);
        }
    }
    return candidate;
}

namespace {

// Darkening columns 0 .. 239 scale the colour by (s + 120) / 360: from a third up to 359/360.
std::int32_t darkened(std::int32_t channel, std::int32_t s) { return channel * (s + 120) / 360; }

// Highlight columns 240 + k move the colour toward white by k / 31, at most 15/31 of the way.
std::int32_t highlighted(std::int32_t channel, std::int32_t k) { return channel + (255 - channel) * k / 31; }

// Fills one row of the shade table. Neighbouring columns often share a target
// (always in the darker rows), and then they share the answer.
void fillShadeRow(PaletteSearch& palette, std::int32_t r, std::int32_t g, std::int32_t b, std::uint8_t* row) {
    std::int32_t lastTarget = -1;
    std::uint8_t lastAnswer = 0;
    auto shadeOf = [&](std::int32_t red, std::int32_t green, std::int32_t blue) {
        const std::int32_t target = red << 16 | green << 8 | blue;
        if (target != lastTarget) {
            lastTarget = target;
            lastAnswer = palette.nearest(red, green, blue);
        }
        return lastAnswer;
    };
    for (std::int32_t s = 0; s < 240; ++s) row[s] = shadeOf(darkened(r, s), darkened(g, s), darkened(b, s));
    for (std::int32_t k = 0; k < 16; ++k) row[240 + k] = shadeOf(highlighted(r, k), highlighted(g, k), highlighted(b, k));
}

// The rows of the colours marked in `wanted`; every entry is what
// nearestColor gives for its target. PaletteSearch gives the same answers
// without looking at every palette entry each time.
void fillShadeRows(const std::uint8_t* palette, const bool (&wanted)[256]) {
    PaletteSearch search(palette);
    for (std::int32_t c = 0; c < 256; ++c) {
        if (wanted[c]) fillShadeRow(search, palette[3 * c], palette[3 * c + 1], palette[3 * c + 2], shadeTable + c * 256);
    }
}

}  // namespace

void buildShadeTable(const std::uint8_t* palette) {
    bool every[256];
    std::fill(std::begin(every), std::end(every), true);
    fillShadeRows(palette, every);
}

// A texture seldom uses all 256 colours (the built-in one uses 61), and the
// search is most of the scene's set-up: a row no texel reads is not searched.
void buildShadeTableFor(const std::uint8_t* palette, const std::uint8_t* texels) {
    bool used[256] = {};
    for (std::int32_t i = 0; i < 65536; ++i) used[texels[i]] = true;
    std::memset(shadeTable, 0, 65536);
    fillShadeRows(palette, used);
}
