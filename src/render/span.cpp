#include "render/span.h"

#include "display/screen.h"
#include "render/render_state.h"
#include "texture/texture.h"

namespace {

// (end - start) / n as a signed 32-bit division truncated toward zero; the
// difference is taken in unsigned arithmetic so that it wraps instead of overflowing.
std::int32_t stepOf(std::int32_t start, std::int32_t end, std::int32_t n) {
    const auto difference = static_cast<std::int32_t>(static_cast<std::uint32_t>(end) - static_cast<std::uint32_t>(start));
    return difference / n;
}

}  // namespace

void drawSpan(std::int32_t row,
              std::int32_t x0, std::int32_t u0, std::int32_t light0, std::int32_t depth0,
              std::int32_t x1, std::int32_t u1, std::int32_t light1, std::int32_t depth1) {
    if (x0 >= x1) return;  // empty, or an edge facing away (right to left)
    const std::int32_t n = x1 - x0;

    // u and l are 16.16 fixed point (bits 16..23 used), z a plain depth. They
    // step in unsigned arithmetic so that a long span wraps in a defined way.
    const auto du = static_cast<std::uint32_t>(stepOf(u0, u1, n));
    const auto dl = static_cast<std::uint32_t>(stepOf(light0, light1, n));
    const auto dz = static_cast<std::uint32_t>(stepOf(depth0, depth1, n));
    auto u = static_cast<std::uint32_t>(u0);
    auto l = static_cast<std::uint32_t>(light0);
    auto z = static_cast<std::uint32_t>(depth0);

    // Held in locals: the stores below are bytes, which could otherwise alias the table pointers.
    const std::uint8_t* texels = texture->pixels + ((static_cast<std::uint32_t>(row) + static_cast<std::uint32_t>(textureScroll)) & 255) * 256;
    const std::uint8_t* ramp = lightRamp;
    const std::uint8_t* shades = shadeTable;
    std::uint8_t* pixel = screen->buffer + row * 320 + x0;
    std::uint16_t* depth = depthBuffer + row * 320 + x0;

    for (std::int32_t i = 0; i < n; ++i) {
        // Depth test first: a hidden pixel costs only a read and a compare.
        if (static_cast<std::int32_t>(z) < std::int32_t{depth[i]}) {
            const std::uint8_t texel = texels[(u >> 16) & 255];
            const std::uint8_t shade = ramp[(l >> 16) & 255];
            pixel[i] = shades[texel * 256 + shade];
            depth[i] = static_cast<std::uint16_t>(z);
        }
        u += du;
        l += dl;
        z += dz;
    }
}
