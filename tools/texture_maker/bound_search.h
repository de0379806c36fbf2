#pragma once
// The search of a trade-off's points for the first within a bound, on the
// grounds that what the bound holds falls from point to point: the first few
// points in turn, then the rest by halving. A picture of many colours, the
// slowest to quantise, nearly always meets the bound among the first few.
#include <algorithm>
#include <cstddef>

enum class Verdict {
    within,   // the point is within the bound
    outside,  // it is not
    ended,    // it is not, but the search ends here (what it did with the point is enough)
    failed,   // making it failed: the search ends
};

// judge(i) makes point i of n and says what it is. Returns within where a
// point within the bound was found, outside where none was, or the verdict
// that ended the search.
template <typename Judge>
Verdict firstWithinBound(std::size_t n, std::size_t stepped, Judge judge) {
    std::size_t low = 0;
    for (; low < std::min(stepped, n); ++low) {
        if (const Verdict v = judge(low); v != Verdict::outside) return v;
    }
    std::size_t high = n;  // the first within the bound is in low .. high, n for none
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        const Verdict v = judge(middle);
        if (v == Verdict::ended || v == Verdict::failed) return v;
        if (v == Verdict::within) high = middle;
        else low = middle + 1;
    }
    return high < n ? Verdict::within : Verdict::outside;
}
