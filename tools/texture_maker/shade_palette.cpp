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

// A palette with shades is one of several tried for a picture: one step
// faster than libimagequant's default gives the same errors, within 1 %, in
// four fifths of the time. Faster still, it stops refining the dithering.
constexpr int kSpeedWithShades = 5;

struct LiqFree {
    void operator()(liq_attr* a) const { liq_attr_destroy(a); }
    void operator()(liq_histogram* h) const { liq_histogram_destroy(h); }
    void operator()(liq_result* r) const { liq_result_destroy(r); }
    void operator()(liq_image* i) const { liq_image_destroy(i); }
};
template <typename T>
using Owned = std::unique_ptr<T, LiqFree>;

std::uint32_t packed(const std::uint8_t* rgb) { return std::uint32_t{rgb[0]} << 16 | rgb[1] << 8 | rgb[2]; }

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

// More distinct colours than this (a photo's texture has up to 65,536) fill
// the cells of shades densely.
constexpr std::size_t kManyColours = 16384;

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

// Shades of many colours, gathered in cells of 4 x 4 x 4 levels (or of
// 2^shift levels a side), each cell standing for its shades by their
// weighted mean: libimagequant then works on at most 2^18 colours instead of
// millions, a size it would otherwise reach by rounding the colours coarser
// itself.
class ShadeCells {
public:
    explicit ShadeCells(int shift = 2) : shift(shift), cells(std::size_t{1} << 3 * (8 - shift)) {}
    void add(std::int32_t r, std::int32_t g, std::int32_t b, std::uint64_t weight) {
        const int bits = 8 - shift;
        Cell& cell = cells[(r >> shift) << 2 * bits | (g >> shift) << bits | b >> shift];
        cell.weight += weight;
        cell.r += r * weight;
        cell.g += g * weight;
        cell.b += b * weight;
    }
    void appendTo(std::vector<WeightedColour>& colours) const {
        for (const Cell& cell : cells) {
            if (cell.weight == 0) continue;
            auto mean = [&](std::uint64_t sum) { return static_cast<std::uint8_t>((sum + cell.weight / 2) / cell.weight); };
            const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(cell.weight, 0xFFFFFFFFu));
            colours.push_back({mean(cell.r), mean(cell.g), mean(cell.b), count});
        }
    }

private:
    struct Cell {
        std::uint64_t weight = 0, r = 0, g = 0, b = 0;
    };
    int shift;
    std::vector<Cell> cells;
};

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

// The histogram entries of some colours, their counts times weight.
std::vector<liq_histogram_entry> histogramEntries(const std::vector<WeightedColour>& colours, std::uint32_t weight) {
    std::vector<liq_histogram_entry> entries;
    entries.reserve(colours.size());
    for (const WeightedColour& c : colours) {
        const auto count = static_cast<unsigned>(std::min<std::uint64_t>(std::uint64_t{c.count} * weight, 0xFFFFFFFFu));
        entries.push_back({{c.red, c.green, c.blue, 255}, count});
    }
    return entries;
}

liq_error addColours(liq_histogram* histogram, liq_attr* attr, const std::vector<WeightedColour>& colours,
                     std::uint32_t weight) {
    if (colours.empty()) return LIQ_OK;
    const std::vector<liq_histogram_entry> entries = histogramEntries(colours, weight);
    return liq_histogram_add_colors(histogram, attr, entries.data(), static_cast<int>(entries.size()), 0);
}

// The picture's own best keptColours, fixed in the histogram: they take part
// in the rest of the choice, and stay as they are.
std::string keepPictureColours(liq_image* image, liq_attr* attr, int keptColours, liq_histogram* histogram) {
    liq_set_max_colors(attr, keptColours);
    liq_result* picture = nullptr;
    if (liq_error e = liq_image_quantize(image, attr, &picture); e != LIQ_OK)
        return liqFailure("choose the picture's colours", e);
    const Owned<liq_result> owned(picture);
    const liq_palette* kept = liq_get_palette(picture);
    for (std::uint32_t i = 0; i < kept->count; ++i) liq_histogram_add_fixed_color(histogram, kept->entries[i], 0);
    return {};
}

// libimagequant set up for one texture: its settings and the picture.
struct Quantiser {
    Quantiser(const std::uint8_t* srgb, int speed) : rgba(kTexels * 4) {
        // libimagequant runs its loops on OpenMP threads, which spin while
        // they wait: on a busy machine that took six times as long as one
        // thread does alone. One thread also gives the same palette on every run.
        omp_set_num_threads(1);
        attr.reset(liq_attr_create());
        if (!attr) {
            failure = "libimagequant could not start";
            return;
        }
        if (speed) liq_set_speed(attr.get(), speed);
        for (int p = 0; p < kTexels; ++p) {
            std::copy_n(srgb + 3 * p, 3, &rgba[4 * p]);
            rgba[4 * p + 3] = 255;
        }
        image.reset(liq_image_create_rgba(attr.get(), rgba.data(), kTextureSide, kTextureSide, 0));
        if (!image) failure = "libimagequant could not take the picture";
    }

    // The palette from the histogram, and the picture remapped to it.
    std::string remap(liq_histogram* histogram, float dither, IndexedTexture& texture) {
        liq_result* found = nullptr;
        if (liq_error e = liq_histogram_quantize(histogram, attr.get(), &found); e != LIQ_OK)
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

    std::vector<std::uint8_t> rgba;  // the picture, which libimagequant reads in place
    Owned<liq_attr> attr;
    Owned<liq_image> image;
    std::string failure;
};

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

PaletteColours paletteColours(const std::uint8_t* srgb, PaletteFrom from) {
    const auto counts = colourCounts(srgb);
    PaletteColours colours;
    for (const auto& [colour, count] : counts) {
        colours.picture.push_back({static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                                   static_cast<std::uint8_t>(colour), count});
    }
    // In the order of the colours, not of the hash table: the standard
    // libraries order theirs differently, and the web page's build must choose
    // the palette this build chooses.
    std::sort(colours.picture.begin(), colours.picture.end(), [](const WeightedColour& a, const WeightedColour& b) {
        return std::tie(a.red, a.green, a.blue) < std::tie(b.red, b.green, b.blue);
    });
    if (from == PaletteFrom::imageAlone) return colours;

    // A picture of many colours has its colours and shades gathered in cells
    // of 4 and 8 levels a side, for a histogram a quarter the size, which
    // libimagequant quantises in a third to a half of the time. Its palettes
    // are measured on the picture itself all the same.
    const bool many = colours.picture.size() > kManyColours;
    ShadeCells shades(many ? 3 : 2);
    const std::vector<ShadeSample> samples = shadeSamples();
    for (const WeightedColour& c : colours.picture) {
        for (const ShadeSample& sample : samples) {
            const std::int32_t s = sample.column;
            shades.add(shadedChannel(c.red, s), shadedChannel(c.green, s), shadedChannel(c.blue, s),
                       std::uint64_t{c.count} * sample.weight);
        }
    }
    shades.appendTo(colours.shades);
    if (many) {
        ShadeCells cells(2);
        for (const WeightedColour& c : colours.picture) cells.add(c.red, c.green, c.blue, c.count);
        colours.picture.clear();
        cells.appendTo(colours.picture);
    }
    return colours;
}

std::string quantiseTexture(const std::uint8_t* srgb, const PaletteColours& colours, const PaletteSplit& split,
                            float dither, IndexedTexture& texture) {
    Quantiser q(srgb, colours.shades.empty() ? 0 : kSpeedWithShades);
    if (!q.failure.empty()) return q.failure;

    Owned<liq_histogram> histogram(liq_histogram_create(q.attr.get()));
    const bool withShades = !colours.shades.empty();
    if (withShades && split.keptColours > 0) {
        if (std::string why = keepPictureColours(q.image.get(), q.attr.get(), split.keptColours, histogram.get());
            !why.empty())
            return why;
    }
    if (liq_error e = addColours(histogram.get(), q.attr.get(), colours.picture, withShades ? split.imageWeight : 1);
        e != LIQ_OK)
        return liqFailure("take the picture's colours", e);
    if (liq_error e = addColours(histogram.get(), q.attr.get(), colours.shades, 1); e != LIQ_OK)
        return liqFailure("take the shades", e);
    if (liq_error e = liq_histogram_add_fixed_color(histogram.get(), liq_color{0, 0, 0, 255}, 0); e != LIQ_OK)
        return liqFailure("keep black", e);
    liq_set_max_colors(q.attr.get(), 256);
    return q.remap(histogram.get(), dither, texture);
}

std::string remapToPalette(const std::uint8_t* srgb, float dither, IndexedTexture& texture) {
    Quantiser q(srgb, kSpeedWithShades);
    if (!q.failure.empty()) return q.failure;
    // The palette's distinct colours, all fixed, as the whole histogram.
    std::vector<WeightedColour> distinct;
    for (int c = 0; c < 256; ++c) {
        const std::uint8_t* entry = texture.palette + 3 * c;
        const WeightedColour colour{entry[0], entry[1], entry[2], 1};
        auto same = [&](const WeightedColour& d) {
            return d.red == colour.red && d.green == colour.green && d.blue == colour.blue;
        };
        if (std::none_of(distinct.begin(), distinct.end(), same)) distinct.push_back(colour);
    }
    Owned<liq_histogram> histogram(liq_histogram_create(q.attr.get()));
    for (const WeightedColour& c : distinct) {
        if (liq_error e = liq_histogram_add_fixed_color(histogram.get(), {c.red, c.green, c.blue, 255}, 0); e != LIQ_OK)
            return liqFailure("keep the palette", e);
    }
    // libimagequant wants colours to quantise besides the fixed ones: the same again.
    if (liq_error e = addColours(histogram.get(), q.attr.get(), distinct, 1); e != LIQ_OK)
        return liqFailure("take the palette", e);
    liq_set_max_colors(q.attr.get(), static_cast<int>(distinct.size()));
    return q.remap(histogram.get(), dither, texture);
}
