#pragma once
// The bits of a double, as std::bit_cast gives them; the web build's C++
// library (Emscripten 3.1.6) has no std::bit_cast.
#include <cstdint>
#include <cstring>

inline std::uint64_t doubleBits(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
