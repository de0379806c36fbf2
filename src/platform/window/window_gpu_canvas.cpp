// The GPU enlarges the picture in whole-number blocks (nearest) into a
// texture, then scales that smoothly once into the 4:3 place.
#include <string_view>

#include "platform/presenter.h"
#include "platform/window/picture_fit.h"
#include "platform/window/window_canvas.h"

namespace pc {
namespace {

// True also when the answer cannot be had (no renderer info, no glGetString, no name), so a
// doubtful renderer is turned down. A renderer whose name does not begin with "opengl" passes
// untested; the prefix takes in "opengles2" too.
bool drawsGlOnCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
    if (std::string_view(info.name).substr(0, 6) != "opengl") return false;
    using GetString = const unsigned char* (*)(unsigned);
    // Looked up through SDL, so nothing links to GL directly. It needs a current GL context, which
    // creating the renderer has left in place.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (!name) return true;
    const std::string_view gl = reinterpret_cast<const char*>(name);
    for (std::string_view cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (gl.find(cpu) != gl.npos) return true;
    return false;
}

class GpuCanvas final : public WindowCanvas {
public:
    explicit GpuCanvas(SDL_Renderer* renderer) : renderer_(renderer) {}

    // Textures go before the renderer: SDL frees a renderer's remaining textures with it, and
    // their pointers would then dangle.
    ~GpuCanvas() override {
        if (enlarged_) SDL_DestroyTexture(enlarged_);
        if (picture_) SDL_DestroyTexture(picture_);
        SDL_DestroyRenderer(renderer_);
    }

    bool start() {
        picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, kPictureWidth, kPictureHeight);
        if (!picture_) return false;
        SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
        return refit();
    }

    // False means no output size or no enlarged texture. A failed creation leaves enlarged_ null,
    // so the next call tries again.
    bool refit() override {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return false;
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer_, &info);
        const PictureFit fit = fitPicture(w, h, info.max_texture_width, info.max_texture_height);
        // The texture depends only on the block size: blocks of 3 x 4 need 960 x 800 wherever the
        // picture lies. A resize that keeps them only moves the place, so fit_ is stored before
        // the early return.
        const bool sameBlocks = enlarged_ && fit.blockWidth == fit_.blockWidth &&
                                fit.blockHeight == fit_.blockHeight;
        fit_ = fit;
        if (sameBlocks) return true;
        if (enlarged_) SDL_DestroyTexture(enlarged_);
        enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_TARGET, kPictureWidth * fit.blockWidth,
                                      kPictureHeight * fit.blockHeight);
        if (!enlarged_) return false;
        SDL_SetTextureBlendMode(enlarged_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
        return true;
    }

    void present(const std::uint32_t* picture, const PictureChange& change, bool) override {
        if (const ScaleRect changed = change.bounds(); !changed.empty()) {
            const SDL_Rect part{changed.left, changed.top, changed.right - changed.left, changed.bottom - changed.top};
            // The source starts at the first changed pixel but steps by whole picture rows of 1280
            // bytes. With left 16 and top 10 it starts at pixel 10 x 320 + 16 = 3216. Right and
            // bottom are exclusive.
            SDL_UpdateTexture(picture_, &part, picture + changed.top * kPictureWidth + changed.left, kPictureWidth * 4);
        }
        // Drawn again every time: a lost target texture comes back this way.
        SDL_SetRenderTarget(renderer_, enlarged_);
        SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        // Clearing the whole window makes the black bars around the place, and nothing of the
        // previous frame may be relied on after a present.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        const SDL_Rect place{fit_.x, fit_.y, fit_.width, fit_.height};
        SDL_RenderCopy(renderer_, enlarged_, nullptr, &place);
        SDL_RenderPresent(renderer_);
    }

private:
    SDL_Renderer* renderer_;
    SDL_Texture* picture_ = nullptr;   // 320 x 200
    SDL_Texture* enlarged_ = nullptr;  // the picture in whole-number blocks
    PictureFit fit_{};
};

}  // namespace

std::unique_ptr<WindowCanvas> openGpuCanvas(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(
        window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) return nullptr;
    if (drawsGlOnCpu(renderer)) {
        SDL_DestroyRenderer(renderer);
        return nullptr;
    }
    // From here the canvas owns the renderer, so a failed start releases it through the
    // destructor. The window stays the caller's, who can try another canvas on it.
    auto canvas = std::make_unique<GpuCanvas>(renderer);
    if (!canvas->start()) return nullptr;
    return canvas;
}

}  // namespace pc
