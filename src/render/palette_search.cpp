#include "render/palette_search.h"

#include <cstring>

// Eight 32-bit lanes.
typedef std::int32_t Lanes __attribute__((vector_size(32)));

struct PaletteSearch::Block {
    Lanes red, green, blue, index;
};

namespace {

constexpr std::int32_t kCellBits = 5;
constexpr std::int32_t kCellSide = 1 << kCellBits;       // colours along a cell's edge
constexpr std::int32_t kCellsPerSide = 256 / kCellSide;
// The channel value of the entries that pad a cell's last block: farther from
// every colour than any real entry, yet its key still fits in 31 bits.
constexpr std::int32_t kFarAway = -1000;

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

// The lowest index at the smallest distance is the smallest of distance * 256
// + index (distances stay below 2^18), and an exact match, the first entry at
// distance 0, is the smallest key too; so the search needs neither an exit
// nor a branch, and takes eight entries at a time. The AVX2 copy is chosen at
// load time where the processor has it (x86 only: WebAssembly has one copy).
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target_clones("avx2", "default")))
#endif
std::int32_t smallestKey(const PaletteSearch::Block* block, std::int32_t count,
                         std::int32_t red, std::int32_t green, std::int32_t blue) {
    Lanes best = Lanes{} + 0x7FFFFFFF;
    for (const PaletteSearch::Block* end = block + count; block != end; ++block) {
        const Lanes dr = red - block->red;
        const Lanes dg = green - block->green;
        const Lanes db = blue - block->blue;
        const Lanes key = (dr * dr + dg * dg + db * db) * 256 + block->index;
        best = key < best ? key : best;
    }
    std::int32_t lanes[8];
    std::memcpy(lanes, &best, sizeof lanes);
    std::int32_t smallest = lanes[0];
    for (std::int32_t j = 1; j < 8; ++j) smallest = lanes[j] < smallest ? lanes[j] : smallest;
    return smallest;
}

}  // namespace

PaletteSearch::PaletteSearch(const std::uint8_t* palette)
    : firstBlock(kCellsPerSide * kCellsPerSide * kCellsPerSide, -1),
      blockCount(kCellsPerSide * kCellsPerSide * kCellsPerSide, 0) {
    for (std::int32_t i = 0; i < 256; ++i) {
        red[i] = palette[3 * i];
        green[i] = palette[3 * i + 1];
        blue[i] = palette[3 * i + 2];
    }
}

PaletteSearch::~PaletteSearch() = default;

std::uint8_t PaletteSearch::nearest(std::int32_t r, std::int32_t g, std::int32_t b) {
    const std::int32_t cell = cellOf(r, g, b);
    if (firstBlock[cell] < 0) gatherCell(cell);
    return static_cast<std::uint8_t>(smallestKey(&blocks[firstBlock[cell]], blockCount[cell], r, g, b) & 255);
}

// Every colour of the cell has an entry within `bound`, the smallest distance
// at which some entry reaches the whole cell. An entry that comes no closer
// than `bound` to any colour of the cell is farther than that entry from every
// one of them, so it can neither be nearest nor tie; all others are kept, in
// palette order.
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

    firstBlock[cell] = static_cast<std::int32_t>(blocks.size());
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < 256; ++i) {
        if (gap[i] > bound) continue;
        if (kept % 8 == 0) blocks.push_back(Block{});
        Block& block = blocks.back();
        block.red[kept % 8] = red[i];
        block.green[kept % 8] = green[i];
        block.blue[kept % 8] = blue[i];
        block.index[kept % 8] = i;
        ++kept;
    }
    for (Block& block = blocks.back(); kept % 8 != 0; ++kept) {
        block.red[kept % 8] = block.green[kept % 8] = block.blue[kept % 8] = kFarAway;
        block.index[kept % 8] = 0;
    }
    blockCount[cell] = static_cast<std::int32_t>(blocks.size()) - firstBlock[cell];
}
