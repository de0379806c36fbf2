#include "render/extended.h"

#include <bit>
#include <cmath>

namespace {

using u128 = unsigned __int128;

constexpr Extended kZero{false, 0, 0};

// The exact value (-1)^negative x bits x 2^scale, with `sticky` standing for
// nonzero bits below the last of `bits`, rounded to 64 bits. Callers keep at
// least two bits below the 64 they round to whenever `sticky` is set.
Extended rounded(bool negative, std::int32_t scale, u128 bits, bool sticky) {
    if (bits == 0) return kZero;
    const int high = 127 - (static_cast<std::uint64_t>(bits >> 64) != 0
                                ? std::countl_zero(static_cast<std::uint64_t>(bits >> 64))
                                : 64 + std::countl_zero(static_cast<std::uint64_t>(bits)));
    if (high <= 63) {
        const std::uint64_t significand = static_cast<std::uint64_t>(bits) << (63 - high);
        return {negative, scale + high, significand};
    }
    const int drop = high - 63;
    std::uint64_t significand = static_cast<std::uint64_t>(bits >> drop);
    const u128 rest = bits & ((u128{1} << drop) - 1);
    const u128 half = u128{1} << (drop - 1);
    if (rest > half || (rest == half && (sticky || (significand & 1)))) {
        ++significand;
        if (significand == 0) return {negative, scale + high + 1, std::uint64_t{1} << 63};
    }
    return {negative, scale + high, significand};
}

// The significand of `value` rounded to `bits` bits (53 or 24), as an integer
// with the power of two it stands with.
struct Narrowed {
    std::uint64_t significand;
    std::int32_t scale;
};
Narrowed narrowed(Extended value, int bits) {
    const int drop = 64 - bits;
    std::uint64_t significand = value.significand >> drop;
    const std::uint64_t rest = value.significand & ((std::uint64_t{1} << drop) - 1);
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    if (rest > half || (rest == half && (significand & 1))) ++significand;  // may reach 2^bits: still exact
    return {significand, value.exponent - 63 + drop};
}

}  // namespace

Extended fromInt(std::int64_t value) {
    const bool negative = value < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return rounded(negative, 0, magnitude, false);
}

Extended fromDouble(double value) {
    const std::uint64_t bits = bitsOf(value);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0 && fraction == 0) return {negative, 0, 0};
    if (biased == 0) return rounded(negative, -1074, fraction, false);  // subnormal
    return rounded(negative, biased - 1075, fraction | (std::uint64_t{1} << 52), false);
}

Extended add(Extended a, Extended b) {
    if (a.significand == 0 && b.significand == 0) return {a.negative && b.negative, 0, 0};
    if (a.significand == 0) return b;
    if (b.significand == 0) return a;
    if (a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand)) {
        const Extended larger = b;
        b = a;
        a = larger;
    }
    // a's significand sits at bits 63..126, leaving one bit for a carry; b
    // is shifted under it and what falls off the end becomes sticky.
    const u128 high = u128{a.significand} << 63;
    const std::int64_t shift = static_cast<std::int64_t>(a.exponent) - b.exponent;
    u128 low = 0;
    bool sticky = false;
    if (shift < 127) {
        const u128 placed = u128{b.significand} << 63;
        low = placed >> shift;
        sticky = shift > 0 && (placed & ((u128{1} << shift) - 1)) != 0;
    } else {
        sticky = true;
    }
    const std::int32_t scale = a.exponent - 126;
    if (a.negative == b.negative) return rounded(a.negative, scale, high + low, sticky);
    // The sticky bits belong to the subtrahend: borrow one unit and keep them set.
    const u128 difference = high - low - (sticky ? 1 : 0);
    return rounded(a.negative, scale, difference, sticky);
}

Extended subtract(Extended a, Extended b) {
    b.negative = !b.negative;
    return add(a, b);
}

Extended multiply(Extended a, Extended b) {
    if (a.significand == 0 || b.significand == 0) return {a.negative != b.negative, 0, 0};
    const u128 product = u128{a.significand} * b.significand;
    return rounded(a.negative != b.negative, a.exponent + b.exponent - 126, product, false);
}

Extended divide(Extended a, Extended b) {
    if (a.significand == 0) return {a.negative != b.negative, 0, 0};
    const u128 dividend = u128{a.significand} << 64;
    const u128 quotient = dividend / b.significand;
    const u128 remainder = dividend % b.significand;
    // One more quotient bit from twice the remainder; what is left is sticky.
    const u128 twice = remainder * 2;
    const bool extra = twice >= b.significand;
    const bool sticky = (extra ? twice - b.significand : twice) != 0;
    return rounded(a.negative != b.negative, a.exponent - b.exponent - 65, (quotient << 1) | (extra ? 1 : 0),
                   sticky);
}

double toDouble(Extended value) {
    if (value.significand == 0) return value.negative ? -0.0 : 0.0;
    const Narrowed n = narrowed(value, 53);
    const double magnitude = std::ldexp(static_cast<double>(n.significand), n.scale);
    return value.negative ? -magnitude : magnitude;
}

float toFloat(Extended value) {
    if (value.significand == 0) return value.negative ? -0.0f : 0.0f;
    const Narrowed n = narrowed(value, 24);
    const float magnitude = std::ldexp(static_cast<float>(n.significand), n.scale);
    return value.negative ? -magnitude : magnitude;
}

std::int64_t truncated(Extended value) {
    if (value.significand == 0 || value.exponent < 0) return 0;
    const std::uint64_t magnitude = value.significand >> (63 - value.exponent);
    return value.negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}
