#pragma once
// Palettes of 256 RGB entries (768 bytes) for the colour-table tests and benchmarks.
#include <cstdint>
#include <random>
#include <vector>

namespace test_palettes {

using Palette = std::vector<std::uint8_t>;

struct Rgb {
    std::uint8_t r, g, b;
};

inline Palette filled(Rgb colour) {
    Palette palette(768);
    for (int i = 0; i < 256; ++i) {
        palette[3 * i] = colour.r;
        palette[3 * i + 1] = colour.g;
        palette[3 * i + 2] = colour.b;
    }
    return palette;
}

inline void put(Palette& palette, int index, Rgb colour) {
    palette[3 * index] = colour.r;
    palette[3 * index + 1] = colour.g;
    palette[3 * index + 2] = colour.b;
}

// Entry i is the grey (i, i, i): the nearest entry to a grey target is the target's level.
inline Palette greys() {
    Palette palette(768);
    for (int i = 0; i < 256; ++i) put(palette, i, {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
    return palette;
}

// 8 hues of 32 levels each, black to full: the shape of a typical texture
// palette, with the 8 blacks as duplicates.
inline Palette gradedRamps() {
    static constexpr int hues[8][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {2, 2, 0},
                                       {0, 2, 2}, {2, 0, 2}, {2, 2, 2}, {2, 1, 0}};
    Palette palette(768);
    for (int h = 0; h < 8; ++h)
        for (int level = 0; level < 32; ++level) {
            auto channel = [&](int weight) { return std::uint8_t(weight * level * 255 / (2 * 31)); };
            put(palette, h * 32 + level, {channel(hues[h][0]), channel(hues[h][1]), channel(hues[h][2])});
        }
    return palette;
}

// 256 random colours; channels drawn from `levels` evenly spaced values
// (few levels give many duplicates and ties).
inline Palette random(std::uint32_t seed, int levels = 256) {
    std::mt19937 draw(seed);
    Palette palette(768);
    for (auto& channel : palette) channel = std::uint8_t((draw() % std::uint32_t(levels)) * 255 / std::uint32_t(levels - 1));
    return palette;
}

}  // namespace test_palettes
