#pragma once
// A nearest-colour search built once for a palette and then asked many times,
// with exactly the answers of nearestColor: the lowest index at the smallest
// distance. The colour cube is cut into cells of 32 x 32 x 32; a cell keeps
// only the entries that can be nearest to some colour inside it, found the
// first time a colour in that cell is asked for.
#include <cstdint>
#include <vector>

class PaletteSearch {
public:
    explicit PaletteSearch(const std::uint8_t* palette);  // 256 x (red, green, blue)
    std::uint8_t nearest(std::int32_t red, std::int32_t green, std::int32_t blue);

    ~PaletteSearch();
    PaletteSearch(const PaletteSearch&) = delete;
    PaletteSearch& operator=(const PaletteSearch&) = delete;

    struct Block;  // eight palette entries side by side, taken at once

private:
    void gatherCell(std::int32_t cell);

    std::int32_t red[256], green[256], blue[256];
    std::vector<std::int32_t> firstBlock;  // of each cell in blocks; -1 until gathered
    std::vector<std::int32_t> blockCount;
    std::vector<Block> blocks;
};
