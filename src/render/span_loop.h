#pragma once
// The span loop itself, inline so that the column can run it for every edge
// with the tables fetched once a frame instead of once a span.
#include <cstdint>

// What spans read and write: the back buffer and depth buffer, the texture
// row offset, and the three tables.
struct SpanSurface {
    std::uint8_t* pixels;         // 320 x 200
    std::uint16_t* depths;        // 320 x 200
    const std::uint8_t* texels;   // 256 x 256
    const std::uint8_t* ramp;     // 256
    const std::uint8_t* shades;   // 256 x 256
    std::uint32_t scroll;
};

// (end - start) / n as a signed 32-bit division truncated toward zero; the
// difference is taken in unsigned arithmetic so that it wraps instead of overflowing.
inline std::int32_t spanStep(std::int32_t start, std::int32_t end, std::int32_t n) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(end) - static_cast<std::uint32_t>(start)) / n;
}

// Pixels [x0, x1) of `row`; see drawSpan.
inline void drawSpanOn(const SpanSurface& surface, std::int32_t row,
                       std::int32_t x0, std::int32_t u0, std::int32_t light0, std::int32_t depth0,
                       std::int32_t x1, std::int32_t u1, std::int32_t light1, std::int32_t depth1) {
    if (x0 >= x1) return;  // empty, or an edge facing away (right to left)
    const std::int32_t n = x1 - x0;

    // u and l are 16.16 fixed point (bits 16..23 used), z a plain depth. They
    // step in unsigned arithmetic so that a long span wraps in a defined way.
    const auto du = static_cast<std::uint32_t>(spanStep(u0, u1, n));
    const auto dl = static_cast<std::uint32_t>(spanStep(light0, light1, n));
    const auto dz = static_cast<std::uint32_t>(spanStep(depth0, depth1, n));
    auto u = static_cast<std::uint32_t>(u0);
    auto l = static_cast<std::uint32_t>(light0);
    auto z = static_cast<std::uint32_t>(depth0);

    // Held in locals: the stores below are bytes, which could otherwise alias the table pointers.
    const std::uint8_t* texels = surface.texels + ((static_cast<std::uint32_t>(row) + surface.scroll) & 255) * 256;
    const std::uint8_t* ramp = surface.ramp;
    const std::uint8_t* shades = surface.shades;
    std::uint8_t* pixel = surface.pixels + row * 320 + x0;
    std::uint16_t* depth = surface.depths + row * 320 + x0;
    std::uint8_t* const end = pixel + n;

    // Depth test first: a hidden pixel reads no table.
    const auto plot = [=](std::uint8_t* pixel, std::uint16_t* depth,
                          std::uint32_t u, std::uint32_t l, std::uint32_t z) {
        if (static_cast<std::int32_t>(z) < std::int32_t{*depth}) {
            *pixel = shades[texels[(u >> 16) & 255] * 256u + ramp[(l >> 16) & 255]];
            *depth = static_cast<std::uint16_t>(z);
        }
    };
    // The first pixel comes before the loop and each step at the loop's
    // head. V8 computes a WebAssembly value as late as it may: with the
    // steps at the loop's foot, needed from the second pixel on only, it
    // put the three divisions inside the loop and divided again for every
    // pixel or two, which doubled the time of the spans.
    plot(pixel, depth, u, l, z);
    while (++pixel != end) {
        ++depth;
        u += du;
        l += dl;
        z += dz;
        plot(pixel, depth, u, l, z);
    }
}
