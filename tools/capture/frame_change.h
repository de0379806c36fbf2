#pragma once
// What changed from one picture of palette indices to the next (same size,
// row-major): the smallest rectangle that holds every changed pixel, and a
// palette index that no changed pixel in it takes, free to stand for
// "unchanged".
#include <cstdint>

struct PixelRect {
    int left = 0, top = 0, width = 0, height = 0;  // width 0: nothing changed
};

PixelRect changedRectangle(const std::uint8_t* before, const std::uint8_t* after, int width, int height);

// The lowest index that no pixel of `after` inside `rect` takes where it
// differs from `before`; -1 when the changed pixels use all 256.
int freeIndex(const std::uint8_t* before, const std::uint8_t* after, int width, PixelRect rect);
