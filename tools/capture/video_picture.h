#pragma once
// The demo's palette pictures as video frames, each picture pixel a sharp
// block of whole output pixels, never blended, so that compression does not
// smear it (blocks differ in size by one pixel at most where the size is no
// multiple of 320 x 200, as at 1440 x 1080): as 8-bit Y'CbCr in BT.709's limited
// range with the colour planes at half size each way (4:2:0, what every
// player takes), or as exact RGB words for a lossless file. The same
// integer steps in the tool and in the page, so both give the same frames.
#include <array>
#include <cstdint>
#include <vector>

// Y', Cb and Cr of the 256 colours (256 x red, green, blue).
struct VideoPalette {
    std::array<std::uint8_t, 256> y{}, cb{}, cr{};
};
VideoPalette videoPalette(const std::uint8_t* rgb);

// The frame's size and the picture pixel each output column and row shows:
// column x shows picture column floor(x x 320 / width), and so for rows.
struct BlockLayout {
    int width = 0, height = 0;
    std::vector<int> columns, rows;
};
BlockLayout blockLayout(int width, int height);  // from the 320 x 200 picture

struct PlanarFrame {
    std::uint8_t* plane[3];  // Y', Cb, Cr
    int stride[3];
};

// Writes the picture's indices (320 x 200) into `frame` (layout's size, both
// even). Each Cb and Cr sample is the rounded mean of its four pixels'.
void writeYuv420(const std::uint8_t* indices, const VideoPalette& palette, const BlockLayout& layout,
                 const PlanarFrame& frame);

// The picture's colours exactly, one 32-bit word a pixel as blue, green, red,
// 0 in memory, rows `stride` bytes apart.
void writeBgr0(const std::uint8_t* indices, const std::uint8_t* rgb, const BlockLayout& layout, std::uint8_t* out,
               int stride);
