#pragma once
// Where a picture differs from the one before: in each band of rows, the
// rectangle around the pixels that differ (empty where none do). A moving
// shape that leans changes far less than the rectangle around all of it.
#include <cstdint>

#include "platform/presenter.h"
#include "platform/window/sharp_scale.h"

namespace pc {

inline constexpr int kChangeBands = 8;
inline constexpr int kChangeBandRows = kPictureHeight / kChangeBands;
static_assert(kChangeBands * kChangeBandRows == kPictureHeight, "the bands cover every row");

struct PictureChange {
    ScaleRect bands[kChangeBands];

    static PictureChange all() {
        PictureChange change;
        for (int b = 0; b < kChangeBands; ++b) change.bands[b] = {0, b * kChangeBandRows, kPictureWidth, (b + 1) * kChangeBandRows};
        return change;
    }
    ScaleRect bounds() const {
        ScaleRect all{};
        for (const ScaleRect& band : bands) all = all.around(band);
        return all;
    }
    bool any() const { return !bounds().empty(); }
};

// before, after: 320 x 200 palette indices, row-major.
PictureChange changedBands(const std::uint8_t* before, const std::uint8_t* after);

}  // namespace pc
