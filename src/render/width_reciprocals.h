#pragma once
// Signed 32-bit division by a span width (1 to 320 pixels), truncated toward
// zero, as a multiplication by a reciprocal from a table built at compile time.
//
// For a width n with 2^(c-1) < n <= 2^c, the multiplier is m = ceil(2^(31+c) / n)
// (below 2^32) and the quotient of a magnitude x <= 2^31 is (x * m) >> (31 + c):
// m overshoots 2^(31+c) / n by less than 1, so x * m / 2^(31+c) overshoots x / n
// by less than x / 2^(31+c) <= 1 / n, which never reaches the next whole number.
// The product stays below 2^63.
#include <array>
#include <cstdint>

inline constexpr std::int32_t kWidestSpan = 320;

struct WidthReciprocal {
    std::uint32_t multiplier;
    std::uint32_t shift;
};

constexpr std::array<WidthReciprocal, kWidestSpan + 1> widthReciprocals() {
    std::array<WidthReciprocal, kWidestSpan + 1> table{};
    for (std::uint32_t n = 1; n <= kWidestSpan; ++n) {
        std::uint32_t c = 0;
        while ((1u << c) < n) ++c;
        const std::uint64_t power = std::uint64_t{1} << (31 + c);
        table[n] = {static_cast<std::uint32_t>((power + n - 1) / n), 31 + c};
    }
    return table;
}

inline constexpr std::array<WidthReciprocal, kWidestSpan + 1> kWidthReciprocals = widthReciprocals();

// dividend / n for 1 <= n <= kWidestSpan, exactly as the signed division gives it.
inline std::int32_t dividedByWidth(std::int32_t dividend, std::int32_t n) {
    const WidthReciprocal reciprocal = kWidthReciprocals[static_cast<std::uint32_t>(n)];
    // All ones for a negative dividend, else 0 (no branch: the signs of a
    // span's steps follow no pattern). (x ^ sign) - sign is then the magnitude,
    // 2^31 for the most negative dividend, and turns the quotient's sign back.
    const std::uint32_t sign = static_cast<std::uint32_t>(dividend >> 31);
    const std::uint32_t magnitude = (static_cast<std::uint32_t>(dividend) ^ sign) - sign;
    const auto quotient = static_cast<std::uint32_t>((std::uint64_t{magnitude} * reciprocal.multiplier) >> reciprocal.shift);
    return static_cast<std::int32_t>((quotient ^ sign) - sign);
}
