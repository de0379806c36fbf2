// libFuzzer target: one input as the picture a user hands the texture maker,
// through the same reading as a pipe gives it, in either fit (the input's
// length chooses). A picture that comes out must be what the resampler is
// promised: a few thousand pixels a side at most, every value light between
// black and white; anything else stops the run as a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "texture_maker/picture_file.h"
#include "texture_maker/picture_reduction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PictureInput input(data, size);
    LinearPicture picture;
    const Fit fit = size % 2 == 0 ? Fit::cover : Fit::stretch;
    if (!decodePicture(input, fit, picture).empty()) return 0;
    constexpr int kMostSide = 2 * kKeptSide + 64;  // a block is under twice kKeptSide, plus the filter's reach
    if (picture.width < 1 || picture.height < 1 || picture.width > kMostSide || picture.height > kMostSide ||
        picture.rgb.size() != static_cast<std::size_t>(picture.width) * picture.height * 3) {
        std::abort();
    }
    for (float v : picture.rgb) {
        if (!(v >= 0.0f && v <= 1.0f)) std::abort();
    }
    return 0;
}
