#include "platform/window/changed_columns.h"

#include <bit>
#include <cstring>

namespace pc {
namespace {

// The XOR of eight bytes of each row: byte k of it is nonzero where byte k
// differs (the bytes of a word are in memory order on a little-endian machine).
std::uint64_t difference(const std::uint8_t* before, const std::uint8_t* after, int at) {
    std::uint64_t a, b;
    std::memcpy(&a, before + at, 8);
    std::memcpy(&b, after + at, 8);
    return a ^ b;
}

int firstDifference(const std::uint8_t* before, const std::uint8_t* after, int width) {
    int at = 0;
    for (; at + 8 <= width; at += 8)
        if (const std::uint64_t d = difference(before, after, at)) return at + std::countr_zero(d) / 8;
    for (; at < width; ++at)
        if (before[at] != after[at]) return at;
    return width;
}

// One past the last differing byte; only called when some byte differs.
int endOfDifference(const std::uint8_t* before, const std::uint8_t* after, int width) {
    int end = width;
    for (; end >= 8; end -= 8)
        if (const std::uint64_t d = difference(before, after, end - 8)) return end - std::countl_zero(d) / 8;
    for (; end > 0; --end)
        if (before[end - 1] != after[end - 1]) return end;
    return 0;
}

}  // namespace

ChangedColumns changedColumns(const std::uint8_t* before, const std::uint8_t* after, int width) {
    static_assert(std::endian::native == std::endian::little, "byte k of a loaded word is byte k in memory");
    const int left = firstDifference(before, after, width);
    if (left == width) return {0, 0};
    return {left, endOfDifference(before, after, width)};
}

}  // namespace pc
