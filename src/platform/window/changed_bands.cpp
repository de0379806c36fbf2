#include "platform/window/changed_bands.h"

#include "platform/window/changed_columns.h"

namespace pc {

PictureChange changedBands(const std::uint8_t* before, const std::uint8_t* after) {
    PictureChange change;
    for (int b = 0; b < kChangeBands; ++b) {
        ScaleRect& part = change.bands[b];
        part = {};
        for (int y = b * kChangeBandRows; y < (b + 1) * kChangeBandRows; ++y) {
            const int at = y * kPictureWidth;
            const ChangedColumns row = changedColumns(before + at, after + at, kPictureWidth);
            part = part.around({row.left, y, row.right, y + 1});
        }
    }
    return change;
}

}  // namespace pc
