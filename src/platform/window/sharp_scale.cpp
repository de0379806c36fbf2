#include "platform/window/sharp_scale.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/presenter.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace pc {
namespace {

// Both byte pairs of a word at once: red and blue, then alpha and green.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t next) {
    const std::uint32_t keep = 256 - next;
    const std::uint32_t rb = ((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * next) >> 8;
    const std::uint32_t ag = ((a >> 8 & 0x00FF00FFu) * keep + (b >> 8 & 0x00FF00FFu) * next) >> 8;
    return (rb & 0x00FF00FFu) | (ag & 0x00FF00FFu) << 8;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Eight output pixels a step, where the machine has AVX2: when the picture is
// enlarged, eight neighbouring output pixels read at most eight neighbouring
// picture pixels, so one permutation of eight loaded pixels gives them. Stops
// where that fails or the load would leave the row; returns how far it got.
__attribute__((target("avx2"))) std::size_t copyTapsEightAtATime(const std::uint32_t* row, const ScaleTap* columns,
                                                                 std::size_t width, std::uint32_t* out) {
    static_assert(sizeof(ScaleTap) == 4, "a tap is one 32-bit word, `from` in its low half");
    const __m256i fromMask = _mm256_set1_epi32(0xFFFF);
    std::size_t x = 0;
    for (; x + 8 <= width; x += 8) {
        const int first = columns[x].from;
        if (columns[x + 7].from - first > 7 || first + 8 > kPictureWidth) break;
        const __m256i taps = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + x));
        const __m256i index = _mm256_sub_epi32(_mm256_and_si256(taps, fromMask), _mm256_set1_epi32(first));
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permutevar8x32_epi32(pixels, index));
    }
    return x;
}

std::size_t copyTapsQuickly(const std::uint32_t* row, const ScaleTap* columns, std::size_t width, std::uint32_t* out) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? copyTapsEightAtATime(row, columns, width, out) : 0;
}
#else
std::size_t copyTapsQuickly(const std::uint32_t*, const ScaleTap*, std::size_t, std::uint32_t*) { return 0; }
#endif

void scaleRow(const std::uint32_t* row, const ScaleTap* columns, std::size_t width, bool blends, std::uint32_t* out) {
    if (!blends) {
        // Whole blocks across: every output pixel is one picture pixel.
        for (std::size_t x = copyTapsQuickly(row, columns, width, out); x < width; ++x) out[x] = row[columns[x].from];
        return;
    }
    for (const ScaleTap* tap = columns; tap != columns + width; ++tap) {
        const std::uint32_t a = row[tap->from];
        *out++ = tap->next ? blend(a, row[tap->from + 1], tap->next) : a;
    }
}

// Two scaled rows mixed, `next` 256ths of the second: blend() for every
// pixel, worked a byte at a time (no channel's sum reaches 2^16, so the two
// agree bit for bit), which the compiler turns into several pixels a step.
void blendRows(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t next, std::size_t width,
               std::uint32_t* out) {
    const auto* first = reinterpret_cast<const std::uint8_t*>(a);
    const auto* second = reinterpret_cast<const std::uint8_t*>(b);
    auto* mixed = reinterpret_cast<std::uint8_t*>(out);
    const auto keep = static_cast<std::uint16_t>(256 - next), take = static_cast<std::uint16_t>(next);
    for (std::size_t i = 0; i < width * 4; ++i)
        mixed[i] = static_cast<std::uint8_t>((first[i] * keep + second[i] * take) >> 8);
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
    const bool blends = std::any_of(firstColumn, firstColumn + width, [](const ScaleTap& tap) { return tap.next != 0; });
    // Scaled picture rows, made once each and kept while output rows use them.
    std::vector<std::uint32_t> upper(width), lower(width);
    int upperRow = -1, lowerRow = -1;
    auto scaled = [&](int from, std::vector<std::uint32_t>& into, int& held) {
        if (held != from) {
            scaleRow(picture + from * kPictureWidth, firstColumn, width, blends, into.data());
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
            blendRows(a, b, tap.next, width, output);
        }
        output += pitch;
    }
}

}  // namespace pc
