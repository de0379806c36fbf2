// The shade table build against the plain search it must agree with, on the
// default texture's palette and on 256 random colours.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../tests/plain_shade_table.h"
#include "../tests/test_palettes.h"
#include "render/colour_tables.h"
#include "render/render_state.h"
#include "texture/texture.h"

namespace {

using test_palettes::Palette;

// The palette of assets/texture.png; where this tree has no such PNG, a
// palette of the same make (8 hues of 32 levels) stands in.
const Palette& defaultPalette() {
    static const Palette palette = [] {
        const std::string path = std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) + "/../assets/texture.png";
        std::FILE* file = std::fopen(path.c_str(), "rb");
        unsigned char signature[8] = {};
        const bool isPng = file && std::fread(signature, 1, 8, file) == 8 && std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8) == 0;
        if (file) std::fclose(file);
        if (isPng) {
            std::unique_ptr<Texture> texture(new Texture(path.c_str()));
            if (texture->palette) return Palette(texture->palette, texture->palette + 768);
        }
        std::fprintf(stderr, "assets/texture.png is no paletted PNG here: graded ramps stand in for its palette\n");
        return test_palettes::gradedRamps();
    }();
    return palette;
}

const Palette& randomPalette() {
    static const Palette palette = test_palettes::random(1);
    return palette;
}

void shadeTableBuild(benchmark::State& state, const Palette& (*palette)()) {
    std::vector<std::uint8_t> table(65536);
    shadeTable = table.data();
    for (auto _ : state) {
        buildShadeTable(palette().data());
        benchmark::DoNotOptimize(table.data());
    }
    shadeTable = nullptr;
    state.SetItemsProcessed(state.iterations() * 65536);
}

void shadeTablePlain(benchmark::State& state, const Palette& (*palette)()) {
    for (auto _ : state) benchmark::DoNotOptimize(plain::shadeTable(palette().data()));
    state.SetItemsProcessed(state.iterations() * 65536);
}

BENCHMARK_CAPTURE(shadeTablePlain, defaultPalette, defaultPalette)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(shadeTableBuild, defaultPalette, defaultPalette)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(shadeTablePlain, randomPalette, randomPalette)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(shadeTableBuild, randomPalette, randomPalette)->Unit(benchmark::kMillisecond);

}  // namespace
