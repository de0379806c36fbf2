#include "render/span.h"

#include <cstring>

#include "display/screen.h"
#include "render/render_state.h"
#include "render/width_reciprocals.h"
#include "texture/texture.h"

namespace {

// Four pixels' depths side by side, in the compiler's portable vector types
// (SSE2 on x86-64, SIMD128 in WebAssembly, plain code elsewhere).
using DepthLanes = std::uint32_t __attribute__((vector_size(16)));
using SignedLanes = std::int32_t __attribute__((vector_size(16)));
using StoredLanes = std::uint16_t __attribute__((vector_size(8)));
constexpr std::int32_t kLanes = 4;
constexpr DepthLanes kLaneIndex = {0, 1, 2, 3};
// Shorter spans (most of the column's) lose more to the second loop than they gain.
constexpr std::int32_t kFourAtATimeFrom = 4 * kLanes;

// (end - start) / n, truncated toward zero; the difference is taken in
// unsigned arithmetic so that it wraps instead of overflowing.
std::uint32_t stepOf(std::int32_t start, std::int32_t end, std::int32_t n) {
    const auto difference = static_cast<std::int32_t>(static_cast<std::uint32_t>(end) - static_cast<std::uint32_t>(start));
    return static_cast<std::uint32_t>(dividedByWidth(difference, n));
}

bool allNearer(SignedLanes nearer) {
    const StoredLanes narrowed = __builtin_convertvector(nearer, StoredLanes);  // 0xFFFF where nearer
    std::uint64_t bits;
    std::memcpy(&bits, &narrowed, sizeof bits);
    return bits == ~std::uint64_t{0};
}

}  // namespace

void drawSpan(std::int32_t row,
              std::int32_t x0, std::int32_t u0, std::int32_t light0, std::int32_t depth0,
              std::int32_t x1, std::int32_t u1, std::int32_t light1, std::int32_t depth1) {
    if (x0 >= x1) return;  // empty, or an edge facing away (right to left)
    const std::int32_t n = x1 - x0;

    // u and l are 16.16 fixed point (bits 16..23 used), z a plain depth. They
    // step in unsigned arithmetic so that a long span wraps in a defined way.
    const std::uint32_t du = stepOf(u0, u1, n), dl = stepOf(light0, light1, n), dz = stepOf(depth0, depth1, n);
    auto u = static_cast<std::uint32_t>(u0);
    auto l = static_cast<std::uint32_t>(light0);
    auto z = static_cast<std::uint32_t>(depth0);

    // Held in locals: the stores below are bytes, which could otherwise alias the table pointers.
    const std::uint8_t* texels = texture->pixels + ((static_cast<std::uint32_t>(row) + static_cast<std::uint32_t>(textureScroll)) & 255) * 256;
    const std::uint8_t* ramp = lightRamp;
    const std::uint8_t* shades = shadeTable;
    std::uint8_t* pixel = screen->buffer + row * 320 + x0;
    std::uint16_t* depth = depthBuffer + row * 320 + x0;
    auto shaded = [&] { return shades[texels[(u >> 16) & 255] * 256 + ramp[(l >> 16) & 255]]; };

    std::int32_t i = 0;
    if (n >= kFourAtATimeFrom) {
        // Four pixels at a time with one test of their four depths: where all
        // four are nearer they are drawn without a test each; otherwise each
        // on its own, and a hidden one reads no texel and no table.
        DepthLanes zs = z + dz * kLaneIndex;
        for (; i + kLanes <= n; i += kLanes, zs += kLanes * dz) {
            StoredLanes stored;
            std::memcpy(&stored, depth + i, sizeof stored);
            const SignedLanes nearer = reinterpret_cast<const SignedLanes&>(zs) < __builtin_convertvector(stored, SignedLanes);
            if (allNearer(nearer)) {
                for (std::int32_t k = 0; k < kLanes; ++k, u += du, l += dl) pixel[i + k] = shaded();
                const StoredLanes nearDepths = __builtin_convertvector(zs, StoredLanes);  // the low 16 bits
                std::memcpy(depth + i, &nearDepths, sizeof nearDepths);
                continue;
            }
            for (std::int32_t k = 0; k < kLanes; ++k, u += du, l += dl) {
                if (nearer[k]) {
                    pixel[i + k] = shaded();
                    depth[i + k] = static_cast<std::uint16_t>(zs[k]);
                }
            }
        }
        z = zs[0];
    }
    for (; i < n; ++i, u += du, l += dl, z += dz) {
        // Depth test first: a hidden pixel costs only a read and a compare.
        if (static_cast<std::int32_t>(z) < std::int32_t{depth[i]}) {
            pixel[i] = shaded();
            depth[i] = static_cast<std::uint16_t>(z);
        }
    }
}
