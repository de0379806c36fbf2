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

// The points from nearFrom on miss the bound narrowly, those from firstWithin
// on are within it, as the image error falls from point to point.
Searched searchOf(std::size_t n, std::size_t inTurn, std::size_t nearFrom, std::size_t firstWithin) {
    Searched s;
    s.verdict = firstWithinBound(n, inTurn, [&](std::size_t i) {
        s.tried.push_back(i);
        return i >= firstWithin ? Verdict::within : i >= nearFrom ? Verdict::near : Verdict::outside;
    });
    return s;
}

std::size_t halvings(std::size_t points) { return static_cast<std::size_t>(std::ceil(std::log2(points + 1.0))); }

TEST(BoundSearch, FindsTheFirstPointWithinTheBoundWhereverItIs) {
    for (std::size_t n = 1; n <= 12; ++n) {
        for (std::size_t inTurn : {0, 1, 4}) {
            for (std::size_t first = 0; first <= n; ++first) {  // n: none is within
                for (std::size_t nearFrom : {std::size_t{0}, first / 2, first}) {
                    const Searched s = searchOf(n, inTurn, nearFrom, first);
                    SCOPED_TRACE(testing::Message() << n << " points, " << inTurn << " in turn, near from " << nearFrom
                                                    << ", first within " << first);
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
                    // Points in turn while each misses narrowly, then halving the rest.
                    const std::size_t most = std::min(inTurn, n);
                    if (nearFrom == 0 && first < most) {
                        EXPECT_EQ(s.tried.size(), first + 1);
                    } else if (nearFrom > 0 && most > 0) {
                        EXPECT_LE(s.tried.size(), 1 + halvings(n - 1));  // the first far off: halving at once
                    } else {
                        EXPECT_LE(s.tried.size(), most + halvings(n - most));
                    }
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
                return i == at ? last : i > at ? Verdict::within : Verdict::near;
            });
            EXPECT_EQ(v, last);
            ASSERT_FALSE(tried.empty());
            EXPECT_EQ(tried.back(), at);
        }
    }
}

}  // namespace
