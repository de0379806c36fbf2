// The picture scaled on the CPU straight into the window's own pixels (X
// shared memory on X11), without SDL's renderer: one pass, no textures.
#include <vector>

#include "platform/presenter.h"
#include "platform/window/picture_fit.h"
#include "platform/window/sharp_scale.h"
#include "platform/window/window_canvas.h"

namespace pc {
namespace {

bool holdsXrgbWords(const SDL_Surface* surface) {
    const Uint32 format = surface->format->format;
    return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

class CpuCanvas final : public WindowCanvas {
public:
    explicit CpuCanvas(SDL_Window* window) : window_(window) {}

    ~CpuCanvas() override {
        if (scratch_) SDL_FreeSurface(scratch_);
    }

    bool refit() override {
        surface_ = SDL_GetWindowSurface(window_);  // a new one after every resize
        if (!surface_) return false;
        if (scratch_) SDL_FreeSurface(scratch_);
        scratch_ = nullptr;
        if (!holdsXrgbWords(surface_)) {
            scratch_ = SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32,
                                                      SDL_PIXELFORMAT_RGB888);
            if (!scratch_) return false;
        }
        fit_ = fitPicture(surface_->w, surface_->h);
        columns_ = scaleTaps(fit_.width, kPictureWidth, fit_.blockWidth);
        rows_ = scaleTaps(fit_.height, kPictureHeight, fit_.blockHeight);
        return true;
    }

    void present(const std::uint32_t* picture, const PictureChange& change, bool whole) override {
        if (!surface_) return;
        SDL_Surface* target = scratch_ ? scratch_ : surface_;
        if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
        if (whole) fillBars(target);
        const int pitch = target->pitch / 4;
        auto* place = static_cast<std::uint32_t*>(target->pixels) + fit_.y * pitch + fit_.x;
        // Only the window pixels that show a changed picture pixel are drawn,
        // unless the window lost everything.
        ScaleRect drawn{};
        for (const ScaleRect& band : (whole ? PictureChange::all() : change).bands) {
            const ScaleRect part = scaledPart(columns_, rows_, band);
            sharpScalePart(picture, columns_, rows_, part, place, pitch);
            drawn = drawn.around(part);
        }
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        if (drawn.empty() && !whole) return;
        // The bars stay as they were: only what was drawn goes to the screen.
        const SDL_Rect all{0, 0, surface_->w, surface_->h};
        const SDL_Rect picturePart{fit_.x + drawn.left, fit_.y + drawn.top, drawn.right - drawn.left, drawn.bottom - drawn.top};
        const SDL_Rect& sent = whole ? all : picturePart;
        if (scratch_) {
            SDL_Rect at = sent;
            SDL_BlitSurface(scratch_, &sent, surface_, &at);
        }
        SDL_UpdateWindowSurfaceRects(window_, &sent, 1);
    }

private:
    void fillBars(SDL_Surface* target) {
        const Uint32 black = SDL_MapRGB(target->format, 0, 0, 0);  // opaque where there is alpha
        const int right = fit_.x + fit_.width, bottom = fit_.y + fit_.height;
        const SDL_Rect bars[] = {{0, 0, target->w, fit_.y},
                                 {0, bottom, target->w, target->h - bottom},
                                 {0, fit_.y, fit_.x, fit_.height},
                                 {right, fit_.y, target->w - right, fit_.height}};
        for (const SDL_Rect& bar : bars)
            if (bar.w > 0 && bar.h > 0) SDL_FillRect(target, &bar, black);
    }

    SDL_Window* window_;
    SDL_Surface* surface_ = nullptr;  // owned by the window
    SDL_Surface* scratch_ = nullptr;  // when the window's pixels are not xRGB words
    PictureFit fit_{};
    std::vector<ScaleTap> columns_, rows_;
};

}  // namespace

std::unique_ptr<WindowCanvas> openCpuCanvas(SDL_Window* window) {
    // The window's own pixels, not a GL texture standing in for them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    auto canvas = std::make_unique<CpuCanvas>(window);
    if (!canvas->refit()) return nullptr;
    return canvas;
}

}  // namespace pc
