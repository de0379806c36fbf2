#pragma once
// Extended precision in software: a 64-bit significand with round to nearest,
// ties to even, the arithmetic of the x87's extended format, computed with
// integers so that every build gives the same bits.
//
// A value is (-1)^negative x significand x 2^(exponent - 63); the significand
// has its top bit set, or is 0 for zero. The column's values lie far inside
// the normal range, so there are no infinities, NaNs or subnormal results.
//
//   Extended q = divide(fromInt(t), fromInt(1948613));
//   double spin = toDouble(q);   // one rounding, 64 bits to 53, as a store does
#include <cstdint>
#include <cstring>

struct Extended {
    bool negative;
    std::int32_t exponent;
    std::uint64_t significand;
};

// Exact conversions.
Extended fromInt(std::int64_t value);
Extended fromDouble(double value);
inline Extended fromFloat(float value) { return fromDouble(value); }

// Each result is the exact one rounded once to 64 bits.
Extended add(Extended a, Extended b);
Extended subtract(Extended a, Extended b);
Extended multiply(Extended a, Extended b);
Extended divide(Extended a, Extended b);

// Roundings to nearest (ties to even) from the 64-bit value, and truncation
// toward zero; the results must fit their types.
double toDouble(Extended value);
float toFloat(Extended value);
std::int64_t truncated(Extended value);

// The bits of a double (std::bit_cast is missing from some C++ libraries
// still in use, emscripten's among them).
inline std::uint64_t bitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
