#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "render/width_reciprocals.h"

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// The dividends where a reciprocal is most likely to be off by one: the ends
// of the range, zero, and the whole multiples of n (and their neighbours)
// nearest to zero and to each end.
std::vector<std::int32_t> edgeDividends(std::int32_t n) {
    std::vector<std::int32_t> dividends = {kMin, kMin + 1, kMin + 2, -1, 0, 1, kMax - 1, kMax};
    const std::int64_t multiples[] = {std::int64_t{kMax} / n * n, std::int64_t{kMin} / n * n, n, -n, 2 * n, -2 * n};
    for (const std::int64_t multiple : multiples) {
        for (std::int64_t offset = -1; offset <= 1; ++offset) {
            const std::int64_t d = multiple + offset;
            if (d >= kMin && d <= kMax) dividends.push_back(static_cast<std::int32_t>(d));
        }
    }
    return dividends;
}

TEST(WidthReciprocals, TruncateTowardZeroAtTheEdgesForEveryWidth) {
    for (std::int32_t n = 1; n <= kWidestSpan; ++n) {
        for (const std::int32_t d : edgeDividends(n)) {
            ASSERT_EQ(dividedByWidth(d, n), d / n) << d << " / " << n;
        }
    }
}

TEST(WidthReciprocals, AgreeWithTheDivisionOnARandomSample) {
    std::mt19937 draw(23);
    for (std::int32_t n = 1; n <= kWidestSpan; ++n) {
        for (int i = 0; i < 20000; ++i) {
            // Half over the whole range, half where span steps lie (a few times 2^24).
            const auto wide = static_cast<std::int32_t>(draw());
            const std::int32_t d = i % 2 ? wide : wide >> 6;
            ASSERT_EQ(dividedByWidth(d, n), d / n) << d << " / " << n;
        }
    }
}

}  // namespace
