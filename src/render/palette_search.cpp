#include "render/palette_search.h"

#include <utility>

namespace {

constexpr std::int32_t kCellBits = 5;
constexpr std::int32_t kCellSide = 1 << kCellBits;       // colours along a cell's edge
constexpr std::int32_t kCellsPerSide = 256 / kCellSide;

std::int32_t cellOf(std::int32_t red, std::int32_t green, std::int32_t blue) {
    return ((red >> kCellBits) * kCellsPerSide + (green >> kCellBits)) * kCellsPerSide + (blue >> kCellBits);
}

// Squared distance from v to the nearest and to the farthest value of [low, low + kCellSide - 1].
std::int32_t nearestInCell(std::int32_t v, std::int32_t low) {
    const std::int32_t high = low + kCellSide - 1;
    const std::int32_t gap = v < low ? low - v : v > high ? v - high : 0;
    return gap * gap;
}
std::int32_t farthestInCell(std::int32_t v, std::int32_t low) {
    const std::int32_t high = low + kCellSide - 1;
    const std::int32_t reach = v - low > high - v ? v - low : high - v;
    return reach * reach;
}

}  // namespace

PaletteSearch::PaletteSearch(const std::uint8_t* palette)
    : firstCandidate(kCellsPerSide * kCellsPerSide * kCellsPerSide, -1),
      candidateCount(kCellsPerSide * kCellsPerSide * kCellsPerSide, 0) {
    for (std::int32_t i = 0; i < 256; ++i) {
        red[i] = palette[3 * i];
        green[i] = palette[3 * i + 1];
        blue[i] = palette[3 * i + 2];
    }
}

// The lowest index at the smallest distance d is the smallest key d * 256 +
// index (distances stay below 2^18). The cell's candidates come in order of
// their gap, a bound below their distance to any colour of the cell: once a
// gap exceeds the best distance found, that candidate and all after it have
// keys above the best one, and the search ends. Most colours are settled by
// the first few candidates, which matters where the loop runs unvectorised
// (WebAssembly) and in an engine's first tier.
std::uint8_t PaletteSearch::nearest(std::int32_t r, std::int32_t g, std::int32_t b) {
    const std::int32_t cell = cellOf(r, g, b);
    if (firstCandidate[cell] < 0) gatherCell(cell);
    const Candidate* candidate = &candidates[firstCandidate[cell]];
    const Candidate* end = candidate + candidateCount[cell];
    std::int32_t best = 0x7FFFFFFF;
    for (; candidate != end && candidate->gap <= best >> 8; ++candidate) {
        const std::int32_t dr = r - candidate->red;
        const std::int32_t dg = g - candidate->green;
        const std::int32_t db = b - candidate->blue;
        const std::int32_t key = (dr * dr + dg * dg + db * db) * 256 + candidate->index;
        best = key < best ? key : best;
    }
    return static_cast<std::uint8_t>(best & 255);
}

// Every colour of the cell has an entry within `bound`, the smallest distance
// at which some entry reaches the whole cell. An entry that comes no closer
// than `bound` to any colour of the cell is farther than that entry from every
// one of them, so it can neither be nearest nor tie; all others are kept, by
// their gap (ties in palette order).
void PaletteSearch::gatherCell(std::int32_t cell) {
    const std::int32_t lowRed = cell / (kCellsPerSide * kCellsPerSide) * kCellSide;
    const std::int32_t lowGreen = cell / kCellsPerSide % kCellsPerSide * kCellSide;
    const std::int32_t lowBlue = cell % kCellsPerSide * kCellSide;

    std::int32_t reach[256], gap[256];
    for (std::int32_t i = 0; i < 256; ++i) {
        reach[i] = farthestInCell(red[i], lowRed) + farthestInCell(green[i], lowGreen) + farthestInCell(blue[i], lowBlue);
        gap[i] = nearestInCell(red[i], lowRed) + nearestInCell(green[i], lowGreen) + nearestInCell(blue[i], lowBlue);
    }
    std::int32_t bound = reach[0];
    for (std::int32_t i = 1; i < 256; ++i) bound = reach[i] < bound ? reach[i] : bound;

    const auto first = static_cast<std::int32_t>(candidates.size());
    for (std::int32_t i = 0; i < 256; ++i) {
        if (gap[i] > bound) continue;
        // Inserted behind every kept entry of a smaller or equal gap.
        candidates.push_back(Candidate{red[i], green[i], blue[i], i, gap[i]});
        for (auto at = candidates.size() - 1; at > static_cast<std::size_t>(first) && candidates[at - 1].gap > gap[i]; --at)
            std::swap(candidates[at - 1], candidates[at]);
    }
    firstCandidate[cell] = first;
    candidateCount[cell] = static_cast<std::int32_t>(candidates.size()) - first;
}
