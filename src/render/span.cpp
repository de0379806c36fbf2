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

// One span on its way from left to right. u and l are 16.16 fixed point (bits
// 16..23 used), z a plain depth; all step in unsigned arithmetic so that a long
// span wraps in a defined way. The tables are held here because the byte
// stores could otherwise alias the pointers to them.
struct SpanWalk {
    const std::uint8_t* texels;  // the span's texture row
    const std::uint8_t* ramp;
    const std::uint8_t* shades;
    std::uint8_t* pixel;
    std::uint16_t* depth;
    std::uint32_t u, l, z;
    std::uint32_t du, dl, dz;

    std::uint8_t shaded() const { return shades[texels[(u >> 16) & 255] * 256 + ramp[(l >> 16) & 255]]; }
    void stepTexture() {
        u += du;
        l += dl;
    }

    // Depth test first: a hidden pixel costs only a read and a compare.
    void drawIfNearer(std::int32_t i) {
        if (static_cast<std::int32_t>(z) < std::int32_t{depth[i]}) {
            pixel[i] = shaded();
            depth[i] = static_cast<std::uint16_t>(z);
        }
        stepTexture();
        z += dz;
    }

    // The whole groups of four pixels from the span's start, each with one
    // test of its four depths; where all four are nearer, they are drawn
    // without a test each. Returns the index of the first pixel left.
    std::int32_t drawFoursIfNearer(std::int32_t n) {
        DepthLanes zs = z + dz * kLaneIndex;
        std::int32_t i = 0;
        for (; i + kLanes <= n; i += kLanes) {
            StoredLanes stored;
            std::memcpy(&stored, depth + i, sizeof stored);
            const SignedLanes nearer = reinterpret_cast<const SignedLanes&>(zs) < __builtin_convertvector(stored, SignedLanes);
            if (allOf(nearer)) {
                for (std::int32_t k = 0; k < kLanes; ++k, stepTexture()) pixel[i + k] = shaded();
                const StoredLanes newDepths = __builtin_convertvector(zs, StoredLanes);  // the low 16 bits
                std::memcpy(depth + i, &newDepths, sizeof newDepths);
            } else {
                for (std::int32_t k = 0; k < kLanes; ++k, stepTexture()) {
                    if (nearer[k]) {
                        pixel[i + k] = shaded();
                        depth[i + k] = static_cast<std::uint16_t>(zs[k]);
                    }
                }
            }
            zs += kLanes * dz;
        }
        z = zs[0];
        return i;
    }

    static bool allOf(SignedLanes nearer) {
        const StoredLanes narrowed = __builtin_convertvector(nearer, StoredLanes);  // 0xFFFF for true
        std::uint64_t bits;
        std::memcpy(&bits, &narrowed, sizeof bits);
        return bits == ~std::uint64_t{0};
    }
};

}  // namespace

void drawSpan(std::int32_t row,
              std::int32_t x0, std::int32_t u0, std::int32_t light0, std::int32_t depth0,
              std::int32_t x1, std::int32_t u1, std::int32_t light1, std::int32_t depth1) {
    if (x0 >= x1) return;  // empty, or an edge facing away (right to left)
    const std::int32_t n = x1 - x0;

    SpanWalk walk{
        .texels = texture->pixels + ((static_cast<std::uint32_t>(row) + static_cast<std::uint32_t>(textureScroll)) & 255) * 256,
        .ramp = lightRamp,
        .shades = shadeTable,
        .pixel = screen->buffer + row * 320 + x0,
        .depth = depthBuffer + row * 320 + x0,
        .u = static_cast<std::uint32_t>(u0),
        .l = static_cast<std::uint32_t>(light0),
        .z = static_cast<std::uint32_t>(depth0),
        .du = stepOf(u0, u1, n),
        .dl = stepOf(light0, light1, n),
        .dz = stepOf(depth0, depth1, n),
    };
    std::int32_t i = n >= kFourAtATimeFrom ? walk.drawFoursIfNearer(n) : 0;
    for (; i < n; ++i) walk.drawIfNearer(i);
}
