#include "picture_reduction.h"

#include <algorithm>

namespace {

// Pixels to a block along one side of span pixels, and the blocks that fit.
int blockFor(int span) { return std::max(1, span / kKeptSide); }

// The sRGB curve at every level, made once.
template <int kLevels>
const std::vector<float>& curve() {
    static const std::vector<float> levels = [] {
        std::vector<float> made(kLevels);
        for (int level = 0; level < kLevels; ++level) made[level] = linearFromSrgb(level / float(kLevels - 1));
        return made;
    }();
    return levels;
}

}  // namespace

Reduction reductionFor(int width, int height, Fit fit) {
    Reduction r;
    int keptAcross = width, keptDown = height;
    if (fit == Fit::cover) {
        // The resampler's filter reaches two texels past the square's edge.
        const int side = std::min(width, height), reach = side / 128 + 2;
        keptAcross = width - (width - std::min(width, side + 2 * reach)) / 2 * 2;
        keptDown = height - (height - std::min(height, side + 2 * reach)) / 2 * 2;
        r.across = r.down = blockFor(side);
    } else {
        r.across = blockFor(width);
        r.down = blockFor(height);
    }
    r.width = keptAcross / r.across;
    r.height = keptDown / r.down;
    r.left = (width - r.width * r.across) / 2;
    r.top = (height - r.height * r.down) / 2;
    return r;
}

ReducingPicture::ReducingPicture(int width, int height, Fit fit)
    : r_(reductionFor(width, height, fit)) {}

// Made at the first row: a file that is refused before any (most often one
// cut short, or a header alone) never costs the memory.
void ReducingPicture::make() {
    sums_.assign(static_cast<std::size_t>(r_.width) * r_.height * 3, 0.0f);
    row_.assign(static_cast<std::size_t>(r_.width) * 3, 0.0);
}

std::size_t ReducingPicture::bytes() const {
    return static_cast<std::size_t>(r_.width) * (r_.height * 3 * sizeof(float) + 3 * sizeof(double));
}

void ReducingPicture::addRow(int y, int first, int step, const std::uint8_t* samples, int count, int channels) {
    add(y, first, step, samples, count, channels, curve<256>());
}

void ReducingPicture::addRow(int y, int first, int step, const std::uint16_t* samples, int count, int channels) {
    add(y, first, step, samples, count, channels, curve<65536>());
}

template <typename Level>
void ReducingPicture::add(int y, int first, int step, const Level* samples, int count, int channels,
                          const std::vector<float>& curve) {
    const int blockRow = (y - r_.top) / r_.down;
    if (y < r_.top || blockRow >= r_.height) return;
    if (sums_.empty()) make();
    const bool grey = channels < 3, alpha = channels % 2 == 0;
    const auto most = static_cast<Level>(curve.size() - 1);
    const float opaque = static_cast<float>(most);
    // The first sample kept, and its block and place in it, followed from
    // sample to sample: a 12-megapixel picture is mostly this loop.
    int i = first >= r_.left ? 0 : (r_.left - first + step - 1) / step;
    const int x = first + i * step - r_.left;
    int block = x / r_.across, within = x % r_.across;
    const int touchedFrom = block;
    int touchedTo = -1;
    for (; i < count && block < r_.width; ++i) {
        const Level* s = samples + static_cast<std::ptrdiff_t>(i) * channels;
        double* sum = &row_[static_cast<std::size_t>(block) * 3];
        if (!alpha || s[channels - 1] == most) {  // times a coverage of 1, exactly
            for (int c = 0; c < 3; ++c) sum[c] += curve[s[grey ? 0 : c]];
        } else {
            const float coverage = s[channels - 1] / opaque;  // of the black behind
            for (int c = 0; c < 3; ++c) sum[c] += curve[s[grey ? 0 : c]] * coverage;
        }
        touchedTo = block;
        for (within += step; within >= r_.across; within -= r_.across) ++block;
    }
    float* sums = &sums_[static_cast<std::size_t>(blockRow) * r_.width * 3];
    for (int v = touchedFrom * 3; v < (touchedTo + 1) * 3; ++v) {
        sums[v] += static_cast<float>(row_[v]);
        row_[v] = 0;
    }
}

LinearPicture ReducingPicture::finish() {
    if (sums_.empty()) make();
    const float share = 1.0f / (static_cast<float>(r_.across) * static_cast<float>(r_.down));
    for (float& v : sums_) v = std::min(1.0f, v * share);
    LinearPicture picture{r_.width, r_.height, std::move(sums_)};
    sums_.clear();
    return picture;
}
