#pragma once
// The search of a trade-off's points for the first within a bound, on the
// grounds that what the bound holds falls from point to point: the first few
// points in turn while each misses the bound only narrowly (a picture of many
// colours, the slowest to quantise, then nearly always meets it among them),
// the rest by halving.
#include <algorithm>
#include <cstddef>

enum class Verdict {
    within,   // the point is within the bound
    near,     // it is not, but near it: the next may well be
    outside,  // it is not
    ended,    // it is not, but the search ends here (what it did with the point is enough)
    failed,   // making it failed: the search ends
};

// judge(i) makes point i of n and says what it is; at most inTurn points are
// tried in turn. Returns within where a point within the bound was found,
// outside where none was, or the verdict that ended the search.
template <typename Judge>
Verdict firstWithinBound(std::size_t n, std::size_t inTurn, Judge judge) {
    std::size_t low = 0;
    for (bool stepping = true; stepping && low < std::min(inTurn, n); ++low) {
        const Verdict v = judge(low);
        if (v != Verdict::near && v != Verdict::outside) return v;
        stepping = v == Verdict::near;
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
