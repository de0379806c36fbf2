#pragma once
// What draws the picture into the window: the GPU where there is one, else
// the CPU straight into the window's pixels.
#include <SDL.h>

#include <cstdint>
#include <memory>

#include "platform/presenter.h"
#include "platform/window/sharp_scale.h"

namespace pc {

// Where a picture differs from the one before: in each band of rows, the
// rectangle around the pixels that differ (empty where none do). A moving
// shape that leans changes far less than the rectangle around all of it.
inline constexpr int kChangeBands = 8;
inline constexpr int kChangeBandRows = kPictureHeight / kChangeBands;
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

class WindowCanvas {
public:
    virtual ~WindowCanvas() = default;
    // The window's size changed, or what was drawn was lost.
    virtual bool refit() = 0;
    // picture: 320 x 200 xRGB words; changed: where it is not the same as
    // last time; whole: the window lost what was drawn (exposed, resized), bars too.
    virtual void present(const std::uint32_t* picture, const PictureChange& changed, bool whole) = 0;
};

// Null when there is no GPU, or its GL is drawn on the CPU anyway (llvmpipe
// and kin, which take more threads and copies than the CPU canvas).
std::unique_ptr<WindowCanvas> openGpuCanvas(SDL_Window* window);
std::unique_ptr<WindowCanvas> openCpuCanvas(SDL_Window* window);

}  // namespace pc
