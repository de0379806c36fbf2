#pragma once
// The span rasterizer as its description reads: three divisions, then one
// pixel after the other. The tests compare drawSpan with it; the benchmarks
// measure drawSpan beside it.
#include <cstdint>

#include "display/screen.h"
#include "render/render_state.h"
#include "texture/texture.h"

// Never inlined, so that a benchmark calls it as it calls drawSpan.
[[gnu::noinline]] inline void drawSpanPixelByPixel(std::int32_t row, std::int32_t x0, std::int32_t u0, std::int32_t light0,
                                 std::int32_t depth0, std::int32_t x1, std::int32_t u1, std::int32_t light1,
                                 std::int32_t depth1) {
    if (x0 >= x1) return;
    const std::int32_t n = x1 - x0;
    auto difference = [](std::int32_t a, std::int32_t b) { return static_cast<std::int32_t>(std::uint32_t(b) - std::uint32_t(a)); };
    const auto du = std::uint32_t(difference(u0, u1) / n), dl = std::uint32_t(difference(light0, light1) / n),
               dz = std::uint32_t(difference(depth0, depth1) / n);
    std::uint32_t u = std::uint32_t(u0), l = std::uint32_t(light0), z = std::uint32_t(depth0);
    const std::uint8_t* texels = texture->pixels + ((std::uint32_t(row) + std::uint32_t(textureScroll)) & 255) * 256;
    const std::uint8_t* ramp = lightRamp;
    const std::uint8_t* shades = shadeTable;
    std::uint8_t* pixel = screen->buffer + row * 320 + x0;
    std::uint16_t* depth = depthBuffer + row * 320 + x0;
    for (std::int32_t i = 0; i < n; ++i, u += du, l += dl, z += dz) {
        if (std::int32_t(z) < std::int32_t{depth[i]}) {
            pixel[i] = shades[texels[(u >> 16) & 255] * 256 + ramp[(l >> 16) & 255]];
            depth[i] = static_cast<std::uint16_t>(z);
        }
    }
}
