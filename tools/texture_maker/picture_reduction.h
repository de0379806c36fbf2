#pragma once
// A picture is taken in as its decoder gives it, row by row (or pass by pass,
// interlaced), and kept only at the size the texture needs: what the square
// keeps of it, averaged in linear light over blocks of whole pixels, so that
// at least kKeptSide pixels stay across and down wherever the picture has
// them. The resampler makes the 256 x 256 from that, as from the picture
// itself; a picture at the pixel cap then takes tens of megabytes, not gigabytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture.h"
#include "texture_fit.h"

inline constexpr int kKeptSide = 1024;  // four times the texture's side

// Which pixels are kept, and how many of them make one.
struct Reduction {
    int left = 0, top = 0;          // the first pixel kept
    int across = 1, down = 1;       // pixels to a block
    int width = 0, height = 0;      // blocks kept
};

// Cover keeps the middle square and as much around it as the resampler's
// filter reaches (an odd overhang keeps one more column or row, so the middle
// stays where it was); stretch keeps everything. A
// remainder of pixels too few for a whole block is left out, half on each side.
Reduction reductionFor(int width, int height, Fit fit);

// A block-averaging picture, fed rows of 8- or 16-bit sRGB samples of 1 to 4
// channels: grey, grey and alpha, RGB, RGBA. Alpha is laid over black.
class ReducingPicture {
public:
    ReducingPicture(int width, int height, Fit fit);
    // count samples of row y, the i-th at x = first + i * step.
    void addRow(int y, int first, int step, const std::uint8_t* samples, int count, int channels);
    void addRow(int y, int first, int step, const std::uint16_t* samples, int count, int channels);
    // The kept picture; the pixels never given stay black.
    LinearPicture finish();
    std::size_t bytes() const;  // what it takes once the first row is in

private:
    void make();
    template <typename Level>
    void add(int y, int first, int step, const Level* samples, int count, int channels, const std::vector<float>& curve);

    Reduction r_;
    std::vector<float> sums_;   // r_.width x r_.height x 3
    std::vector<double> row_;   // one row of blocks, summed before it joins sums_
};
