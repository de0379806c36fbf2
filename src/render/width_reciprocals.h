#pragma once
// Signed 32-bit division by a span width (1 to 320 pixels), truncated toward
// zero, as a multiplication by a reciprocal from a table built at compile time.
//
// For a width n with 2^(c-1) < n <= 2^c, the multiplier is m = floor(2^s / n) + 1
// with s = 31 + c: m = (2^s + e) / n with 0 < e <= n, and m < 2^32. Then
// x * m / 2^s = x / n + d with d = x * e / (n * 2^s), |d| <= |x| / 2^s <= 1 / n.
// For 0 <= x < 2^31, x = qn + r with 0 <= r < n and d < 1 / n: the floor is q.
// For x < 0, -x = qn + r: x / n + d = -q - r / n - |d| with 0 < r / n + |d| <= 1,
// so the floor is -q - 1, and adding 1 gives the truncated -q. The signed
// product stays within 2^63.
#include <array>
#include <cstdint>

inline constexpr std::int32_t kWidestSpan = 320;

struct WidthReciprocal {
    std::int64_t multiplier;
    std::uint32_t shift;
};

constexpr std::array<WidthReciprocal, kWidestSpan + 1> widthReciprocals() {
    std::array<WidthReciprocal, kWidestSpan + 1> table{};
    for (std::uint32_t n = 1; n <= kWidestSpan; ++n) {
        std::uint32_t c = 0;
        while ((1u << c) < n) ++c;
        const std::int64_t power = std::int64_t{1} << (31 + c);
        table[n] = {power / n + 1, 31 + c};
    }
    return table;
}

inline constexpr std::array<WidthReciprocal, kWidestSpan + 1> kWidthReciprocals = widthReciprocals();

// dividend / n for 1 <= n <= kWidestSpan, exactly as the signed division gives it.
inline std::int32_t dividedByWidth(std::int32_t dividend, std::int32_t n) {
    const WidthReciprocal reciprocal = kWidthReciprocals[static_cast<std::uint32_t>(n)];
    const std::int64_t floor = (dividend * reciprocal.multiplier) >> reciprocal.shift;  // an arithmetic shift
    return static_cast<std::int32_t>(floor - (dividend >> 31));                        // + 1 below zero
}
