#pragma once
// What draws the picture into the window: the GPU where there is one, else
// the CPU straight into the window's pixels.
#include <SDL.h>

#include <cstdint>
#include <memory>

#include "platform/presenter.h"
#include "platform/window/changed_bands.h"

namespace pc {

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
