#include "capture/frame_change.h"

#include <algorithm>
#include <cstring>

namespace {

bool rowChanged(const std::uint8_t* before, const std::uint8_t* after, int width) {
    return std::memcmp(before, after, static_cast<std::size_t>(width)) != 0;
}

}  // namespace

PixelRect changedRectangle(const std::uint8_t* before, const std::uint8_t* after, int width, int height) {
    const auto row = [width](int y) { return static_cast<std::size_t>(y) * static_cast<std::size_t>(width); };
    int top = 0;
    while (top < height && !rowChanged(before + row(top), after + row(top), width)) ++top;
    if (top == height) return {};
    int bottom = height - 1;
    while (!rowChanged(before + row(bottom), after + row(bottom), width)) --bottom;
    int left = width, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t* b = before + row(y);
        const std::uint8_t* a = after + row(y);
        for (int x = 0; x < left; ++x)
            if (a[x] != b[x]) left = x;
        for (int x = width - 1; x > right; --x)
            if (a[x] != b[x]) right = x;
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

int freeIndex(const std::uint8_t* before, const std::uint8_t* after, int width, PixelRect rect) {
    bool used[256] = {};
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const std::size_t start = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                  static_cast<std::size_t>(rect.left);
        for (std::size_t i = start; i < start + static_cast<std::size_t>(rect.width); ++i) {
            if (after[i] != before[i]) used[after[i]] = true;
        }
    }
    const bool* free = std::find(used, used + 256, false);
    return free == used + 256 ? -1 : static_cast<int>(free - used);
}
