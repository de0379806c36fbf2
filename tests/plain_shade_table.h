#pragma once
// The nearest-colour search and the shade table written step by step the way
// they are defined, kept apart from the program's own code as the yardstick
// for its faster build (used by the tests and the benchmarks).
#include <cstdint>
#include <vector>

namespace plain {

inline std::uint8_t nearestColor(const std::uint8_t* palette, std::int32_t red, std::int32_t green, std::int32_t blue) {
    std::int32_t best = 0x40000000;
    std::int32_t candidate = 0;
    for (std::int32_t i = 0; i < 256; ++i) {
        const std::int32_t dr = red - palette[3 * i];
        const std::int32_t dg = green - palette[3 * i + 1];
        const std::int32_t db = blue - palette[3 * i + 2];
        const std::int32_t d = dr * dr + dg * dg + db * db;
        if (d == 0) return static_cast<std::uint8_t>(i);
        if (d < best) {
            best = d;
            candidate = i;
        }
    }
    return static_cast<std::uint8_t>(candidate);
}

inline std::vector<std::uint8_t> shadeTable(const std::uint8_t* palette) {
    std::vector<std::uint8_t> table(65536);
    for (std::int32_t c = 0; c < 256; ++c) {
        const std::int32_t r = palette[3 * c], g = palette[3 * c + 1], b = palette[3 * c + 2];
        for (std::int32_t s = 0; s < 240; ++s) {
            const std::int32_t m = s + 120;
            table[c * 256 + s] = nearestColor(palette, r * m / 360, g * m / 360, b * m / 360);
        }
        for (std::int32_t k = 0; k < 16; ++k)
            table[c * 256 + 240 + k] = nearestColor(palette, r + (255 - r) * k / 31, g + (255 - g) * k / 31, b + (255 - b) * k / 31);
    }
    return table;
}

}  // namespace plain
