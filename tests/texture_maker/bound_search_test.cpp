// The search for the first point within the bound: what it finds, and how
// few points it makes to find it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "texture_maker/bound_search.h"

namespace {

struct Searched {
    Verdict verdict;
    std::vector<std::size_t> tried;
};

// Points from firstWithin on are within the bound, as the image error falls from point to point.
Searched searchOf(std::size_t n, std::size_t stepped, std::size_t firstWithin) {
    Searched s;
    s.verdict = firstWithinBound(n, stepped, [&](std::size_t i) {
        s.tried.push_back(i);
        return i >= firstWithin ? Verdict::within : Verdict::outside;
    });
    return s;
}

TEST(BoundSearch, FindsTheFirstPointWithinTheBoundWhereverItIs) {
    for (std::size_t n = 1; n <= 12; ++n) {
        for (std::size_t stepped : {0, 1, 4}) {
            for (std::size_t first = 0; first <= n; ++first) {  // n: none is within
                const Searched s = searchOf(n, stepped, first);
                SCOPED_TRACE(testing::Message() << n << " points, " << stepped << " in turn, first within " << first);
                EXPECT_EQ(s.verdict, first < n ? Verdict::within : Verdict::outside);
                auto tried = [&](std::size_t i) { return std::count(s.tried.begin(), s.tried.end(), i) == 1; };
                // It is the first: the point before it was tried and found outside.
                if (first < n) {
                    EXPECT_TRUE(tried(first));
                }
                if (first > 0) {
                    EXPECT_TRUE(tried(first - 1));
                }
                std::vector<std::size_t> once = s.tried;
                std::sort(once.begin(), once.end());
                EXPECT_EQ(std::adjacent_find(once.begin(), once.end()), once.end()) << "a point made twice";
                EXPECT_TRUE(once.empty() || once.back() < n) << "a point past the last made";
                // The points in turn, then halving the rest.
                const std::size_t inTurn = std::min(stepped, n), rest = n - inTurn;
                const auto halvings = static_cast<std::size_t>(std::ceil(std::log2(rest + 1.0)));
                if (first < inTurn) {
                    EXPECT_EQ(s.tried.size(), first + 1);
                } else {
                    EXPECT_LE(s.tried.size(), inTurn + halvings);
                }
            }
        }
    }
}

TEST(BoundSearch, APointThatEndsTheSearchOrFailsIsTheLastMade) {
    for (Verdict last : {Verdict::ended, Verdict::failed}) {
        for (std::size_t at : {1, 5}) {  // in turn, and while halving
            std::vector<std::size_t> tried;
            const Verdict v = firstWithinBound(8, 4, [&](std::size_t i) {
                tried.push_back(i);
                return i == at ? last : i > at ? Verdict::within : Verdict::outside;
            });
            EXPECT_EQ(v, last);
            ASSERT_FALSE(tried.empty());
            EXPECT_EQ(tried.back(), at);
        }
    }
}

}  // namespace
