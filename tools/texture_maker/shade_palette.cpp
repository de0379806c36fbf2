#include "shade_palette.h"

#include <libimagequant.h>
#include <omp.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <unordered_map>

#include "picture.h"
#include "render/colour_tables.h"

namespace {

// The palette is made in two steps. First the picture alone is quantised to
// kPictureColours, the colours that show it best; they are kept as they are.
// Then the rest of the palette goes to the colours of the whole histogram:
// the picture's pixels, weighing as much as kImageWeight light levels (on top
// of the two that land on its unshaded column 240), and their shades. So the
// picture keeps nearly what the plain way gives it, and the shades the column
// asks for most get colours of their own.
constexpr int kPictureColours = 208;
constexpr std::uint32_t kImageWeight = 40;

struct LiqFree {
    void operator()(liq_attr* a) const { liq_attr_destroy(a); }
    void operator()(liq_histogram* h) const { liq_histogram_destroy(h); }
    void operator()(liq_result* r) const { liq_result_destroy(r); }
    void operator()(liq_image* i) const { liq_image_destroy(i); }
};
template <typename T>
using Owned = std::unique_ptr<T, LiqFree>;

std::uint32_t packed(const std::uint8_t* rgb) { return std::uint32_t{rgb[0]} << 16 | rgb[1] << 8 | rgb[2]; }
liq_color unpacked(std::uint32_t c) {
    return {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8), static_cast<unsigned char>(c),
            255};
}

// The picture's distinct colours and how many texels have each.
std::unordered_map<std::uint32_t, std::uint32_t> colourCounts(const std::uint8_t* srgb) {
    std::unordered_map<std::uint32_t, std::uint32_t> counts;
    for (int p = 0; p < kTexels; ++p) ++counts[packed(srgb + 3 * p)];
    return counts;
}

// Neighbouring darkening columns ask for nearly the same colour (a channel
// moves by at most 255/360 a column), so the darkening range is sampled in
// groups of kDarkGroup columns, each at its middle and with the weight of the
// whole group; the highlight columns, 8 levels apart near black, each count
// on their own.
constexpr std::int32_t kDarkGroup = 8;

struct ShadeSample {
    std::int32_t column;
    std::uint32_t weight;
};

std::vector<ShadeSample> shadeSamples() {
    const std::vector<std::uint32_t> weights = shadeColumnWeights();
    std::vector<ShadeSample> samples;
    for (std::int32_t first = 0; first < 240; first += kDarkGroup) {
        std::uint32_t weight = 0;
        for (std::int32_t s = first; s < first + kDarkGroup; ++s) weight += weights[s];
        if (weight) samples.push_back({first + kDarkGroup / 2, weight});
    }
    for (std::int32_t s = 240; s < 256; ++s) {
        if (weights[s]) samples.push_back({s, weights[s]});
    }
    return samples;
}

// Shades of many colours, gathered in cells of 4 x 4 x 4 levels, each cell
// standing for its shades by their weighted mean: libimagequant then works
// on at most 2^18 colours instead of millions, a size it would otherwise
// reach by rounding the colours coarser itself.
class ShadeCells {
public:
    ShadeCells() : cells(1 << 18) {}
    void add(std::int32_t r, std::int32_t g, std::int32_t b, std::uint64_t weight) {
        Cell& cell = cells[(r >> 2) << 12 | (g >> 2) << 6 | b >> 2];
        cell.weight += weight;
        cell.r += r * weight;
        cell.g += g * weight;
        cell.b += b * weight;
    }
    void appendTo(std::vector<liq_histogram_entry>& entries) const {
        for (const Cell& cell : cells) {
            if (cell.weight == 0) continue;
            auto mean = [&](std::uint64_t sum) { return static_cast<unsigned char>((sum + cell.weight / 2) / cell.weight); };
            const unsigned count = static_cast<unsigned>(std::min<std::uint64_t>(cell.weight, 0xFFFFFFFFu));
            entries.push_back({{mean(cell.r), mean(cell.g), mean(cell.b), 255}, count});
        }
    }

private:
    struct Cell {
        std::uint64_t weight = 0, r = 0, g = 0, b = 0;
    };
    std::vector<Cell> cells;
};

// Each distinct colour of the picture, and for the lit column the shades of
// them all, as histogram entries.
std::vector<liq_histogram_entry> histogramEntries(const std::uint8_t* srgb, PaletteFrom from) {
    const auto counts = colourCounts(srgb);
    std::vector<liq_histogram_entry> entries;
    const std::uint32_t imageWeight = from == PaletteFrom::shades ? kImageWeight : 1;
    for (const auto& [colour, count] : counts) entries.push_back({unpacked(colour), count * imageWeight});
    // The order of the entries shapes libimagequant's hash and so its palette;
    // a hash map's order is its library's own, so every build (the page's
    // WebAssembly one too) hands them over in the order of their colours.
    std::sort(entries.begin(), entries.end(), [](const liq_histogram_entry& a, const liq_histogram_entry& b) {
        return std::tie(a.color.r, a.color.g, a.color.b) < std::tie(b.color.r, b.color.g, b.color.b);
    });
    if (from == PaletteFrom::imageAlone) return entries;

    ShadeCells shades;
    const std::vector<ShadeSample> samples = shadeSamples();
    for (const auto& [colour, count] : counts) {
        const std::int32_t r = colour >> 16, g = colour >> 8 & 255, b = colour & 255;
        for (const ShadeSample& sample : samples) {
            const std::int32_t s = sample.column;
            shades.add(shadedChannel(r, s), shadedChannel(g, s), shadedChannel(b, s),
                       std::uint64_t{count} * sample.weight);
        }
    }
    shades.appendTo(entries);
    return entries;
}

// libimagequant orders its palette its own way and may use fewer than 256
// entries. Entry 0 must be black, since the cleared screen around the column
// shows entry 0; the unused entries stay black too, and the search for the
// nearest colour, which keeps the lowest index, never picks them.
void putBlackFirst(const liq_palette& found, IndexedTexture& texture) {
    std::uint32_t black = 0;
    for (std::uint32_t i = 0; i < found.count; ++i) {
        const liq_color& c = found.entries[i];
        const liq_color& b = found.entries[black];
        if (c.r + c.g + c.b < b.r + b.g + b.b) black = i;
    }
    std::uint8_t newIndex[256];
    for (std::uint32_t i = 0; i < 256; ++i) newIndex[i] = static_cast<std::uint8_t>(i);
    std::swap(newIndex[0], newIndex[black]);
    std::fill(std::begin(texture.palette), std::end(texture.palette), 0);
    for (std::uint32_t i = 0; i < found.count; ++i) {
        const liq_color& c = found.entries[i];
        std::uint8_t* entry = texture.palette + 3 * newIndex[i];
        entry[0] = c.r;
        entry[1] = c.g;
        entry[2] = c.b;
    }
    for (std::uint8_t& index : texture.indices) index = newIndex[index];
}

std::string liqFailure(const char* step, liq_error error) {
    return std::string("libimagequant could not ") + step + " (error " + std::to_string(error) + ")";
}

}  // namespace

// The column puts its light on the ramp at 256 - n/2, n the across-the-screen
// part of a unit tangent in 1/256 (-256 .. 256): positions 128 to 384, read
// modulo 256. Each position of that range is one light level, and the ramp
// turns it into a shade column.
std::vector<std::uint32_t> shadeColumnWeights() {
    constexpr std::int32_t kLowestPosition = 128, kHighestPosition = 384;
    std::uint8_t ramp[256];
    fillLightRamp(ramp);
    std::vector<std::uint32_t> weights(256, 0);
    for (std::int32_t position = kLowestPosition; position < kHighestPosition; ++position) ++weights[ramp[position & 255]];
    return weights;
}

std::int32_t shadedChannel(std::int32_t channel, std::int32_t s) {
    if (s < 240) return channel * (s + 120) / 360;
    return channel + (255 - channel) * (s - 240) / 31;
}

std::string quantiseTexture(const std::uint8_t* srgb, PaletteFrom from, float dither, IndexedTexture& texture) {
    // libimagequant runs its loops on OpenMP threads, which spin while they
    // wait: on a busy machine that took six times as long as one thread does
    // alone. One thread also gives the same palette on every run.
    omp_set_num_threads(1);
    Owned<liq_attr> attr(liq_attr_create());
    if (!attr) return "libimagequant could not start";
    std::vector<std::uint8_t> rgba(kTexels * 4);
    for (int p = 0; p < kTexels; ++p) {
        std::copy_n(srgb + 3 * p, 3, &rgba[4 * p]);
        rgba[4 * p + 3] = 255;
    }
    Owned<liq_image> image(liq_image_create_rgba(attr.get(), rgba.data(), kTextureSide, kTextureSide, 0));
    if (!image) return "libimagequant could not take the picture";

    Owned<liq_histogram> histogram(liq_histogram_create(attr.get()));
    if (from == PaletteFrom::shades) {
        liq_set_max_colors(attr.get(), kPictureColours);
        liq_result* picture = nullptr;
        if (liq_error e = liq_image_quantize(image.get(), attr.get(), &picture); e != LIQ_OK)
            return liqFailure("choose the picture's colours", e);
        const Owned<liq_result> owned(picture);
        const liq_palette* kept = liq_get_palette(picture);
        for (std::uint32_t i = 0; i < kept->count; ++i) liq_histogram_add_fixed_color(histogram.get(), kept->entries[i], 0);
    }
    const std::vector<liq_histogram_entry> entries = histogramEntries(srgb, from);
    if (liq_error e = liq_histogram_add_colors(histogram.get(), attr.get(), entries.data(),
                                               static_cast<int>(entries.size()), 0);
        e != LIQ_OK)
        return liqFailure("take the colours", e);
    if (liq_error e = liq_histogram_add_fixed_color(histogram.get(), liq_color{0, 0, 0, 255}, 0); e != LIQ_OK)
        return liqFailure("keep black", e);

    liq_set_max_colors(attr.get(), 256);
    liq_result* found = nullptr;
    if (liq_error e = liq_histogram_quantize(histogram.get(), attr.get(), &found); e != LIQ_OK)
        return liqFailure("choose the colours", e);
    const Owned<liq_result> result(found);
    liq_set_dithering_level(result.get(), dither);
    texture.indices.assign(kTexels, 0);
    if (liq_error e = liq_write_remapped_image(result.get(), image.get(), texture.indices.data(), kTexels);
        e != LIQ_OK)
        return liqFailure("remap the picture", e);
    putBlackFirst(*liq_get_palette(result.get()), texture);
    return {};
}
