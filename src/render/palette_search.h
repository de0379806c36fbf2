#pragma once
// A nearest-colour search built once for a palette and then asked many times,
// with exactly the answers of nearestColor: the lowest index at the smallest
// distance. The colour cube is cut into cells of 32 x 32 x 32; a cell keeps
// only the entries that can be nearest to some colour inside it, found the
// first time a colour in that cell is asked for, the nearest to the cell first.
#include <cstdint>
#include <vector>

class PaletteSearch {
public:
    explicit PaletteSearch(const std::uint8_t* palette);  // 256 x (red, green, blue)
    std::uint8_t nearest(std::int32_t red, std::int32_t green, std::int32_t blue);

    // A palette entry as a cell keeps it: its colour, its index, and the
    // smallest squared distance from it to any colour of the cell.
    struct Candidate {
        std::int32_t red, green, blue, index, gap;
    };

private:
    void gatherCell(std::int32_t cell);

    std::int32_t red[256], green[256], blue[256];
    std::vector<std::int32_t> firstCandidate;  // of each cell; -1 until gathered
    std::vector<std::int32_t> candidateCount;
    std::vector<Candidate> candidates;
};
