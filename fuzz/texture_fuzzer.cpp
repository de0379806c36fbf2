// libFuzzer target: one input as the demo's texture.png. It goes through the
// loader's stream entry, as the built-in texture does; a texture the scene
// would take has every texel and palette byte the renderer reads read once,
// so that a block smaller than the loader promised is caught by the
// sanitizers. Everything is freed again.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "app/texture_use.h"
#include "texture/texture.h"

namespace {

constexpr std::size_t kRowsRead = 256;  // the rasterizer takes the row modulo 256
constexpr std::size_t kRowBytes = 256;
constexpr std::size_t kPaletteBytes = 768;

std::uint32_t readAll(const Texture& texture) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < kRowsRead * kRowBytes; ++i) sum += texture.pixels[i];
    for (std::size_t i = 0; i < kPaletteBytes; ++i) sum += texture.palette[i];
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A stream opened for reading never writes to its buffer.
    std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    Texture* texture = new Texture(stream, "texture.png");
    if (textureUsable(*texture)) {
        volatile std::uint32_t sum = readAll(*texture);
        (void)sum;
    }
    delete texture;
    return 0;
}
