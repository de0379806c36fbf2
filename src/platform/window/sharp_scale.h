#pragma once
// The picture scaled on the CPU the way a GPU does it from whole-number
// blocks: sample the picture enlarged blockWidth x blockHeight times,
// smoothly, at each output pixel's centre. Every picture pixel covers the
// same area, give or take one blended pixel at its edges.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace pc {

// Per output pixel along one axis: the picture pixel it starts from and how
// much of the next one it takes, in 256ths (0: none, the usual case).
struct ScaleTap {
    std::uint16_t from;
    std::uint16_t next;  // 0..255
};

std::vector<ScaleTap> scaleTaps(int outputSize, int pictureSize, int block);

// picture: 320 x 200 xRGB words. output: `width` x `height` words, `pitch`
// words apart. columns and rows: taps for width and height.
void sharpScale(const std::uint32_t* picture, const std::vector<ScaleTap>& columns,
                const std::vector<ScaleTap>& rows, std::uint32_t* output, int pitch);

// A part of a picture or of its enlargement: [left, right) x [top, bottom).
struct ScaleRect {
    int left, top, right, bottom;

    bool empty() const { return right <= left || bottom <= top; }
    // The smallest rect holding both (an empty one holds nothing).
    ScaleRect around(const ScaleRect& other) const {
        if (other.empty()) return *this;
        if (empty()) return other;
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right), std::max(bottom, other.bottom)};
    }
};

// The output pixels whose taps read any picture pixel in `part`.
ScaleRect scaledPart(const std::vector<ScaleTap>& columns, const std::vector<ScaleTap>& rows, const ScaleRect& part);

// Only the output pixels in `part` (an output rect); `output` is still the
// first pixel of the whole output, and those outside `part` are not touched.
void sharpScalePart(const std::uint32_t* picture, const std::vector<ScaleTap>& columns,
                    const std::vector<ScaleTap>& rows, const ScaleRect& part, std::uint32_t* output, int pitch);

}  // namespace pc
