#include "platform/window/sharp_scale.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/presenter.h"

namespace pc {
namespace {

// Both byte pairs of a word at once: red and blue, then alpha and green.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t next) {
    const std::uint32_t keep = 256 - next;
    const std::uint32_t rb = ((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * next) >> 8;
    const std::uint32_t ag = ((a >> 8 & 0x00FF00FFu) * keep + (b >> 8 & 0x00FF00FFu) * next) >> 8;
    return (rb & 0x00FF00FFu) | (ag & 0x00FF00FFu) << 8;
}

void scaleRow(const std::uint32_t* row, const ScaleTap* columns, std::size_t width, std::uint32_t* out) {
    for (const ScaleTap* tap = columns; tap != columns + width; ++tap) {
        const std::uint32_t a = row[tap->from];
        *out++ = tap->next ? blend(a, row[tap->from + 1], tap->next) : a;
    }
}

// The taps, in order, whose pixels reach into [first, end) of the picture.
std::pair<int, int> tapsReading(const std::vector<ScaleTap>& taps, int first, int end) {
    auto reaches = [](const ScaleTap& tap, int at) { return tap.from + (tap.next ? 1 : 0) < at; };
    const auto begin = std::lower_bound(taps.begin(), taps.end(), first, reaches);
    const auto stop = std::lower_bound(begin, taps.end(), end, [](const ScaleTap& tap, int at) { return tap.from < at; });
    return {static_cast<int>(begin - taps.begin()), static_cast<int>(stop - taps.begin())};
}

}  // namespace

std::vector<ScaleTap> scaleTaps(int outputSize, int pictureSize, int block) {
    std::vector<ScaleTap> taps(std::max(0, outputSize));
    const std::int64_t enlarged = std::int64_t{pictureSize} * block;
    const std::int64_t twice = 2 * std::int64_t{outputSize};
    for (int i = 0; i < outputSize; ++i) {
        // Output pixel i's centre, in the enlarged picture, less half a
        // texel: (2i + 1) * enlarged / (2 * outputSize) - 1/2, kept exact.
        const std::int64_t at = (2 * std::int64_t{i} + 1) * enlarged - outputSize;
        const std::int64_t texel = std::max<std::int64_t>(0, at) / twice;
        const std::int64_t fraction = std::max<std::int64_t>(0, at) % twice;
        const int from = static_cast<int>(texel / block);
        const bool edge = (texel + 1) / block != texel / block && from + 1 < pictureSize;
        const int next = edge ? static_cast<int>(fraction * 256 / twice) : 0;
        taps[i] = {static_cast<std::uint16_t>(from), static_cast<std::uint16_t>(next)};
    }
    return taps;
}

void sharpScale(const std::uint32_t* picture, const std::vector<ScaleTap>& columns,
                const std::vector<ScaleTap>& rows, std::uint32_t* output, int pitch) {
    const ScaleRect all{0, 0, static_cast<int>(columns.size()), static_cast<int>(rows.size())};
    sharpScalePart(picture, columns, rows, all, output, pitch);
}

ScaleRect scaledPart(const std::vector<ScaleTap>& columns, const std::vector<ScaleTap>& rows, const ScaleRect& part) {
    const auto [left, right] = tapsReading(columns, part.left, part.right);
    const auto [top, bottom] = tapsReading(rows, part.top, part.bottom);
    return {left, top, right, bottom};
}

void sharpScalePart(const std::uint32_t* picture, const std::vector<ScaleTap>& columns,
                    const std::vector<ScaleTap>& rows, const ScaleRect& part, std::uint32_t* output, int pitch) {
    if (part.empty()) return;
    const auto width = static_cast<std::size_t>(part.right - part.left);
    const ScaleTap* firstColumn = columns.data() + part.left;
    // Scaled picture rows, made once each and kept while output rows use them.
    std::vector<std::uint32_t> upper(width), lower(width);
    int upperRow = -1, lowerRow = -1;
    auto scaled = [&](int from, std::vector<std::uint32_t>& into, int& held) {
        if (held != from) {
            scaleRow(picture + from * kPictureWidth, firstColumn, width, into.data());
            held = from;
        }
        return into.data();
    };
    output += static_cast<std::ptrdiff_t>(part.top) * pitch + part.left;
    for (int y = part.top; y < part.bottom; ++y) {
        const ScaleTap& tap = rows[static_cast<std::size_t>(y)];
        if (lowerRow == tap.from) {
            std::swap(upper, lower);
            std::swap(upperRow, lowerRow);
        }
        const std::uint32_t* a = scaled(tap.from, upper, upperRow);
        if (tap.next == 0) {
            std::memcpy(output, a, width * 4);
        } else {
            const std::uint32_t* b = scaled(tap.from + 1, lower, lowerRow);
            for (std::size_t x = 0; x < width; ++x) output[x] = blend(a[x], b[x], tap.next);
        }
        output += pitch;
    }
}

}  // namespace pc
