#include "capture/video_picture.h"

#include <cmath>
#include <cstring>

#include "platform/presenter.h"

namespace {

using pc::kPictureHeight;
using pc::kPictureWidth;

std::uint8_t rounded(double value) { return static_cast<std::uint8_t>(std::lround(value)); }

// One output row of picture row `row` through a table of 256 values.
void scaleRow(const std::uint8_t* row, const std::array<std::uint8_t, 256>& table, const std::vector<int>& columns,
              std::uint8_t* out) {
    for (std::size_t x = 0; x < columns.size(); ++x) out[x] = table[row[columns[x]]];
}

// One row of a half-size plane: each sample the rounded mean of the 2 x 2
// output pixels it stands for, rows `top` and `bottom` of the picture.
void halveRows(const std::uint8_t* top, const std::uint8_t* bottom, const std::array<std::uint8_t, 256>& table,
               const std::vector<int>& columns, std::uint8_t* out) {
    for (std::size_t x = 0; x + 1 < columns.size(); x += 2) {
        const int left = columns[x], right = columns[x + 1];
        out[x / 2] = static_cast<std::uint8_t>(
            (table[top[left]] + table[top[right]] + table[bottom[left]] + table[bottom[right]] + 2) >> 2);
    }
}

}  // namespace

VideoPalette videoPalette(const std::uint8_t* rgb) {
    // BT.709: Y' = 0.2126 R + 0.7152 G + 0.0722 B, Cb and Cr the scaled
    // differences from it, Y' over 16..235 and Cb, Cr over 16..240.
    VideoPalette palette;
    for (int i = 0; i < 256; ++i) {
        const double r = rgb[3 * i] / 255.0, g = rgb[3 * i + 1] / 255.0, b = rgb[3 * i + 2] / 255.0;
        const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
        palette.y[i] = rounded(16 + 219 * luma);
        palette.cb[i] = rounded(128 + 224 * (b - luma) / 1.8556);
        palette.cr[i] = rounded(128 + 224 * (r - luma) / 1.5748);
    }
    return palette;
}

BlockLayout blockLayout(int width, int height) {
    BlockLayout layout{width, height, {}, {}};
    for (int x = 0; x < width; ++x) layout.columns.push_back(static_cast<int>(std::int64_t{x} * kPictureWidth / width));
    for (int y = 0; y < height; ++y) layout.rows.push_back(static_cast<int>(std::int64_t{y} * kPictureHeight / height));
    return layout;
}

void writeYuv420(const std::uint8_t* indices, const VideoPalette& palette, const BlockLayout& layout,
                 const PlanarFrame& frame) {
    // Output rows of one picture row are alike: each is made once and copied.
    for (int y = 0; y < layout.height; ++y) {
        std::uint8_t* out = frame.plane[0] + static_cast<std::ptrdiff_t>(y) * frame.stride[0];
        if (y > 0 && layout.rows[y] == layout.rows[y - 1]) {
            std::memcpy(out, out - frame.stride[0], static_cast<std::size_t>(layout.width));
        } else {
            scaleRow(indices + layout.rows[y] * kPictureWidth, palette.y, layout.columns, out);
        }
    }
    for (int p = 1; p < 3; ++p) {
        const auto& table = p == 1 ? palette.cb : palette.cr;
        for (int y = 0; y + 1 < layout.height; y += 2) {
            std::uint8_t* out = frame.plane[p] + static_cast<std::ptrdiff_t>(y / 2) * frame.stride[p];
            const int top = layout.rows[y], bottom = layout.rows[y + 1];
            if (y > 0 && top == bottom && layout.rows[y - 1] == top) {
                std::memcpy(out, out - frame.stride[p], static_cast<std::size_t>(layout.width / 2));
            } else {
                halveRows(indices + top * kPictureWidth, indices + bottom * kPictureWidth, table, layout.columns, out);
            }
        }
    }
}

void writeBgr0(const std::uint8_t* indices, const std::uint8_t* rgb, const BlockLayout& layout, std::uint8_t* out,
               int stride) {
    std::uint32_t words[256];
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t bytes[4] = {rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i], 0};
        std::memcpy(&words[i], bytes, 4);
    }
    for (int y = 0; y < layout.height; ++y) {
        std::uint8_t* line = out + static_cast<std::ptrdiff_t>(y) * stride;
        if (y > 0 && layout.rows[y] == layout.rows[y - 1]) {
            std::memcpy(line, line - stride, static_cast<std::size_t>(layout.width) * 4);
            continue;
        }
        const std::uint8_t* row = indices + layout.rows[y] * kPictureWidth;
        for (int x = 0; x < layout.width; ++x) std::memcpy(line + 4 * x, &words[row[layout.columns[x]]], 4);
    }
}
