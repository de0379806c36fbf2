#pragma once
// Where two rows of a picture differ, found eight bytes at a time.
#include <cstdint>

namespace pc {

// [left, right): from the first byte in which the rows differ to just after
// the last. Rows that are the same give left == right == 0.
struct ChangedColumns {
    int left, right;
};
ChangedColumns changedColumns(const std::uint8_t* before, const std::uint8_t* after, int width);

}  // namespace pc
